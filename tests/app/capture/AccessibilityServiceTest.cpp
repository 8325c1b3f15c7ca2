/*
 * Drives AccessibilityService through fake accessibility, window manager and screen objects, and
 * checks the selected text, rectangles and Chromium detection it returns. The fixture makes window
 * 7 of process 4242 active on two screens; the tests then set up the focused element or a process
 * folder before calling the service. Rectangles go in with a top-left origin and come out with a
 * bottom-left one, flipped against the 1080-high primary screen: y becomes 1080 - y - height.
 */
#include "capture/AccessibilityService.h"

#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeScreenInfo.h"
#include "platform/fake/FakeWindowManager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <limits>
#include <map>

using namespace vontel;
using namespace vontel::platform;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The primary's second rectangle is only 1050 high, but the expected values in the tests are
// flipped against the full 1080.
std::vector<Screen> twoScreens() {
    // A 1920 × 1080 primary and a 1280 × 1024 screen to its right, bottoms aligned.
    return {{{0, 0, 1920, 1080}, {0, 0, 1920, 1050}}, {{1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}}};
}

class AccessibilityServiceTest : public ::testing::Test {
protected:
    AccessibilityServiceTest() {
        screens.screenList = twoScreens();
        windows.active = WindowId{7};
        windows.processIds.insert(7, 4242);
        accessibility.trusted = true;
    }

    // Builds a line of elements linked through parent and returns the innermost one, which is the
    // one to focus. Holding it keeps its ancestors alive, since each element owns its parent. A
    // length of 0 gives null.
    std::shared_ptr<FakeElementNode> chain(int length) {
        std::shared_ptr<FakeElementNode> top;
        std::shared_ptr<FakeElementNode> node;
        for (int i = 0; i < length; ++i) {
            auto next = std::make_shared<FakeElementNode>();
            if (node)
                node->parent = next;
            else
                top = next;
            node = next;
        }
        return top;
    }
    // Follows parent index times, so 0 is the element itself. The index must stay below the
    // chain's length for the result to be an element.
    std::shared_ptr<FakeElementNode> nth(std::shared_ptr<FakeElementNode> node, int index) {
        while (index-- > 0)
            node = node->parent;
        return node;
    }

    FakeAccessibility accessibility;
    FakeWindowManager windows;
    FakeScreenInfo screens;
    QTemporaryDir proc;
    // Declared after the fakes and the folder because members are built in declaration order and
    // this one's initialiser uses them all. Tests change the fakes after this point, so they rely
    // on the service reading them at call time.
    AccessibilityService service{accessibility, windows, screens, proc.path()};
};

TEST(ValidatedScreenRect, ChecksAndConverts) {
    struct Case {
        const char* name;
        TopLeftRect input;
        std::vector<Screen> screens;
        std::optional<BottomLeftRect> expected;
    };
    // The second case gives 1080 - 500 - 20 = 560: the primary's height is used even for a
    // rectangle on the 1024-high screen. The one touching the bottom edge lands at y = -20 with
    // height 20, so it shares an edge with the screen but no area, and is refused.
    const std::vector<Case> cases = {
        {"top strip of a 1080-high primary", {100, 0, 300, 20}, twoScreens(), BottomLeftRect{100, 1060, 300, 20}},
        {"on the second screen only", {2000, 500, 50, 20}, twoScreens(), BottomLeftRect{2000, 560, 50, 20}},
        {"not finite x", {kNaN, 0, 10, 10}, twoScreens(), std::nullopt},
        {"not finite y", {0, kInf, 10, 10}, twoScreens(), std::nullopt},
        {"infinite width", {0, 0, kInf, 10}, twoScreens(), std::nullopt},
        {"zero width", {100, 100, 0, 20}, twoScreens(), std::nullopt},
        {"negative height", {100, 100, 20, -5}, twoScreens(), std::nullopt},
        {"off every screen", {5000, 100, 20, 20}, twoScreens(), std::nullopt},
        {"touching the bottom edge", {2000, 1080, 20, 20}, twoScreens(), std::nullopt},
        {"no screens", {100, 100, 20, 20}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AccessibilityService::validatedScreenRect(c.input, c.screens), c.expected);
    }
}

TEST_F(AccessibilityServiceTest, SelectedTextIsNilWhenMissingOrEmptyAndUntrimmedOtherwise) {
    // Three ways to have no text: no focused element, an element whose text was not set, and an
    // empty string.
    EXPECT_EQ(service.getSelectedText(), std::nullopt);
    accessibility.focused = std::make_shared<FakeElementNode>();
    EXPECT_EQ(service.getSelectedText(), std::nullopt);
    accessibility.focused->selectedText = QString();
    EXPECT_EQ(service.getSelectedText(), std::nullopt);
    accessibility.focused->selectedText = QStringLiteral("   ");
    EXPECT_EQ(service.getSelectedText(), QStringLiteral("   "));
    EXPECT_EQ(accessibility.lastProcessId, 4242) << "the active window's process is looked up";
}

