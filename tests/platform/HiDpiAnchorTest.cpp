// The anchor at Qt's scale 2 (this program runs with QT_SCALE_FACTOR=2) against real GTK windows on the
// session's 1920 × 1080 screen: one that reports device pixels and one started at GTK's scale 2, which
// reports half of every position. Either way the anchor covers the selected word, or the selected part
// of two lines.
#include "capture/SelectionCapture.h"

#include "CaptureRuns.h"
#include "DesktopClients.h"
#include "LogCapture.h"
#include "RecordingKeyInjector.h"
#include "TextWindowClient.h"
#include "platform/CapturePlatform.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

using namespace vontel;
using namespace vontel::platform;
using namespace vontel::test;

namespace {

constexpr double kQtScale = 2;
// Where the window's top-left corner goes in device pixels: in the bottom-right quarter, where a
// position taken for points would be off the screen or far from the word.
constexpr int kWindowX = 900;
constexpr int kWindowY = 700;

class HiDpiAnchorTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), kQtScale)
            << "run with QT_SCALE_FACTOR=2, as ctest does";
        ASSERT_TRUE(platform.accessibility->enableToolkitAccessibility());
        ASSERT_TRUE(platform.accessibility->isTrusted());
    }

    CapturePlatform platform = CapturePlatform::create();
    RecordingKeyInjector keys{*platform.keys};
    AccessibilityService service{*platform.accessibility, *platform.windows, *platform.screens};
    SelectionCapture capture{service, *platform.clipboard, *platform.primarySelection, keys, *platform.windows,
                             *platform.screens};
};

TEST_P(HiDpiAnchorTest, TheAnchorCoversTheSelectedWord) {
    const int gtkScale = GetParam();
    auto window = TextWindowClient::start(
        TextWindowClient::Toolkit::Gtk, QStringLiteral("Hello brave new world"), true,
        {QStringLiteral("--scale"), QString::number(gtkScale), QStringLiteral("--move"),
         QString::number(kWindowX / gtkScale), QString::number(kWindowY / gtkScale)});
    ASSERT_TRUE(window->waitReady());
    ASSERT_EQ(window->request(QStringLiteral("select 6 11")), QStringLiteral("ok"));
    ASSERT_TRUE(eventually([&] { return platform.windows->activeWindow() == WindowId{window->windowId()}; }));

    test::LogCapture log;
    ASSERT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("brave"));
    const BottomLeftRect anchor = capture.selectionAnchorRect();
    ASSERT_EQ(log.lines().size(), 4);
    EXPECT_TRUE(log.lines()[3].startsWith(QStringLiteral("Anchor: selection bounds "))) << log.lines()[3].toStdString();

    // The field as GTK placed it, in its own pixels, taken to device pixels and then to points.
    const QRect f = window->fieldFrame();
    const double toPoints = gtkScale / kQtScale;
    const BottomLeftRect field =
        toBottomLeft(TopLeftRect{f.x() * toPoints, f.y() * toPoints, f.width() * toPoints, f.height() * toPoints},
                     QGuiApplication::primaryScreen()->geometry().height());
    ASSERT_GT(field.x, kWindowX / kQtScale - 1) << "the window manager did not put the window where asked";
    // "brave" starts after "Hello " and is a word wide, within the field's line.
    EXPECT_GT(anchor.x, field.x + 5);
    EXPECT_LE(anchor.maxX(), field.maxX() + 1);
    EXPECT_GT(anchor.width, 5);
    EXPECT_LT(anchor.width, field.width / 3) << "the word, not the field";
    EXPECT_GE(anchor.y, field.y - 1);
    EXPECT_LE(anchor.maxY(), field.maxY() + 1);
}

// A paragraph that wraps, selected from its start to a few characters into its second line: the anchor
// runs across the whole first line, the wider, and down over the second, wherever the window reports it.
TEST_P(HiDpiAnchorTest, TheAnchorSpansAWrappedLineAndThePartOfTheNext) {
    const int gtkScale = GetParam();
    const QString paragraph = QStringLiteral("Ask and see how it goes, for we can try it out a few times and then "
                                             "we may yet get it all to fit in the end; so be it, we are on our way");
    auto window = TextWindowClient::start(
        TextWindowClient::Toolkit::Gtk, paragraph, true,
        {QStringLiteral("--multiline"), QStringLiteral("--wrap"), QStringLiteral("--scale"), QString::number(gtkScale),
         QStringLiteral("--move"), QString::number(kWindowX / gtkScale), QString::number(kWindowY / gtkScale)});
    ASSERT_TRUE(window->waitReady());
    ASSERT_TRUE(eventually([&] { return platform.windows->activeWindow() == WindowId{window->windowId()}; }));
    const auto first = window->lineAt(0);
    ASSERT_TRUE(first.has_value());
    const auto second = window->lineAt(first->end);
    ASSERT_TRUE(second.has_value());
    ASSERT_GT(second->end, second->start + 5) << "the paragraph did not wrap";
    const int end = second->start + 5;
    ASSERT_EQ(window->request(QStringLiteral("select 0 %1").arg(end)), QStringLiteral("ok"));

    test::LogCapture log;
    ASSERT_EQ(captureNow(capture, QStringLiteral("grammar")), paragraph.left(end));
    const BottomLeftRect anchor = capture.selectionAnchorRect();
    ASSERT_EQ(log.lines().size(), 4);
    EXPECT_TRUE(log.lines()[3].startsWith(QStringLiteral("Anchor: selection bounds "))) << log.lines()[3].toStdString();

    // The lines as GTK laid them out, in its own pixels, taken to device pixels and then to points.
    const double toPoints = gtkScale / kQtScale;
    const double screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    const auto inPoints = [&](const QRect& r) {
        return toBottomLeft(TopLeftRect{r.x() * toPoints, r.y() * toPoints, r.width() * toPoints, r.height() * toPoints},
                            screenHeight);
    };
    const BottomLeftRect firstLine = inPoints(first->box);
    const BottomLeftRect secondLine = inPoints(second->box);
    ASSERT_GT(firstLine.x, kWindowX / kQtScale - 1) << "the window manager did not put the window where asked";
    constexpr double kTolerance = 2;
    EXPECT_NEAR(anchor.x, firstLine.x, kTolerance);
    EXPECT_NEAR(anchor.maxX(), firstLine.maxX(), kTolerance);
    EXPECT_NEAR(anchor.y, secondLine.y, kTolerance);
    EXPECT_NEAR(anchor.maxY(), firstLine.maxY(), kTolerance);
}

INSTANTIATE_TEST_SUITE_P(GtkScales, HiDpiAnchorTest, ::testing::Values(1, 2),
                         [](const auto& info) { return "GtkScale" + std::to_string(info.param); });

} // namespace
