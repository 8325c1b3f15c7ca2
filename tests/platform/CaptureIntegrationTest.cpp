// The real desktop paths: AT-SPI against a Qt and a GTK window, XTest copy and paste, the window
// manager's active window, and the clipboard shared with other processes.
#include "capture/SelectionCapture.h"

#include "CaptureRuns.h"
#include "ServerTimeNow.h"
#include "LogCapture.h"
#include "RecordingKeyInjector.h"
#include "TextWindowClient.h"
#include "platform/CapturePlatform.h"
#include "platform/atspi/AtspiAccessibility.h"
#include "platform/x11/X11SelectionOwners.h"
#include "platform/x11/X11SelectionReader.h"
#include "platform/x11/XTestKeyInjector.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace vontel;
using namespace vontel::platform;
using test::TextWindowClient;
using test::captureNow;
using test::pasteNow;
using namespace std::chrono_literals;

namespace {

const QString kSentence = QStringLiteral("Hello brave new world");
constexpr std::chrono::milliseconds kLoadedCopyWait = 5s;

// Runs the event loop until condition holds or limit passes.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

bool runs(const QString& program, const QStringList& arguments) {
    return QProcess::execute(program, arguments) == 0;
}

class CaptureIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // The clients read the switch when they start, so it goes first.
        ASSERT_TRUE(test::switchAccessibilityOn(service));
        // A copy that arrives counts however loaded the machine is; it is taken as soon as it is there.
        capture.setCopyWait(kLoadedCopyWait);
        capture.setNothingSelectedWait(kLoadedCopyWait);
    }

    BottomLeftRect bottomLeft(const QRect& r) const {
        return toBottomLeft(TopLeftRect{double(r.x()), double(r.y()), double(r.width()), double(r.height())},
                            QGuiApplication::primaryScreen()->geometry().height());
    }
    static bool inside(const BottomLeftRect& inner, const BottomLeftRect& outer) {
        return inner.x >= outer.x && inner.y >= outer.y && inner.maxX() <= outer.maxX() && inner.maxY() <= outer.maxY();
    }
    // A window says it is active before the window manager does.
    bool becomesActive(const TextWindowClient& client) {
        return eventually([&] { return platform.windows->activeWindow() == WindowId{client.windowId()}; });
    }
    std::unique_ptr<TextWindowClient> startWithSelection(TextWindowClient::Toolkit toolkit, bool accessible = true,
                                                         const QStringList& options = {}) {
        auto client = TextWindowClient::start(toolkit, kSentence, accessible, options);
        EXPECT_TRUE(client->waitReady());
        EXPECT_TRUE(becomesActive(*client));
        EXPECT_EQ(client->request(QStringLiteral("select 6 11")), QStringLiteral("ok"));
        return client;
    }
    // An editor that draws its own text: the one window the copy key goes to, its selection made by
    // command and so not the primary selection.
    std::unique_ptr<TextWindowClient> startUnreadableEditorWithSelection(const QStringList& options = {}) {
        return startWithSelection(TextWindowClient::Toolkit::Qt, true,
                                  QStringList{QStringLiteral("--selection-unreadable")} + options);
    }

    // The selected text as a capture's first read finds it now.
    std::optional<QString> selectedNow() {
        return test::readNow(service, AccessibilityReaderClient::Reading::focus) ? service.getSelectedText() : std::nullopt;
    }

    CapturePlatform platform = CapturePlatform::create(QStringLiteral(VONTEL_TEST_ACCESSIBILITY_READER));
    // Looks at the clients' elements in this process, as the reader does in its own.
    AtspiAccessibility inspector;
    AccessibilityReaderClient service{*platform.accessibility, *platform.windows, *platform.screens};
    SelectionCapture capture{service, *platform.clipboard, *platform.primarySelection, *platform.keys, *platform.windows, *platform.screens};
};

class AccessibleWindowTest : public CaptureIntegrationTest,
                             public ::testing::WithParamInterface<TextWindowClient::Toolkit> {};

TEST_P(AccessibleWindowTest, ReadsTheSelectionAndWhereItIs) {
    auto client = startWithSelection(GetParam());
    ASSERT_TRUE(eventually([&] { return selectedNow() == QStringLiteral("brave"); }))
        << "selected text: " << selectedNow().value_or(QStringLiteral("nil")).toStdString();

    const BottomLeftRect field = bottomLeft(client->fieldFrame());
    ASSERT_TRUE(test::readNow(service));
    const auto bounds = service.getSelectionBounds();
    ASSERT_TRUE(bounds.has_value());
    EXPECT_TRUE(inside(*bounds, field)) << describe(*bounds).toStdString() << " in " << describe(field).toStdString();
    EXPECT_LT(bounds->width, field.width) << "the selected word, not the whole field";

    const auto element = inspector.focusedElement(client->processId());
    ASSERT_NE(element, nullptr);
    const auto frame = element->frame();
    ASSERT_TRUE(frame.has_value());
    EXPECT_TRUE(QRectF(frame->x, frame->y, frame->width, frame->height).intersects(QRectF(client->fieldFrame())));

    const auto window = platform.windows->activeWindow();
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->value, client->windowId());
    EXPECT_EQ(platform.windows->processId(*window), client->processId());
    EXPECT_FALSE(platform.windows->windowClass(*window).isEmpty());
    EXPECT_FALSE(service.focusedElementIsTerminal());
    EXPECT_TRUE(service.focusedElementIsEditableText());

    test::LogCapture log;
    EXPECT_EQ(capture.selectionAnchorRect(), *bounds);
    EXPECT_EQ(log.lines(), QStringList({QStringLiteral("Anchor: selection bounds ") + describe(*bounds)}));
}

TEST_P(AccessibleWindowTest, AReadOnlyFieldIsNotEditableText) {
    auto client = TextWindowClient::start(GetParam(), kSentence, true, {QStringLiteral("--read-only")});
    ASSERT_TRUE(client->waitReady());
    ASSERT_TRUE(becomesActive(*client));
    ASSERT_EQ(client->request(QStringLiteral("select 6 11")), QStringLiteral("ok"));
    ASSERT_TRUE(eventually([&] { return selectedNow() == QStringLiteral("brave"); }));
    EXPECT_TRUE(service.hasFocusedElement());
    EXPECT_FALSE(service.focusedElementIsEditableText());
}

INSTANTIATE_TEST_SUITE_P(Toolkits, AccessibleWindowTest,
                         ::testing::Values(TextWindowClient::Toolkit::Qt, TextWindowClient::Toolkit::Gtk),
                         [](const auto& info) {
                             return info.param == TextWindowClient::Toolkit::Qt ? "Qt" : "Gtk";
                         });

