// The anchor at Qt's scale 2 or 1.5 (this program runs with QT_SCALE_FACTOR set, as ctest does) against
// real GTK windows on the session's 1920 × 1080 screen: one that reports device pixels and one started at
// GTK's scale 2, which reports half of every position, the same of GTK 4, which counts from its window's
// corner, and Mousepad selected with the mouse, its text scaled by 1.5 at GTK's scale 1 or 2. Either way the anchor covers the selected word, or the selected
// part of two lines.
#include "capture/SelectionCapture.h"

#include "CaptureRuns.h"
#include "DesktopClients.h"
#include "LogCapture.h"
#include "RecordingKeyInjector.h"
#include "TextWindowClient.h"
#include "platform/CapturePlatform.h"
#include "platform/atspi/AtspiAccessibility.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

using namespace vontel;
using namespace vontel::platform;
using namespace vontel::test;
using namespace std::chrono_literals;

namespace {

// Where the window's top-left corner goes in device pixels: in the bottom-right quarter, where a
// position taken for points would be off the screen or far from the word.
constexpr int kWindowX = 900;
constexpr int kWindowY = 700;

double qtScale() { return QGuiApplication::primaryScreen()->devicePixelRatio(); }

template <typename Param>
class ScaledCaptureTest : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_GT(qtScale(), 1) << "run with QT_SCALE_FACTOR set, as ctest does";
        ASSERT_TRUE(test::switchAccessibilityOn(service));
    }

    CapturePlatform platform = CapturePlatform::create(QStringLiteral(VONTEL_TEST_ACCESSIBILITY_READER));
    // Looks at the clients' elements in this process, as the reader does in its own.
    AtspiAccessibility inspector;
    RecordingKeyInjector keys{*platform.keys};
    AccessibilityReaderClient service{*platform.accessibility, *platform.windows, *platform.screens};
    SelectionCapture capture{service, *platform.clipboard, *platform.primarySelection, keys, *platform.windows,
                             *platform.screens};
};

class HiDpiAnchorTest : public ScaledCaptureTest<int> {};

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
    const double toPoints = gtkScale / qtScale();
    const BottomLeftRect field =
        toBottomLeft(TopLeftRect{f.x() * toPoints, f.y() * toPoints, f.width() * toPoints, f.height() * toPoints},
                     QGuiApplication::primaryScreen()->geometry().height());
    ASSERT_GT(field.x, kWindowX / qtScale() - 1) << "the window manager did not put the window where asked";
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
    const double toPoints = gtkScale / qtScale();
    const double screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    const auto inPoints = [&](const QRect& r) {
        return toBottomLeft(TopLeftRect{r.x() * toPoints, r.y() * toPoints, r.width() * toPoints, r.height() * toPoints},
                            screenHeight);
    };
    const BottomLeftRect firstLine = inPoints(first->box);
    const BottomLeftRect secondLine = inPoints(second->box);
    ASSERT_GT(firstLine.x, kWindowX / qtScale() - 1) << "the window manager did not put the window where asked";
    constexpr double kTolerance = 2;
    EXPECT_NEAR(anchor.x, firstLine.x, kTolerance);
    EXPECT_NEAR(anchor.maxX(), firstLine.maxX(), kTolerance);
    EXPECT_NEAR(anchor.y, secondLine.y, kTolerance);
    EXPECT_NEAR(anchor.maxY(), firstLine.maxY(), kTolerance);
}

INSTANTIATE_TEST_SUITE_P(GtkScales, HiDpiAnchorTest, ::testing::Values(1, 2),
                         [](const auto& info) { return "GtkScale" + std::to_string(info.param); });


class Gtk4HiDpiAnchorTest : public ScaledCaptureTest<int> {};

// GTK 4 gives its positions from its window's corner in its own pixels, at GTK's scale 2 half of the
// device pixels: the anchor covers the word it paints magenta.
TEST_P(Gtk4HiDpiAnchorTest, TheAnchorCoversTheSelectedWord) {
    const int gtkScale = GetParam();
    auto window = TextWindowClient::start(TextWindowClient::Toolkit::Gtk4, QStringLiteral("Hello brave new world"),
                                          true, {QStringLiteral("--scale"), QString::number(gtkScale)});
    ASSERT_TRUE(window->waitReady());
    ASSERT_TRUE(eventually([&] { return platform.windows->activeWindow() == WindowId{window->windowId()}; }));
    ASSERT_EQ(window->request(QStringLiteral("select 6 11")), QStringLiteral("ok"));
    std::optional<QRect> painted;
    ASSERT_TRUE(eventually([&] {
        const auto before = painted;
        painted = test::screenAreaOf(qRgb(255, 0, 255));
        return painted && painted == before;
    }));

    test::LogCapture log;
    ASSERT_EQ(captureNow(capture, QStringLiteral("grammar")), QStringLiteral("brave"));
    const BottomLeftRect anchor = capture.selectionAnchorRect();
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_TRUE(log.lines().back().startsWith(QStringLiteral("Anchor: selection bounds ")))
        << log.lines().join(QLatin1Char('\n')).toStdString();

    // The painted word in device pixels, in points.
    const double s = qtScale();
    const BottomLeftRect word = toBottomLeft(
        TopLeftRect{painted->x() / s, painted->y() / s, painted->width() / s, painted->height() / s},
        QGuiApplication::primaryScreen()->geometry().height());
    constexpr double kSpare = 2;
    EXPECT_NEAR(anchor.x, word.x, kSpare);
    EXPECT_NEAR(anchor.maxX(), word.maxX(), kSpare);
    EXPECT_NEAR(anchor.y, word.y, kSpare);
    EXPECT_NEAR(anchor.maxY(), word.maxY(), kSpare);
}