TEST_F(AccessibilityServiceTest, SelectionBoundsOfTheFocusedElement) {
    accessibility.focused = std::make_shared<FakeElementNode>();
    accessibility.focused->selectedRange = TextRange{6, 11};
    accessibility.focused->rangeBounds = TopLeftRect{100, 0, 300, 20};
    EXPECT_EQ(service.getSelectionBounds(), (BottomLeftRect{100, 1060, 300, 20}));
}

TEST_F(AccessibilityServiceTest, SelectionBoundsComeFromTheFirstAndLastCharactersWhateverTheLength) {
    struct Case {
        const char* name;
        std::map<std::pair<int, int>, TopLeftRect> characters;
        std::optional<BottomLeftRect> expected;
    };
    // 200,000 characters from (100, 40) on the first line to (60, 400) on the last, top-left.
    const std::vector<Case> cases = {
        {"both ends on screen", {{{0, 1}, {100, 40, 8, 20}}, {{199999, 200000}, {60, 400, 8, 20}}},
         BottomLeftRect{60, 660, 48, 380}},
        {"the start scrolled off screen", {{{0, 1}, {100, -9000, 8, 20}}, {{199999, 200000}, {60, 400, 8, 20}}},
         BottomLeftRect{60, 660, 8, 20}},
        {"the end without extents", {{{0, 1}, {100, 40, 8, 20}}}, BottomLeftRect{100, 1020, 8, 20}},
        {"neither", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new element for each case, so askedRanges holds only this call's queries. Both ends
        // are asked for even when the first gives nothing.
        accessibility.focused = std::make_shared<FakeElementNode>();
        accessibility.focused->selectedRange = TextRange{0, 200000};
        accessibility.focused->boundsOf = c.characters;
        EXPECT_EQ(service.getSelectionBounds(), c.expected);
        EXPECT_EQ(accessibility.focused->askedRanges, (std::vector<TextRange>{{0, 1}, {199999, 200000}}))
            << "never the extents of the whole range";
    }
}

TEST_F(AccessibilityServiceTest, AWindowThatNamesNoProcessHasNoAccessibleElement) {
    // The element remembered from another application's focus events is not this window's.
    accessibility.focused = std::make_shared<FakeElementNode>();
    accessibility.focused->selectedText = QStringLiteral("another window's selection");
    accessibility.focused->selectedRange = TextRange{0, 7};
    accessibility.focused->rangeBounds = TopLeftRect{10, 10, 40, 20};
    accessibility.focused->frame = TopLeftRect{0, 0, 300, 100};
    // Window 7 stays active but has no process id now. The service has to give up before it asks
    // for the focused element, hence the zero calls below.
    windows.processIds.clear();

    EXPECT_EQ(service.getSelectedText(), std::nullopt);
    EXPECT_EQ(service.getSelectionBounds(), std::nullopt);
    EXPECT_EQ(service.getFocusedElementFrame(), std::nullopt);
    EXPECT_EQ(accessibility.focusedElementCalls, 0);

    // Without a window manager to ask, there is no window to mismatch.
    windows.active.reset();
    EXPECT_EQ(service.getSelectedText(), QStringLiteral("another window's selection"));
}

TEST_F(AccessibilityServiceTest, SelectionBoundsWalkUpPastACaretAndUnusableBounds) {
    // The caret's bounds are usable, so only its empty range can rule it out. The next element
    // fails on its zero width, and the one after it answers with y = 1080 - 80 - 20 = 980.
    accessibility.focused = chain(4);
    accessibility.focused->selectedRange = TextRange{3, 3}; // a caret, no selection
    accessibility.focused->rangeBounds = TopLeftRect{0, 0, 50, 50};
    nth(accessibility.focused, 1)->selectedRange = TextRange{0, 4};
    nth(accessibility.focused, 1)->rangeBounds = TopLeftRect{10, 10, 0, 20}; // zero width
    nth(accessibility.focused, 2)->selectedRange = TextRange{0, 4};
    nth(accessibility.focused, 2)->rangeBounds = TopLeftRect{10, 80, 40, 20};
    EXPECT_EQ(service.getSelectionBounds(), (BottomLeftRect{10, 980, 40, 20}));
}

TEST_F(AccessibilityServiceTest, SelectionBoundsTryTwelveElementsAtMost) {
    // Index 11 is the twelfth element, counting the focused one as the first, and is the last to
    // be tried. The chain of 14 reaches past both indexes, so the search ends by its count and not
    // for want of parents.
    for (int holder : {11, 12}) {
        SCOPED_TRACE(holder);
        accessibility.focused = chain(14);
        nth(accessibility.focused, holder)->selectedRange = TextRange{0, 1};
        nth(accessibility.focused, holder)->rangeBounds = TopLeftRect{10, 80, 40, 20};
        const auto bounds = service.getSelectionBounds();
        EXPECT_EQ(bounds.has_value(), holder == 11);
    }
    accessibility.focused.reset();
    EXPECT_EQ(service.getSelectionBounds(), std::nullopt);
}

TEST_F(AccessibilityServiceTest, FocusedElementFrameUpTo800By600) {
    struct Case {
        const char* name;
        std::optional<TopLeftRect> frame;
        std::optional<BottomLeftRect> expected;
    };
    // Both limits are inclusive and each applies by itself: 1200 × 500 fails on width alone, 300 ×
    // 601 on height alone. The frame at x = -900 is small enough but ends at -600, left of both
    // screens.
    const std::vector<Case> cases = {
        {"text field", TopLeftRect{100, 80, 400, 30}, BottomLeftRect{100, 970, 400, 30}},
        {"exactly 800 × 600", TopLeftRect{0, 0, 800, 600}, BottomLeftRect{0, 480, 800, 600}},
        {"a 1200-point-wide web area", TopLeftRect{0, 0, 1200, 500}, std::nullopt},
        {"601 high", TopLeftRect{0, 0, 300, 601}, std::nullopt},
        {"off every screen", TopLeftRect{-900, 100, 300, 30}, std::nullopt},
        {"no frame", std::nullopt, std::nullopt},
    };
    accessibility.focused = std::make_shared<FakeElementNode>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accessibility.focused->frame = c.frame;
        EXPECT_EQ(service.getFocusedElementFrame(), c.expected);
    }
}