// A window's process is the one the X server knows from the client's connection, whatever the window
// says: a window may name none (Xt, Motif), or a number of another pid namespace (a sandbox).
TEST_F(CaptureIntegrationTest, AWindowsProcessIsTheOneTheServerKnows) {
    struct Case {
        const char* name;
        QStringList options;
        // What the window is made to name after it has come up; empty: what it names itself.
        QStringList claim;
    };
    const Case cases[] = {
        {"as the toolkit names it", {}, {}},
        {"without _NET_WM_PID", {QStringLiteral("--no-pid")}, {}},
        {"naming another process", {},
         {QStringLiteral("-f"), QStringLiteral("_NET_WM_PID"), QStringLiteral("32c"), QStringLiteral("-set"),
          QStringLiteral("_NET_WM_PID"), QStringLiteral("1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto client = TextWindowClient::start(TextWindowClient::Toolkit::Gtk, kSentence, false, c.options);
        ASSERT_TRUE(client->waitReady());
        if (!c.claim.isEmpty()) {
            ASSERT_TRUE(runs(QStringLiteral("xprop"),
                             QStringList{QStringLiteral("-id"), QString::number(client->windowId())} + c.claim));
        }

        EXPECT_EQ(platform.windows->processId(WindowId{client->windowId()}), client->processId());
    }
}

TEST_F(CaptureIntegrationTest, KeepsAnsweringWhileTheSelectionChanges) {
    auto client = startWithSelection(TextWindowClient::Toolkit::Gtk);
    ASSERT_EQ(client->request(QStringLiteral("flicker")), QStringLiteral("ok"));
    int answers = 0;
    for (int i = 0; i < 200; ++i) {
        answers += selectedNow().has_value();
        answers += test::readNow(service) && service.getSelectionBounds().has_value();
    }
    EXPECT_EQ(answers, 400);
}

TEST_F(CaptureIntegrationTest, GivesUpOnAnApplicationThatStopsAnsweringMidway) {
    auto client = startWithSelection(TextWindowClient::Toolkit::Gtk);
    ASSERT_TRUE(eventually([&] { return selectedNow() == QStringLiteral("brave"); }));
    const auto element = inspector.focusedElement(client->processId());
    ASSERT_NE(element, nullptr);
    ASSERT_EQ(client->request(QStringLiteral("freeze 20")), QStringLiteral("ok"));

#if defined(__SANITIZE_ADDRESS__)
    // libatspi leaks the little it set up for each call that timed out.
    __lsan::ScopedDisabler libraryLeaks;
#endif
    // As many reads as the walk up twelve elements makes; each would wait for its time-out.
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 12; ++i) {
        element->selectedTextRange();
        element->boundsForRange(TextRange{6, 11});
        element->frame();
    }
    EXPECT_LT(timer.elapsed(), 4000);
    EXPECT_EQ(element->frame(), std::nullopt);
}

// A list that says it manages its descendants makes its rows as they are asked for (a spreadsheet has
// millions of cells): looking for the focus goes through none of them, nor asks the application to,
// which would keep it busy for minutes. The field below the list is found while no focus event has told
// where the focus is, and the application answers at once afterwards.
TEST_F(CaptureIntegrationTest, AListThatManagesItsDescendantsIsNeverGoneThroughRowByRow) {
    auto client = TextWindowClient::start(TextWindowClient::Toolkit::Gtk, kSentence, true,
                                          {QStringLiteral("--large-list"), QStringLiteral("200000")});
    ASSERT_TRUE(client->waitReady(60s));
    ASSERT_TRUE(becomesActive(*client));
    ASSERT_EQ(client->request(QStringLiteral("select 6 11")), QStringLiteral("ok"));
    ASSERT_EQ(client->request(QStringLiteral("text")), QStringLiteral("text ") + kSentence);

    // Started now, it has seen no focus event: it looks for the focus through the window.
    AtspiAccessibility fresh;
    const auto element = fresh.focusedElement(client->processId());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->selectedText(), QStringLiteral("brave"));
    EXPECT_EQ(client->request(QStringLiteral("text"), 2s), QStringLiteral("text ") + kSentence)
        << "the application is still making rows";
}

// A window off the accessibility bus may show a terminal: it gets no copy key, and gives only a primary
// selection made since the last press (GTK claims it as it selects; our Qt window's selection by command
// does not). An editor whose accessibility shows its focused text but cannot read it gets the copy, which
// stays on the clipboard.
TEST_F(CaptureIntegrationTest, OnlyAnEditorWhoseSelectionAccessibilityCannotReadGivesACopy) {
    struct Case {
        const char* name;
        TextWindowClient::Toolkit toolkit;
        bool accessible;
        QStringList options;
        std::optional<QString> captured;
        bool copied;
    };
    const Case cases[] = {
        {"GTK without accessibility", TextWindowClient::Toolkit::Gtk, false, {}, QStringLiteral("brave"), false},
        {"Qt without accessibility", TextWindowClient::Toolkit::Qt, false, {}, std::nullopt, false},
        {"an editor drawing its own text", TextWindowClient::Toolkit::Qt, true, {QStringLiteral("--selection-unreadable")},
         QStringLiteral("brave"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto client = startWithSelection(c.toolkit, c.accessible, c.options);
        // We own the clipboard beforehand, as after copying a result from the panel.
        platform.clipboard->setText(QStringLiteral("our earlier result"));
        test::RecordingKeyInjector keys{*platform.keys};
        SelectionCapture watched{service, *platform.clipboard, *platform.primarySelection, keys, *platform.windows,
                                 *platform.screens};
        watched.setCopyWait(kLoadedCopyWait);
        watched.setNothingSelectedWait(kLoadedCopyWait);
        test::LogCapture log;
        EXPECT_EQ(captureNow(watched, QStringLiteral("grammar"), test::serverTimeNow()), c.captured)
            << log.lines().join('\n').toStdString();
        EXPECT_EQ(keys.sent.empty(), !c.copied) << log.lines().join('\n').toStdString();
        EXPECT_EQ(watched.lastCaptureFoundNothingSelectedNow(), !c.captured);
        EXPECT_EQ(platform.clipboard->text(), c.copied ? QStringLiteral("brave") : QStringLiteral("our earlier result"));
        EXPECT_EQ(client->request(QStringLiteral("text")), QStringLiteral("text ") + kSentence) << "nothing typed into it";
    }
}

// Another capture over the same desktop objects, as one made again with a fresh accessibility
// connection: neither its life nor its end may keep the copy from the first one.
TEST_F(CaptureIntegrationTest, ACopyArrivesWhileAndAfterAnotherCaptureUsesTheSameClipboard) {
    auto client = startUnreadableEditorWithSelection();
    auto accessibility = std::make_unique<AtspiAccessibility>();
    auto otherService = std::make_unique<AccessibilityReaderClient>(*accessibility, *platform.windows, *platform.screens);
    auto other = std::make_unique<SelectionCapture>(*otherService, *platform.clipboard, *platform.primarySelection,
                                                    *platform.keys, *platform.windows, *platform.screens);
    other->setCopyWait(kLoadedCopyWait);
    other->setNothingSelectedWait(kLoadedCopyWait);
    EXPECT_EQ(captureNow(*other, QStringLiteral("grammar")), QStringLiteral("brave"));

    for (const bool otherGone : {false, true}) {
        SCOPED_TRACE(otherGone ? "after the other capture has gone" : "while the other capture lives");
        if (otherGone) {
            other.reset();
            otherService.reset();
            accessibility.reset();
        }
        platform.clipboard->setText(QStringLiteral("the user's clipboard"));
        EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), test::serverTimeNow()), QStringLiteral("brave"));
        EXPECT_EQ(platform.clipboard->text(), QStringLiteral("brave"));
    }
}