INSTANTIATE_TEST_SUITE_P(GtkScales, Gtk4HiDpiAnchorTest, ::testing::Values(1, 2),
                         [](const auto& info) { return "Gtk4Scale" + std::to_string(info.param); });

struct MousepadSetup {
    const char* name;
    QStringList environment;
    // Device pixels per pixel Mousepad reports.
    double gtkScale;
};

void PrintTo(const MousepadSetup& setup, std::ostream* out) { *out << setup.name; }

class MousepadHiDpiTest : public ScaledCaptureTest<MousepadSetup> {};

// A double click on a word and a drag from it to the next line, made with the mouse as a user would.
TEST_P(MousepadHiDpiTest, ASelectionMadeWithTheMouseIsAnchoredOverIt) {
    const MousepadSetup& setup = GetParam();
    const QString text = QStringLiteral("Hello brave new world\nsecond line here");
    auto editor = MousepadClient::start(text, setup.environment);
    ASSERT_TRUE(editor->waitReady(*platform.windows, inspector));
    const auto view = inspector.focusedElement(editor->processId());
    ASSERT_NE(view, nullptr);
    // Character boxes in device pixels, top-left based.
    const auto box = [&](int offset) -> std::optional<TopLeftRect> {
        const auto r = view->boundsForRange(TextRange{offset, offset + 1});
        if (!r)
            return std::nullopt;
        const double s = setup.gtkScale;
        return TopLeftRect{r->x * s, r->y * s, r->width * s, r->height * s};
    };
    const auto b = box(6), e = box(10), lineEnd = box(20), n = box(22 + 6);
    ASSERT_TRUE(b && e && lineEnd && n);
    const double screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    const auto points = [&](const TopLeftRect& r) {
        const double s = qtScale();
        return toBottomLeft(TopLeftRect{r.x / s, r.y / s, r.width / s, r.height / s}, screenHeight);
    };
    struct Case {
        const char* name;
        std::function<bool()> select;
        QString selected;
        // Where the anchor must lie, with a few points to spare, and how many lines tall it is at least.
        BottomLeftRect within;
        int lines;
    };
    const auto middleY = [](const TopLeftRect& r) { return int(r.y + r.height / 2); };
    const std::vector<Case> cases = {
        {"a double click on a word", [&] { return clickAt(int(b->x + b->width * 2), middleY(*b), 2); },
         QStringLiteral("brave"), points(*b).united(points(*e)), 1},
        {"a drag from a word to the next line",
         [&] { return dragFromTo(int(b->x + 1), middleY(*b), int(n->x + 1), middleY(*n)); }, text.mid(6, 22),
         points(*b).united(points(*lineEnd)).united(points(*box(22))).united(points(*n)), 2},
    };
    // A mouse selection does not always show through accessibility at once: a few rounds.
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round)
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, round %2").arg(QLatin1String(c.name)).arg(round).toStdString());
        ASSERT_TRUE(clickAt(int(n->x + 60 * setup.gtkScale), middleY(*n)));
        eventually([] { return false; }, 600ms);
        ASSERT_TRUE(c.select());

        test::LogCapture log;
        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar")), c.selected);
        const BottomLeftRect anchor = capture.selectionAnchorRect();
        ASSERT_FALSE(log.lines().isEmpty());
        EXPECT_TRUE(log.lines().back().startsWith(QStringLiteral("Anchor: selection bounds ")))
            << log.lines().join(QLatin1Char('\n')).toStdString();
        constexpr double kSpare = 3;
        EXPECT_GE(anchor.x, c.within.x - kSpare);
        EXPECT_LE(anchor.maxX(), c.within.maxX() + kSpare);
        EXPECT_GE(anchor.y, c.within.y - kSpare);
        EXPECT_LE(anchor.maxY(), c.within.maxY() + kSpare);
        EXPECT_GE(anchor.height, points(*b).height * c.lines - kSpare);
    }
}

INSTANTIATE_TEST_SUITE_P(
    TextScales, MousepadHiDpiTest,
    ::testing::Values(MousepadSetup{"AtGtkScale1", {}, 1},
                      MousepadSetup{"TextAt1_5AtGtkScale1", {QStringLiteral("GDK_DPI_SCALE=1.5")}, 1},
                      MousepadSetup{"TextAt1_5AtGtkScale2",
                                    {QStringLiteral("GDK_SCALE=2"), QStringLiteral("GDK_DPI_SCALE=0.75")}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