// Adds a small process table in the temporary folder, laid out like Linux's /proc, where <pid>/exe
// is a symbolic link to the program's file.
class ChromiumDetectionTest : public AccessibilityServiceTest {
protected:
    // A process folder whose exe points into folder, which holds the marker when chromium is true.
    void addProcess(qint64 pid, const QString& folder, bool chromium) {
        QDir().mkpath(proc.filePath(folder));
        QDir().mkpath(proc.filePath(QString::number(pid)));
        const QString exe = proc.filePath(folder + QStringLiteral("/browser"));
        // Opening for writing creates an empty file, and the temporary QFile closes it at the end
        // of the statement. The folder must already exist.
        QFile(exe).open(QIODevice::WriteOnly);
        if (chromium)
            QFile(proc.filePath(folder + QStringLiteral("/chrome_100_percent.pak"))).open(QIODevice::WriteOnly);
        QFile::link(exe, proc.filePath(QString::number(pid) + QStringLiteral("/exe")));
    }
};

TEST_F(ChromiumDetectionTest, LooksForTheResourceNextToTheExecutable) {
    addProcess(4242, QStringLiteral("opt/chromium"), true);
    addProcess(5151, QStringLiteral("usr/bin"), false);
    EXPECT_TRUE(service.isChromiumBased(4242));
    EXPECT_FALSE(service.isChromiumBased(5151));
    EXPECT_FALSE(service.isChromiumBased(6000)) << "no such process";
    EXPECT_FALSE(service.isChromiumBased(0));
    // The same digits as the Chromium process added above, so dropping the sign would wrongly find
    // it.
    EXPECT_FALSE(service.isChromiumBased(-4242));
}

TEST_F(ChromiumDetectionTest, WakesOnlyAChromiumFrontmostApplication) {
    addProcess(4242, QStringLiteral("opt/chromium"), true);
    EXPECT_TRUE(service.wakeChromiumAccessibilityIfNeeded());
    EXPECT_EQ(accessibility.enableCalls, 1);

    // Replaces the process of window 7, so the frontmost application is now the one without the
    // marker.
    windows.processIds.insert(7, 5151);
    addProcess(5151, QStringLiteral("usr/bin"), false);
    EXPECT_FALSE(service.wakeChromiumAccessibilityIfNeeded());
    windows.active.reset();
    EXPECT_FALSE(service.wakeChromiumAccessibilityIfNeeded());
    // Still 1: neither refused call switched accessibility on.
    EXPECT_EQ(accessibility.enableCalls, 1);
}

TEST(ChromiumDetection, ReadsTheRealProcessTable) {
    QTemporaryDir folder;
    const QString exe = folder.filePath(QStringLiteral("chrome"));
    // A copy and not a symbolic link, because the running process's exe would resolve through a
    // link to the original folder, which is not the one given the marker.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), exe));
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::ExeOwner);
    QFile(folder.filePath(QStringLiteral("chrome_100_percent.pak"))).open(QIODevice::WriteOnly);

    QProcess browser;
    // The copy sleeps for 30 seconds, which keeps its process entry present during the checks.
    browser.start(exe, {QStringLiteral("30")});
    ASSERT_TRUE(browser.waitForStarted());
    FakeAccessibility accessibility;
    FakeWindowManager windows;
    FakeScreenInfo screens;
    // No process folder is passed, so the service uses its default one.
    AccessibilityService service(accessibility, windows, screens);
    EXPECT_TRUE(service.isChromiumBased(browser.processId()));
    // The test program itself serves as the running process that is not Chromium.
    EXPECT_FALSE(service.isChromiumBased(QCoreApplication::applicationPid()));
    browser.kill();
    // Waits for the killed child to end before the QProcess and the folder holding its executable
    // are destroyed.
    browser.waitForFinished();
}

} // namespace