TEST_F(CaptureIntegrationTest, ACopyIsWaitedForUntilItsOwnerTakesTheClipboardOver) {
    // A large selection of a busy application: the copy arrives well after the 100 ms a small one
    // takes, and is read whole once the application owns the clipboard.
    // About 200 KB, set through the window's input: too long for its command line.
    const QString line = QStringLiteral("Hello brave new world, once more. ");
    constexpr int kLines = 6000;
    auto client = TextWindowClient::start(TextWindowClient::Toolkit::Qt, line, true,
                                          {QStringLiteral("--selection-unreadable")});
    ASSERT_TRUE(client->waitReady());
    ASSERT_TRUE(becomesActive(*client));
    ASSERT_EQ(client->request(QStringLiteral("set ") + line.repeated(kLines)), QStringLiteral("ok"));
    const qsizetype length = line.size() * kLines;
    ASSERT_EQ(client->request(QStringLiteral("select 0 %1").arg(length)), QStringLiteral("ok"));
    capture.setCopyWait(SelectionCapture::kCopyWait);
    capture.setNothingSelectedWait(SelectionCapture::kNothingSelectedWait);
    ASSERT_EQ(client->request(QStringLiteral("freeze 0.4")), QStringLiteral("ok"));

    QElapsedTimer timer;
    timer.start();
    const std::optional<QString> copied = captureNow(capture, QStringLiteral("grammar"), test::serverTimeNow());
    ASSERT_TRUE(copied.has_value());
    EXPECT_EQ(copied->size(), length);
    EXPECT_GE(timer.elapsed(), 300);
}

TEST_F(CaptureIntegrationTest, ReadsALargePrimarySelectionFromItsOwner) {
    auto client = TextWindowClient::start(TextWindowClient::Toolkit::Qt, QStringLiteral("owner"), false);
    ASSERT_TRUE(client->waitReady());
    // The larger one takes several reads of the property.
    for (const int count : {1, 200000}) {
        SCOPED_TRACE(count);
        ASSERT_EQ(client->request(QStringLiteral("own-primary %1 a\u00e9").arg(count)), QStringLiteral("ok"));
        const auto text = test::primaryTextOf(*platform.primarySelection, WindowId{client->windowId()});
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->size(), 2 * count);
        EXPECT_EQ(*text, QStringLiteral("a\u00e9").repeated(count));
    }
    EXPECT_EQ(test::primaryTextOf(*platform.primarySelection, WindowId{0}), std::nullopt);
}

TEST_F(CaptureIntegrationTest, ACopyOfNothingLeavesTheEarlierClipboard) {
    auto owner = TextWindowClient::start(TextWindowClient::Toolkit::Qt, QStringLiteral("owner"));
    ASSERT_TRUE(owner->waitReady());
    ASSERT_EQ(owner->request(QStringLiteral("own-clipboard")), QStringLiteral("ok"));
    auto empty = TextWindowClient::start(TextWindowClient::Toolkit::Gtk, QStringLiteral("no selection here"), false);
    ASSERT_TRUE(empty->waitReady());
    ASSERT_TRUE(becomesActive(*empty));

    capture.setCopyWait(SelectionCapture::kCopyWait);
    capture.setNothingSelectedWait(SelectionCapture::kNothingSelectedWait);
    test::LogCapture log;
    EXPECT_EQ(captureNow(capture, QStringLiteral("translation"), test::serverTimeNow()), std::nullopt);
    EXPECT_EQ(log.lines().mid(log.lines().size() - 2),
              QStringList({"Clipboard text: nil", "No text selected, aborting"}));
    EXPECT_EQ(owner->request(QStringLiteral("clipboard")), QStringLiteral("clipboard earlier text|7x5"));
    EXPECT_EQ(empty->request(QStringLiteral("clipboard")), QStringLiteral("clipboard earlier text|7x5"));
}

namespace {

// Another X client, as an application that copies: it owns the clipboard from a server time later
// than any event this process has read.
class ClipboardTaker {
public:
    ClipboardTaker() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~ClipboardTaker() { xcb_disconnect(m_connection); }

    bool takeClipboard() { return take(clipboardAtom()); }
    bool take(xcb_atom_t selection) {
        if (xcb_connection_has_error(m_connection))
            return false;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        // One window for whatever it takes.
        if (m_window == XCB_NONE) {
            m_window = xcb_generate_id(m_connection);
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        }
        // The server's time now: the stamp of a property change of our own.
        xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(m_connection);
        xcb_timestamp_t now = XCB_CURRENT_TIME;
        while (xcb_generic_event_t* event = xcb_wait_for_event(m_connection)) {
            const bool property = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            if (property)
                now = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
            free(event);
            if (property)
                break;
        }
        xcb_set_selection_owner(m_connection, m_window, selection, now);
        return owner(selection) == m_window;
    }
    xcb_window_t owner() { return owner(clipboardAtom()); }
    xcb_window_t owner(xcb_atom_t selection) {
        xcb_get_selection_owner_reply_t* reply =
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, selection), nullptr);
        const xcb_window_t window = reply ? reply->owner : XCB_NONE;
        free(reply);
        return window;
    }
    xcb_window_t window() const { return m_window; }

private:
    xcb_atom_t clipboardAtom() {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, 9, "CLIPBOARD"), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
        free(reply);
        return atom;
    }
    xcb_connection_t* m_connection;
    xcb_window_t m_window = XCB_NONE;
};

} // namespace

// Who takes the primary selection and the clipboard is told in the server's order, with the server's times,
// whichever selection it is and however late the event loop would bring it; a claim of ours is told as
// ours and counts as no other application's takeover.
TEST_F(CaptureIntegrationTest, SelectionOwnersAreToldInTheServersOrderWithTheirTimes) {
    using Selection = X11SelectionOwners::Selection;
    const std::shared_ptr<X11SelectionOwners> owners = X11SelectionOwners::shared();
    ASSERT_TRUE(owners);
    EXPECT_EQ(X11SelectionOwners::shared(), owners) << "one watcher for everyone";
    owners->mark(Selection::primary);
    owners->mark(Selection::clipboard);
    const quint64 primaryBefore = owners->takeovers(Selection::primary);
    const quint64 clipboardBefore = owners->takeovers(Selection::clipboard);

    ClipboardTaker first;
    ClipboardTaker second;
    ASSERT_TRUE(first.take(XCB_ATOM_PRIMARY));
    ASSERT_TRUE(second.takeClipboard());
    ASSERT_TRUE(second.take(XCB_ATOM_PRIMARY));
    // Claimed as the paste claims it: a claim with a time older than the other clients' is refused by
    // the server and claimed again once the event loop has brought a newer time; a refusal changes no owner.
    platform.primarySelection->setText(QStringLiteral("ours"));
    ASSERT_TRUE(eventually([&] {
        if (!platform.primarySelection->offersText())
            platform.primarySelection->setText(QStringLiteral("ours"));
        return platform.primarySelection->offersText();
    }));

    // Asked without a turn of the event loop: the answer holds everything before the question.
    const std::vector<X11SelectionOwners::Change> primary = owners->sinceMark(Selection::primary);
    const std::vector<X11SelectionOwners::Change> clipboard = owners->sinceMark(Selection::clipboard);
    ASSERT_EQ(primary.size(), 3u);
    EXPECT_EQ(primary[0].owner, first.window());
    EXPECT_EQ(primary[1].owner, second.window());
    EXPECT_FALSE(primary[0].ours || primary[1].ours);
    EXPECT_TRUE(primary[2].ours);
    ASSERT_EQ(clipboard.size(), 1u);
    EXPECT_EQ(clipboard[0].owner, second.window());
    // The clipboard was taken between the two claims of the selection.
    EXPECT_LE(primary[0].ownedSince, clipboard[0].ownedSince);
    EXPECT_LE(clipboard[0].ownedSince, primary[1].ownedSince);
    for (const auto& change : primary)
        EXPECT_NE(change.at, 0u);
    EXPECT_FALSE(owners->clickedSincePrimaryTaken()) << "no button pressed since";

    EXPECT_TRUE(eventually([&] { return owners->takeovers(Selection::primary) == primaryBefore + 2; }));
    EXPECT_EQ(owners->takeovers(Selection::clipboard), clipboardBefore + 1);
}

