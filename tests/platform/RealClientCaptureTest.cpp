// Capture against real applications from the distribution, as a user meets them: a stock xterm, a Qt 5
// editor and a GTK 3 window. The key injector passes keys on and records them, so "no key was sent"
// is observable.
#include "capture/SelectionCapture.h"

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

const QString kSentence = QStringLiteral("Hello brave new world");
using Chord = RecordingKeyInjector::Chord;

class RealClientCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // The clients read the switch when they start, so it goes first.
        ASSERT_TRUE(platform.accessibility->enableToolkitAccessibility());
        ASSERT_TRUE(platform.accessibility->isTrusted());
        platform.clipboard->setText(QStringLiteral("the user's clipboard"));
        // A copy that arrives counts however loaded the machine is; it is taken as soon as it is there.
        capture.setCopyWait(5s);
    }

    void expectClipboardUntouched() {
        platform.clipboard->synchronize();
        EXPECT_EQ(platform.clipboard->text(), QStringLiteral("the user's clipboard"));
    }

    CapturePlatform platform = CapturePlatform::create();
    RecordingKeyInjector keys{*platform.keys};
    AccessibilityService service{*platform.accessibility, *platform.windows, *platform.screens};
    SelectionCapture capture{service, *platform.clipboard, *platform.primarySelection, keys, *platform.windows,
                             *platform.screens};
};

TEST_F(RealClientCaptureTest, XtermKeepsItsProgramAndGivesItsSelectionAndThePasteBack) {
    auto xterm = XtermClient::start(kSentence);
    ASSERT_TRUE(xterm->waitReady(*platform.windows));
    ASSERT_TRUE(xterm->doubleClickColumn(8));

    // xterm is not accessible: the word comes from its primary selection.
    test::LogCapture log;
    EXPECT_EQ(capture.captureSelectedText(QStringLiteral("grammar")), QStringLiteral("brave"));
    EXPECT_EQ(log.lines(), QStringList({"handleSelectionHotkey(grammar) called", "Accessibility enabled: true",
                                        "AX selected text: nil", "Falling back to clipboard...",
                                        "Clipboard text: brave"}));
    capture.selectionAnchorRect();
    EXPECT_TRUE(keys.sent.empty());
    expectClipboardUntouched();

    platform.clipboard->setText(QStringLiteral("bold"));
    capture.simulatePaste();
    EXPECT_TRUE(eventually([&] { return xterm->received() == QStringLiteral("bold"); }))
        << "received: " << xterm->received().toStdString();
    EXPECT_EQ(keys.sent, std::vector<Chord>({{Qt::ShiftModifier, Qt::Key_Insert}}));
    EXPECT_TRUE(xterm->programIsAlive()) << "a chord read as ^C would have killed it";
}

TEST_F(RealClientCaptureTest, XtermWithNothingSelectedGetsNoKeyAndGivesNothing) {
    auto xterm = XtermClient::start(kSentence);
    ASSERT_TRUE(xterm->waitReady(*platform.windows));

    EXPECT_EQ(capture.captureSelectedText(QStringLiteral("translation")), std::nullopt);
    EXPECT_TRUE(keys.sent.empty());
    EXPECT_TRUE(xterm->programIsAlive());
    EXPECT_EQ(xterm->received(), QString());
    expectClipboardUntouched();
}

class QtApplicationTest : public RealClientCaptureTest,
                          public ::testing::WithParamInterface<QtApplicationClient::Application> {};

