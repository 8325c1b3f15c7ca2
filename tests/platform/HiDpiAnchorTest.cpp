// The anchor at Qt's scale 2 (this program runs with QT_SCALE_FACTOR=2) against real GTK windows on the
// session's 1920 × 1080 screen: one that reports device pixels and one started at GTK's scale 2, which
// reports half of every position. Either way the anchor covers the selected word.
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

INSTANTIATE_TEST_SUITE_P(GtkScales, HiDpiAnchorTest, ::testing::Values(1, 2),
                         [](const auto& info) { return "GtkScale" + std::to_string(info.param); });

} // namespace