// What the check before a paste does after the application's copy: the text to paste is put back.
// The application's ownership is newer than any time this process has seen: the first claim may be
// refused, and is then not said to have succeeded; once the event loop has turned, a second succeeds.
TEST_F(CaptureIntegrationTest, TheClipboardIsTakenBackFromAnOwnerOfALaterTime) {
    platform.clipboard->setText(QStringLiteral("the user's clipboard"));
    ClipboardTaker application;
    ASSERT_TRUE(application.takeClipboard());
    const auto ours = [&] { return application.owner() != application.window() && application.owner() != XCB_NONE; };

    platform.clipboard->setText(QStringLiteral("the replacement"));
    EXPECT_EQ(platform.clipboard->ownsContent(), ours()) << "ownership as the server has it";
    if (!ours()) {
        QCoreApplication::processEvents();
        platform.clipboard->setText(QStringLiteral("the replacement"));
    }
    EXPECT_TRUE(ours());
    EXPECT_TRUE(platform.clipboard->ownsContent());
    platform.clipboard->synchronize();
    EXPECT_EQ(platform.clipboard->text(), QStringLiteral("the replacement"));
}

// A copy is waited for, and a newer clipboard kept, by the changes other applications make. Emptying the
// clipboard before a copy is ours: the server's word of it, which comes after a while, is none of theirs,
// and only the application's copy that follows counts.
TEST_F(CaptureIntegrationTest, EmptyingTheClipboardIsNoOtherApplicationsChange) {
    ASSERT_TRUE(eventually([&] {
        platform.clipboard->setText(QStringLiteral("the user's clipboard"));
        return platform.clipboard->ownsContent();
    }));
    eventually([] { return false; }, 300ms);
    const quint64 before = platform.clipboard->foreignChanges();
    platform.clipboard->clear();
    eventually([] { return false; }, 300ms);
    EXPECT_EQ(platform.clipboard->foreignChanges(), before);

    ClipboardTaker application;
    ASSERT_TRUE(application.takeClipboard());
    EXPECT_TRUE(eventually([&] { return platform.clipboard->foreignChanges() == before + 1; }));
    eventually([] { return false; }, 300ms);
    EXPECT_EQ(platform.clipboard->foreignChanges(), before + 1);
}

// A copy is told by another application taking the clipboard over, and a clipboard set since by one
// more: the clipboard this program empties before a copy, or puts back after it, counts as neither,
// though the server's news of the emptying comes only once the application owns the clipboard. Each
// takeover is seen after that news.
TEST_F(CaptureIntegrationTest, OnlyAnotherApplicationTakingTheClipboardOverCountsAsAChange) {
    Clipboard& clipboard = *platform.clipboard;
    const auto takeover = [&](ClipboardTaker& application) {
        const quint64 before = clipboard.foreignChanges();
        EXPECT_TRUE(application.takeClipboard());
        EXPECT_TRUE(eventually([&] { return clipboard.foreignChanges() != before; }));
        return clipboard.foreignChanges() - before;
    };
    clipboard.setText(QStringLiteral("the user's clipboard"));
    ASSERT_TRUE(clipboard.ownsContent());

    const quint64 before = clipboard.foreignChanges();
    clipboard.clear();
    EXPECT_EQ(clipboard.foreignChanges(), before) << "emptied for a copy";
    ClipboardTaker copying;
    EXPECT_EQ(takeover(copying), 1u) << "the copy";

    const quint64 copied = clipboard.foreignChanges();
    clipboard.clear();
    // The copy's owner may be newer than any time this process has seen: claimed again once it has.
    EXPECT_TRUE(eventually([&] {
        clipboard.setText(QStringLiteral("the replacement"));
        return clipboard.ownsContent();
    }));
    EXPECT_EQ(clipboard.foreignChanges(), copied) << "put back over the copy";
    ClipboardTaker another;
    EXPECT_EQ(takeover(another), 1u) << "set by another application";
}

TEST_F(CaptureIntegrationTest, PastesIntoTheWindowOfTheCapture) {
    auto source = startWithSelection(TextWindowClient::Toolkit::Qt);
    ASSERT_TRUE(eventually([&] { return selectedNow().has_value(); }));
    ASSERT_EQ(captureNow(capture, QStringLiteral("grammar"), test::serverTimeNow()), QStringLiteral("brave"));

    auto other = TextWindowClient::start(TextWindowClient::Toolkit::Gtk, QStringLiteral("other window"));
    ASSERT_TRUE(other->waitReady());
    ASSERT_TRUE(becomesActive(*other));

    platform.clipboard->setText(QStringLiteral("bold"));
    pasteNow(capture);
    EXPECT_TRUE(eventually(
        [&] { return source->request(QStringLiteral("text")) == QStringLiteral("text Hello bold new world"); }));
    EXPECT_EQ(other->request(QStringLiteral("text")), QStringLiteral("text other window"));
}