// Shallower elements report the focused state too (FeatherPad's and Designer's current tab): the
// capture must still reach the text field.
TEST_P(QtApplicationTest, GivesItsSelectionThroughAccessibility) {
    auto editor = QtApplicationClient::start(GetParam(), kSentence);
    ASSERT_TRUE(editor->waitReady(*platform.windows, *platform.accessibility));
    ASSERT_TRUE(editor->selectOnFirstLine(6, 11));
    // The keys reach the editor through the X server; wait until it has handled them.
    ASSERT_TRUE(eventually([&] {
        const auto element = platform.accessibility->focusedElement(editor->processId());
        return element && element->selectedText() == QStringLiteral("brave");
    }));

    test::LogCapture log;
    EXPECT_EQ(capture.captureSelectedText(QStringLiteral("grammar")), QStringLiteral("brave"));
    const BottomLeftRect anchor = capture.selectionAnchorRect();
    EXPECT_EQ(log.lines().mid(2, 1), QStringList({"AX selected text: brave"}));
    ASSERT_EQ(log.lines().size(), 4);
    EXPECT_TRUE(log.lines()[3].startsWith(QStringLiteral("Anchor: selection bounds "))) << log.lines()[3].toStdString();
    EXPECT_TRUE(keys.sent.empty());
    expectClipboardUntouched();

    // Found again without any focus event to go by: the current tab also says it is focused, the text
    // field is the one.
    AtspiAccessibility searching;
    const auto area = searching.focusedElement(editor->processId());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->selectedText(), QStringLiteral("brave"));

    // Over the word: inside the text area, a few characters wide, one line high.
    const auto frame = area->frame();
    ASSERT_TRUE(frame.has_value());
    const double screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    const BottomLeftRect text = toBottomLeft(*frame, screenHeight);
    EXPECT_GE(anchor.x, text.x);
    EXPECT_LE(anchor.maxX(), text.maxX());
    EXPECT_GE(anchor.y, text.y);
    EXPECT_LE(anchor.maxY(), text.maxY());
    EXPECT_GT(anchor.width, 5);
    EXPECT_LT(anchor.width, 120) << "the word, not the line or the area";
    EXPECT_LT(anchor.height, 60);
}

INSTANTIATE_TEST_SUITE_P(RealApplications, QtApplicationTest,
                         ::testing::Values(QtApplicationClient::Application::FeatherPad,
                                           QtApplicationClient::Application::Designer),
                         [](const auto& info) {
                             return info.param == QtApplicationClient::Application::FeatherPad ? "FeatherPadQt5"
                                                                                               : "DesignerQt6";
                         });

TEST_F(RealClientCaptureTest, GtkWindowGivesItsSelectionThroughAccessibility) {
    auto window = TextWindowClient::start(TextWindowClient::Toolkit::Gtk, kSentence);
    ASSERT_TRUE(window->waitReady());
    ASSERT_EQ(window->request(QStringLiteral("select 6 11")), QStringLiteral("ok"));
    ASSERT_TRUE(eventually([&] { return platform.windows->activeWindow() == WindowId{window->windowId()}; }));

    EXPECT_EQ(capture.captureSelectedText(QStringLiteral("grammar")), QStringLiteral("brave"));
    const BottomLeftRect anchor = capture.selectionAnchorRect();
    const BottomLeftRect field = toBottomLeft(
        TopLeftRect{double(window->fieldFrame().x()), double(window->fieldFrame().y()),
                    double(window->fieldFrame().width()), double(window->fieldFrame().height())},
        QGuiApplication::primaryScreen()->geometry().height());
    EXPECT_TRUE(anchor.intersects(field));
    EXPECT_LT(anchor.width, field.width);
    EXPECT_TRUE(keys.sent.empty());
    expectClipboardUntouched();
}

TEST_F(RealClientCaptureTest, APrimarySelectionOfAnotherApplicationIsNeverTaken) {
    // The xterm keeps its selection in the primary selection while the user moves on to a window that
    // is not accessible: the capture copies from that window instead.
    auto xterm = XtermClient::start(QStringLiteral("elsewhere selected"));
    ASSERT_TRUE(xterm->waitReady(*platform.windows));
    ASSERT_TRUE(xterm->doubleClickColumn(2));
    ASSERT_TRUE(eventually([&] {
        return platform.primarySelection->textOwnedBy(WindowId{xterm->windowId()}) == QStringLiteral("elsewhere");
    }));
    auto window = TextWindowClient::start(TextWindowClient::Toolkit::Qt, kSentence, false);
    ASSERT_TRUE(window->waitReady());
    ASSERT_EQ(window->request(QStringLiteral("select 6 11")), QStringLiteral("ok"));
    ASSERT_TRUE(eventually([&] { return platform.windows->activeWindow() == WindowId{window->windowId()}; }));

    EXPECT_EQ(capture.captureSelectedText(QStringLiteral("grammar")), QStringLiteral("brave"));
    EXPECT_EQ(keys.sent, std::vector<Chord>({{Qt::ControlModifier, Qt::Key_C}}));
    EXPECT_TRUE(xterm->programIsAlive());
}

} // namespace