// An editor that runs a terminal panel (its process holds a pseudo-terminal master) keeps a document list
// beside its text, as Kate does; each time the window becomes active the list's current entry follows,
// whether the list shows or not, and its cell says it is focused and showing. The text holds the focus:
// each capture reads it, and a Replace goes in with the editor's paste key.
TEST_F(CaptureIntegrationTest, AnEditorIsAnEditorWhateverItsDocumentListSaysOfTheFocus) {
    for (const QString& list : {QStringLiteral("hidden"), QStringLiteral("shown")}) {
        SCOPED_TRACE(list.toStdString());
        auto editor = TextWindowClient::start(TextWindowClient::Toolkit::Qt, kSentence, true,
                                              {QStringLiteral("--document-list"), list});
        ASSERT_TRUE(editor->waitReady());
        ASSERT_TRUE(becomesActive(*editor));
        auto other = TextWindowClient::start(TextWindowClient::Toolkit::Qt, QStringLiteral("other window"));
        ASSERT_TRUE(other->waitReady());
        ASSERT_TRUE(becomesActive(*other));
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(round);
            platform.windows->activate(WindowId{editor->windowId()}, 0ms);
            ASSERT_TRUE(becomesActive(*editor));
            ASSERT_EQ(editor->request(QStringLiteral("select 6 11")), QStringLiteral("ok"));
            // Once the list's entry has followed the window.
            QThread::msleep(300);
            const auto focused = inspector.focusedElement(editor->processId());
            ASSERT_NE(focused, nullptr);
            EXPECT_TRUE(focused->isEditableText());
            EXPECT_EQ(inspector.textOfActiveWindow(editor->processId()), (WindowText{false, false, true}));
            test::LogCapture log;
            EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), test::serverTimeNow()), QStringLiteral("brave"))
                << log.lines().join('\n').toStdString();
            EXPECT_TRUE(log.lines().contains(QStringLiteral("AX selected text: brave")))
                << log.lines().join('\n').toStdString();
            capture.selectionAnchorRect();
            platform.windows->activate(WindowId{other->windowId()}, 0ms);
            ASSERT_TRUE(becomesActive(*other));
        }
        platform.clipboard->setText(QStringLiteral("bold"));
        EXPECT_EQ(pasteNow(capture), PasteOutcome::pasted);
        EXPECT_TRUE(eventually(
            [&] { return editor->request(QStringLiteral("text")) == QStringLiteral("text Hello bold new world"); }));
    }
}

namespace {

// Writes the root window's active window as a window manager does; a window manager that has not yet
// read that a window went away still names it there.
void nameActiveWindow(xcb_window_t window) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 18, "_NET_ACTIVE_WINDOW"), nullptr);
    if (atom != nullptr)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, screen->root, atom->atom, XCB_ATOM_WINDOW, 32, 1,
                            &window);
    free(atom);
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
}

} // namespace

TEST_F(CaptureIntegrationTest, DoesNotPasteWhenTheWindowOfTheCaptureIsGone) {
    for (const bool stillNamedActive : {false, true}) {
        SCOPED_TRACE(stillNamedActive ? "the window manager still names the window active" : "");
        auto source = startWithSelection(TextWindowClient::Toolkit::Qt);
        ASSERT_TRUE(eventually([&] { return selectedNow().has_value(); }));
        ASSERT_EQ(captureNow(capture, QStringLiteral("grammar"), test::serverTimeNow()), QStringLiteral("brave"));
        const auto gone = static_cast<xcb_window_t>(source->windowId());
        source.reset();
        auto other = TextWindowClient::start(TextWindowClient::Toolkit::Gtk, QStringLiteral("other window"));
        ASSERT_TRUE(other->waitReady());
        if (stillNamedActive) {
            ASSERT_TRUE(becomesActive(*other));
            nameActiveWindow(gone);
        }

        platform.clipboard->setText(QStringLiteral("bold"));
        test::LogCapture log;
        pasteNow(capture);
        EXPECT_EQ(log.lines(), QStringList({"Paste skipped: the window of the captured selection could not be made "
                                            "active again; the text stays on the clipboard",
                                            "Paste outcome: windowUnreachable"}));
        if (stillNamedActive)
            nameActiveWindow(static_cast<xcb_window_t>(other->windowId()));
        QThread::msleep(200);
        EXPECT_EQ(other->request(QStringLiteral("text")), QStringLiteral("text other window"));
        EXPECT_EQ(platform.clipboard->text(), QStringLiteral("bold"));
    }
}

// An application that learns only a while after losing the clipboard that it has (LibreOffice asks the
// new owner what it holds, and pastes its own last copy until then) took the clipboard for the check's
// copy just before the paste: its paste waits until it has asked, or it would put the selection back
// over itself and the Replace would be reported done.
TEST_F(CaptureIntegrationTest, AnApplicationThatLearnsLateItLostTheClipboardPastesTheResultNotItsCheckCopy) {
    // Its selection unreadable, so it comes through the copy and is checked by another.
    auto editor = TextWindowClient::start(TextWindowClient::Toolkit::Qt, kSentence, true,
                                          {QStringLiteral("--selection-unreadable"),
                                           QStringLiteral("--own-copy-until-asked"), QStringLiteral("300")});
    ASSERT_TRUE(editor->waitReady());
    ASSERT_TRUE(becomesActive(*editor));
    ASSERT_EQ(editor->request(QStringLiteral("select 6 11")), QStringLiteral("ok"));
    ASSERT_EQ(captureNow(capture, QStringLiteral("grammar"), test::serverTimeNow()), QStringLiteral("brave"));
    capture.selectionAnchorRect();
    // Replace's result taken from the editor's copy, which the editor asks about a moment later.
    const WindowId window{editor->windowId()};
    const quint64 asked = platform.clipboard->lastRequestFrom(window).value_or(0);
    platform.clipboard->setText(QStringLiteral("bold"));
    ASSERT_TRUE(eventually([&] { return platform.clipboard->lastRequestFrom(window).value_or(0) > asked; }));

    test::LogCapture log;
    EXPECT_EQ(pasteNow(capture), PasteOutcome::pasted) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(eventually(
        [&] { return editor->request(QStringLiteral("text")) == QStringLiteral("text Hello bold new world"); }))
        << editor->request(QStringLiteral("text")).toStdString() << "\n" << log.lines().join('\n').toStdString();
}

TEST_F(CaptureIntegrationTest, ChordTerminalsGetCopyAndPasteWithShiftAndNeverAnInterrupt) {
    // Off the accessibility bus, so the selection can only come through the copy.
    auto terminal = TextWindowClient::start(TextWindowClient::Toolkit::Qt, kSentence, false,
                                            {QStringLiteral("--terminal")});
    ASSERT_TRUE(terminal->waitReady());
    ASSERT_EQ(terminal->request(QStringLiteral("select 6 11")), QStringLiteral("ok"));
    ASSERT_TRUE(becomesActive(*terminal));
    ASSERT_TRUE(platform.windows->windowClass(WindowId{terminal->windowId()}).contains(QStringLiteral("gnome-terminal-server")));

    test::LogCapture log;
    EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), test::serverTimeNow()), QStringLiteral("brave"));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Falling back to clipboard..."))) << log.lines().join('\n').toStdString();
    platform.clipboard->setText(QStringLiteral("bold"));
    pasteNow(capture);
    EXPECT_TRUE(eventually(
        [&] { return terminal->request(QStringLiteral("text")) == QStringLiteral("text Hello bold new world"); }));
    EXPECT_EQ(terminal->request(QStringLiteral("interrupts")), QStringLiteral("interrupts 0"));
}

TEST_F(CaptureIntegrationTest, SyntheticKeysWaitForHeldModifiers) {
    ASSERT_TRUE(platform.keys->waitForModifiersReleased(0ms));
    ASSERT_TRUE(runs(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("Shift_L")}));
    EXPECT_FALSE(platform.keys->waitForModifiersReleased(200ms));
    platform.keys->releaseHeldModifiers();
    EXPECT_TRUE(platform.keys->waitForModifiersReleased(0ms));

    ASSERT_TRUE(runs(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("Control_L")}));
    QProcess release;
    release.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.3; xdotool keyup Control_L")});
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(platform.keys->waitForModifiersReleased(3000ms));
    EXPECT_GE(timer.elapsed(), 250);
    release.waitForFinished();
}

TEST(XTestKeyInjector, ADisplayWithoutXTestTypesNothingAndSaysSo) {
    QProcess server;
    server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-extension"),
                                          QStringLiteral("XTEST"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                          QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("640x480x24")});
    ASSERT_TRUE(server.waitForStarted());
    ASSERT_TRUE(eventually([&] { return server.canReadLine(); }));
    const QByteArray display = ':' + server.readLine().trimmed();
    const QByteArray ours = qgetenv("DISPLAY");
    qputenv("DISPLAY", display);
    auto keys = std::make_unique<XTestKeyInjector>();
    qputenv("DISPLAY", ours);

    EXPECT_FALSE(keys->sendKey(Qt::ControlModifier, Qt::Key_C));
    keys->releaseHeldModifiers();
    // Its connections go before their server does.
    keys.reset();
    server.terminate();
    server.waitForFinished();
}

} // namespace

namespace {

// Another client that owns the clipboard, or the primary selection, and hands its text over only after
// a pause, whole or in pieces (INCR), as a loaded application with a large selection does.
class SlowClipboardOwner {
public:
    // `asString`: when set, a request for STRING is answered at once with these bytes (some
    // applications answer it with their UTF-8 text); an empty `text` then refuses every other target.
    SlowClipboardOwner(QByteArray text, std::chrono::milliseconds pause, bool inPieces,
                       const char* selection = "CLIPBOARD", QByteArray asString = {})
        : m_text(std::move(text)), m_asString(std::move(asString)), m_pause(pause), m_inPieces(inPieces) {
        m_connection = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        if (m_window != XCB_NONE)
            xcb_destroy_window(m_connection, m_window);
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_clipboard = atom(selection);
        m_utf8 = atom("UTF8_STRING");
        m_incr = atom("INCR");
        xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        m_thread = std::thread([this] { serve(); });
    }
    ~SlowClipboardOwner() {
        m_stop = true;
        m_thread.join();
        xcb_disconnect(m_connection);
    }
    WindowId window() const { return WindowId{m_window}; }
    // In pieces of this size, each this long after the requestor took the last.
    void drip(qsizetype pieceBytes, std::chrono::milliseconds every) {
        m_pieceBytes = pieceBytes;
        m_dripEvery = every;
    }

private:
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, strlen(name), name), nullptr);
        const xcb_atom_t result = reply->atom;
        free(reply);
        return result;
    }
    void serve() {
        while (!m_stop) {
            xcb_generic_event_t* event = xcb_poll_for_event(m_connection);
            if (!event) {
                std::this_thread::sleep_for(5ms);
                continue;
            }
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            free(event);
        }
    }
    void answer(const xcb_selection_request_event_t& request) {
        const bool asString = request.target == XCB_ATOM_STRING && !m_asString.isEmpty();
        if (!asString)
            std::this_thread::sleep_for(m_pause);
        xcb_atom_t property = request.property;
        if (asString) {
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_STRING, 8,
                                m_asString.size(), m_asString.constData());
        } else if (request.target != m_utf8 || m_text.isEmpty()) {
            property = XCB_ATOM_NONE;
        } else if (!m_inPieces) {
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, m_utf8, 8,
                                m_text.size(), m_text.constData());
        } else {
            const uint32_t size = m_text.size();
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(m_connection, request.requestor, XCB_CW_EVENT_MASK, &events);
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, m_incr, 32, 1, &size);
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
        xcb_flush(m_connection);
        if (!m_inPieces || property == XCB_ATOM_NONE || asString)
            return;
        // Each piece once the requestor has deleted the last, then an empty one.
        const qsizetype piece = m_pieceBytes;
        for (qsizetype offset = 0; offset <= m_text.size(); offset += piece) {
            if (!waitForDeletion(request.requestor, property))
                return;
            std::this_thread::sleep_for(m_dripEvery.load());
            const qsizetype length = std::min(piece, m_text.size() - offset);
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, m_utf8, 8,
                                std::max<qsizetype>(length, 0), m_text.constData() + std::min(offset, m_text.size()));
            xcb_flush(m_connection);
            if (length <= 0)
                return;
        }
        if (waitForDeletion(request.requestor, property)) {
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, m_utf8, 8, 0, nullptr);
            xcb_flush(m_connection);
        }
    }
    bool waitForDeletion(xcb_window_t window, xcb_atom_t property) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline && !m_stop) {
            xcb_generic_event_t* event = xcb_poll_for_event(m_connection);
            if (!event) {
                std::this_thread::sleep_for(1ms);
                continue;
            }
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            const bool deleted = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && change->window == window &&
                                 change->atom == property && change->state == XCB_PROPERTY_DELETE;
            free(event);
            if (deleted)
                return true;
        }
        return false;
    }

    QByteArray m_text;
    QByteArray m_asString;
    std::atomic<qsizetype> m_pieceBytes{64 * 1024};
    std::atomic<std::chrono::milliseconds> m_dripEvery{0ms};
    std::chrono::milliseconds m_pause;
    bool m_inPieces;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_clipboard = 0, m_utf8 = 0, m_incr = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The owner takes its time over a large text, of the clipboard or of the primary selection (the xterm
// family hands its selection over as slowly): the event loop goes on meanwhile, and the text comes whole.
TEST_F(CaptureIntegrationTest, ASlowOwnersTextIsReadWithoutHoldingTheEventLoop) {
    const QByteArray line = "Hello brave new world, once more. \xe4\xb8\xad\xe6\x96\x87\n";
    struct Case {
        const char* name;
        QByteArray text;
        bool inPieces;
    };
    const Case cases[] = {
        {"a word", QByteArray("brave"), false},
        {"200 KB at once", line.repeated(200 * 1024 / line.size()), false},
        {"1 MB in pieces", line.repeated(1024 * 1024 / line.size()), true},
    };
    auto other = TextWindowClient::start(TextWindowClient::Toolkit::Qt, kSentence, false);
    ASSERT_TRUE(other->waitReady());
    for (const char* selection : {"CLIPBOARD", "PRIMARY"}) {
        const bool primary = std::string_view(selection) == "PRIMARY";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(selection) + ", " + c.name);
            // The primary selection's owner is given less time to answer: a terminal answers at once.
            SlowClipboardOwner owner(c.text, primary ? 200ms : 300ms, c.inPieces, selection);
            ASSERT_TRUE(eventually([&] {
                return primary ? platform.primarySelection->isOwnedBy(owner.window())
                               : !QGuiApplication::clipboard()->ownsClipboard();
            }));
            QObject context;
            std::optional<std::optional<QString>> read;
            const auto done = [&](std::optional<QString> text) { read = std::move(text); };
            int ticks = 0;
            QTimer tick;
            QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
            tick.start(20);
            if (primary)
                platform.primarySelection->readTextOwnedBy(owner.window(), &context, done, std::nullopt);
            else
                platform.clipboard->readText(&context, [&](ClipboardText read) { done(std::move(read.text)); }, std::nullopt);
            ASSERT_TRUE(eventually([&] { return read.has_value(); }));
            EXPECT_GT(ticks, 3) << "the event loop stood still while the owner answered";
            ASSERT_TRUE(read->has_value());
            EXPECT_EQ(**read, QString::fromUtf8(c.text));
            if (!primary)
                continue;

            // Another application's selection says nothing about its window (the owner is a connection of
            // this process).
            read.reset();
            platform.primarySelection->readTextOwnedBy(WindowId{other->windowId()}, &context, done, std::nullopt);
            ASSERT_TRUE(eventually([&] { return read.has_value(); }));
            EXPECT_EQ(*read, std::nullopt);
        }
    }
}

// STRING is Latin-1, but some applications answer it with their UTF-8 text; neither may come out garbled,
// nor a slow owner's late answer to one ask be taken for the answer to another.
TEST_F(CaptureIntegrationTest, TextAnsweredAsStringIsReadInTheEncodingItIsIn) {
    const QByteArray emoji = "\xf0\x9f\x98\x80";
    struct Case {
        const char* name;
        QByteArray utf8Answer;
        std::chrono::milliseconds pause;
        QByteArray stringAnswer;
        QString expected;
    };
    const Case cases[] = {
        {"UTF-8 only as STRING", {}, 0ms, emoji, QString::fromUtf8(emoji)},
        {"Latin-1 only as STRING", {}, 0ms, "caf\xe9", QStringLiteral(u"caf\u00e9")},
        {"UTF-8 too late, then as STRING", emoji, 600ms, emoji, QString::fromUtf8(emoji)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlowClipboardOwner owner(c.utf8Answer, c.pause, false, "PRIMARY", c.stringAnswer);
        ASSERT_TRUE(eventually([&] { return platform.primarySelection->isOwnedBy(owner.window()); }));
        QObject context;
        std::optional<std::optional<QString>> read;
        platform.primarySelection->readTextOwnedBy(owner.window(), &context,
                                                   [&](std::optional<QString> text) { read = std::move(text); },
                                                   std::nullopt);
        ASSERT_TRUE(eventually([&] { return read.has_value(); }));
        // A slow owner may be given up on, but what is read is never garbled.
        if (c.pause == 0ms || read->has_value()) {
            EXPECT_EQ(*read, std::optional<QString>(c.expected));
        }
    }
}

// An owner that hands its text over a byte at a time, each piece just within the read's patience, would
// hold a capture for as long as it likes: the whole read has a bound of its own.
TEST_F(CaptureIntegrationTest, AnOwnerThatDripsItsTextIsGivenUpOnAsAWhole) {
    SlowClipboardOwner owner(QByteArray(1024, 'x'), 0ms, true, "PRIMARY");
    owner.drip(1, 100ms);
    std::optional<std::optional<QString>> read;
    std::thread reader([&] { read = platform::readSelectionText("PRIMARY", 250ms, std::nullopt, 1s); });
    // About 100 s at the owner's pace.
    const bool ended = eventually([&] { return read.has_value(); }, 8s);
    reader.join();
    EXPECT_TRUE(ended) << "the read went on at the owner's pace";
    EXPECT_EQ(*read, std::nullopt);
}

} // namespace

namespace {

// The longest the event loop went without turning while it ran: a timer due every 10 ms comes late by
// as long as the loop was held up.
class EventLoopGap {
public:
    EventLoopGap() {
        QObject::connect(&m_tick, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_sinceTick.restart()); });
        m_sinceTick.start();
        m_tick.start(10);
    }
    std::chrono::milliseconds longest() const {
        return std::chrono::milliseconds(std::max(m_longest, m_sinceTick.elapsed()));
    }

private:
    QTimer m_tick;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

// Another X client of ours (ClipboardOwner.cpp), ready.
std::unique_ptr<TextWindowClient> startClipboardOwner(const QStringList& options) {
    auto owner = TextWindowClient::startProgram(QStringLiteral(VONTEL_TEST_CLIPBOARD_OWNER), options);
    if (!owner->waitReady())
        return nullptr;
    return owner;
}

// The clipboard's owner as the server has it.
xcb_window_t clipboardOwner() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 9, "CLIPBOARD"), nullptr);
    xcb_get_selection_owner_reply_t* owner =
        atom ? xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr) : nullptr;
    const xcb_window_t window = owner ? owner->owner : XCB_NONE;
    free(owner);
    free(atom);
    xcb_disconnect(c);
    return window;
}

// The user's clipboard belongs to an application that never answers, drips its text, hands it over in
// pieces without end, or dies halfway: a capture through the copy waits on it without holding the event
// loop, brings the selection, and leaves that clipboard to its owner where nothing is selected. Qt waits 5 s on
// such an owner with the event loop held.
TEST_F(CaptureIntegrationTest, AClipboardOwnerThatDoesNotAnswerHoldsNeitherTheEventLoopNorTheCapture) {
    struct Case {
        const char* name;
        QStringList misbehaviour;
        // Whether the owner keeps the clipboard through a read of all it holds.
        bool ownerKeeps;
    };
    const Case cases[] = {
        {"never answers", {"--misbehave", "stall"}, true},
        // A byte every 100 ms: 5 s for its text.
        {"drips its text", {"--misbehave", "drip", "--in", "UTF8_STRING", "--repeat", "4"}, true},
        {"hands its text over in pieces without end", {"--misbehave", "incr-forever", "--in", "UTF8_STRING"}, true},
        {"dies halfway through its HTML, after its text", {"--misbehave", "die", "--in", "text/html"}, false},
    };
    auto selected = startUnreadableEditorWithSelection();
    auto unselected = TextWindowClient::start(TextWindowClient::Toolkit::Gtk, QStringLiteral("no selection here"), false);
    ASSERT_TRUE(unselected->waitReady());
    for (const Case& c : cases) {
        for (TextWindowClient* window : {selected.get(), unselected.get()}) {
            const bool nothingSelected = window == unselected.get();
            SCOPED_TRACE(std::string(c.name) + (nothingSelected ? ", nothing selected" : ", a word selected"));
            auto owner = startClipboardOwner(QStringList{"--text", "earlier text", "--html", "<b>earlier</b> text"} +
                                             c.misbehaviour);
            ASSERT_TRUE(owner);
            ASSERT_TRUE(eventually([&] { return clipboardOwner() == owner->windowId(); }));
            if (!nothingSelected) {
                // Translate Clipboard's read: given up on within its bound, and said so.
                QObject context;
                std::optional<ClipboardText> read;
                EventLoopGap gap;
                platform.clipboard->readText(&context, [&](ClipboardText text) { read = std::move(text); }, std::nullopt);
                ASSERT_TRUE(eventually([&] { return read.has_value(); }));
                EXPECT_LT(gap.longest(), 1500ms) << "the event loop stood still";
                const bool textHandedOver = !c.ownerKeeps;
                EXPECT_EQ(read->unanswered, !textHandedOver);
                EXPECT_EQ(read->text, textHandedOver ? std::optional<QString>("earlier text") : std::nullopt);
            }
            platform.windows->activate(WindowId{window->windowId()}, 2s);
            ASSERT_TRUE(becomesActive(*window));
            // A window without accessibility gets no copy key at all.
            capture.setCopyWait(nothingSelected ? SelectionCapture::kCopyWait : kLoadedCopyWait);

            EventLoopGap gap;
            const std::optional<QString> captured = captureNow(capture, QStringLiteral("grammar"), test::serverTimeNow());
            EXPECT_LT(gap.longest(), 1500ms) << "the event loop stood still";
            if (!nothingSelected) {
                EXPECT_EQ(captured, QStringLiteral("brave"));
                EXPECT_NE(clipboardOwner(), owner->windowId()) << "the copy took the clipboard";
                continue;
            }
            EXPECT_EQ(captured, std::nullopt);
            if (c.ownerKeeps) {
                EXPECT_EQ(clipboardOwner(), owner->windowId()) << "the clipboard was left to its owner";
            }
        }
    }
}

// A busy application answers for its clipboard after 600 ms, well within the two seconds the README
// promises: Translate Clipboard's read brings its text, and a capture's copy from an editor is not held up
// by it.
TEST_F(CaptureIntegrationTest, AClipboardOwnerThatAnswersAfter600MsIsReadByTranslateClipboardAndLetsTheCopyThrough) {
    auto owner = startClipboardOwner({"--text", "earlier text", "--answer-after", "600"});
    ASSERT_TRUE(owner);
    ASSERT_TRUE(eventually([&] { return clipboardOwner() == owner->windowId(); }));
    QObject context;
    std::optional<ClipboardText> read;
    platform.clipboard->readText(&context, [&](ClipboardText text) { read = std::move(text); }, std::nullopt);
    ASSERT_TRUE(eventually([&] { return read.has_value(); }));
    EXPECT_FALSE(read->unanswered);
    EXPECT_EQ(read->text, QStringLiteral("earlier text"));

    auto editor = startUnreadableEditorWithSelection();
    capture.setCopyWait(SelectionCapture::kCopyWait);
    capture.setNothingSelectedWait(SelectionCapture::kNothingSelectedWait);
    test::LogCapture log;
    EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), test::serverTimeNow()), QStringLiteral("brave"))
        << log.lines().join(QLatin1Char('\n')).toStdString();
}

// A password field is never read, not even its mask, and never typed into: the shortcut says why it
// brings nothing, and a Replace leaves the password as it is. So is any field that draws its text hidden,
// whatever role it reports: GTK 3's with its role set to plain text shows its mask, GTK 4's entry its text.
TEST_F(CaptureIntegrationTest, APasswordFieldIsNeitherCapturedNorWritten) {
    struct Case {
        const char* name;
        TextWindowClient::Toolkit toolkit;
        const char* option;
        const char* logged;
    };
    const Case cases[] = {
        {"GTK 3's password entry", TextWindowClient::Toolkit::Gtk, "--password",
         "The focus is on a password field: nothing is read from it"},
        {"GTK 3's entry with its text hidden, its role plain text", TextWindowClient::Toolkit::Gtk, "--hidden-as-text",
         "The focus is on a password field: nothing is read from it"},
        {"GTK 4's entry with its text hidden", TextWindowClient::Toolkit::Gtk4, "--hidden",
         "The focus is on a field that hides its text: nothing is read from it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto field = TextWindowClient::start(c.toolkit, QStringLiteral("hunter2secret"), true,
                                             {QString::fromLatin1(c.option)});
        ASSERT_TRUE(field->waitReady());
        ASSERT_TRUE(becomesActive(*field));
        ASSERT_EQ(field->request(QStringLiteral("select 0 13")), QStringLiteral("ok"));
        ASSERT_TRUE(eventually([&] {
            const auto focused = inspector.focusedElement(field->processId());
            return focused && (focused->isPassword() || focused->isEditableText());
        }));
        test::RecordingKeyInjector keys{*platform.keys};
        SelectionCapture watched{service, *platform.clipboard, *platform.primarySelection, keys, *platform.windows,
                                 *platform.screens};
        test::LogCapture log;

        EXPECT_EQ(captureNow(watched, QStringLiteral("translation"), test::serverTimeNow()), std::nullopt);
        EXPECT_TRUE(watched.lastCaptureFoundAPasswordField());
        EXPECT_TRUE(keys.sent.empty()) << "no copy key";
        EXPECT_TRUE(log.lines().contains(QString::fromLatin1(c.logged))) << log.lines().join('\n').toStdString();
        platform.clipboard->setText(QStringLiteral("replaced"));
        EXPECT_EQ(pasteNow(watched), PasteOutcome::passwordField);
        EXPECT_TRUE(keys.sent.empty()) << "no paste key";
        EXPECT_EQ(field->request(QStringLiteral("text")), QStringLiteral("text hunter2secret"));
    }
}

// Desktops run clipboard keepers that take an emptied clipboard back with what they kept: their refill is
// never the copy. With nothing selected nothing is captured and the user's clipboard, text and image,
// stays; with a word selected the word comes, not the keeper's text.
TEST_F(CaptureIntegrationTest, AClipboardKeepersRefillIsNeverTheCopy) {
    auto owner = TextWindowClient::start(TextWindowClient::Toolkit::Qt, QStringLiteral("owner"));
    ASSERT_TRUE(owner->waitReady());
    ASSERT_EQ(owner->request(QStringLiteral("own-clipboard")), QStringLiteral("ok"));
    auto keeper = startClipboardOwner({"--keep", "--text", "the keeper's password"});
    ASSERT_TRUE(keeper);
    auto empty = TextWindowClient::start(TextWindowClient::Toolkit::Gtk, QStringLiteral("no selection here"), false);
    ASSERT_TRUE(empty->waitReady());
    ASSERT_TRUE(becomesActive(*empty));
    capture.setCopyWait(SelectionCapture::kCopyWait);
    capture.setNothingSelectedWait(SelectionCapture::kNothingSelectedWait);

    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        EXPECT_EQ(captureNow(capture, QStringLiteral("translation"), test::serverTimeNow()), std::nullopt);
        EXPECT_EQ(empty->request(QStringLiteral("clipboard")), QStringLiteral("clipboard earlier text|7x5"));
    }

    auto selected = startUnreadableEditorWithSelection();
    capture.setCopyWait(kLoadedCopyWait);
    EXPECT_EQ(captureNow(capture, QStringLiteral("grammar"), test::serverTimeNow()), QStringLiteral("brave"));
}

// Remote desktops, virtual machines and Wine never take the primary selection, show no accessibility and
// may show a terminal: they get no copy key, and nothing is captured, with the reason said.
TEST_F(CaptureIntegrationTest, AnApplicationThatNeverTakesThePrimarySelectionAndShowsNoAccessibilityGetsNoCopyKey) {
    auto viewer = startClipboardOwner({"--window", "--copy-after", "600", "--text", "brave"});
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(becomesActive(*viewer));
    test::RecordingKeyInjector keys{*platform.keys};
    SelectionCapture watched{service, *platform.clipboard, *platform.primarySelection, keys, *platform.windows,
                             *platform.screens};
    test::LogCapture log;

    EXPECT_EQ(captureNow(watched, QStringLiteral("grammar"), test::serverTimeNow()), std::nullopt);
    EXPECT_TRUE(keys.sent.empty()) << "no copy key";
    EXPECT_FALSE(platform.primarySelection->isOwnedBy(WindowId{viewer->windowId()}));
    EXPECT_TRUE(watched.lastCaptureFoundNothingSelectedNow()) << "the user is told why";
}

} // namespace
