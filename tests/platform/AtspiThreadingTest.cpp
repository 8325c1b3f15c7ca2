// libatspi against real applications, for where and when it runs: every connection it opens handled on
// its own thread and never on the main thread, questions answered while the main thread is busy, and
// neither a hung nor a killed application holding up or ending the program.
#include "capture/SelectionCapture.h"

#include "CaptureRuns.h"
#include "DesktopClients.h"
#include "LogCapture.h"
#include "TextWindowClient.h"
#include "platform/CapturePlatform.h"
#include "platform/atspi/AtspiThread.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <dbus/dbus.h>
#include <dlfcn.h>
#include <glib.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace vontel;
using namespace vontel::platform;
using test::TextWindowClient;
using test::eventually;
using namespace std::chrono_literals;

namespace {

// Where libatspi handled its connections, as the definitions below see it.
struct Handling {
    std::atomic<int> calls = 0;
    std::atomic<int> onMainThread = 0;
    std::atomic<int> offTheLibrarysThread = 0;
    std::mutex mutex;
    std::set<const DBusConnection*> connections;

    void reset() {
        calls = 0;
        onMainThread = 0;
        offTheLibrarysThread = 0;
        std::lock_guard lock(mutex);
        connections.clear();
    }
    std::size_t connectionCount() {
        std::lock_guard lock(mutex);
        return connections.size();
    }
};
Handling handling;
// Static initialisation runs on the main thread.
const pthread_t mainThread = pthread_self();

bool calledFromLibatspi(const void* caller) {
    Dl_info info;
    return dladdr(caller, &info) != 0 && info.dli_fname && std::strstr(info.dli_fname, "libatspi");
}

void record(const void* caller, const DBusConnection* connection) {
    if (!calledFromLibatspi(caller))
        return;
    ++handling.calls;
    if (pthread_equal(pthread_self(), mainThread))
        ++handling.onMainThread;
    if (!AtspiThread::instance().isCurrent())
        ++handling.offTheLibrarysThread;
    if (connection) {
        std::lock_guard lock(handling.mutex);
        handling.connections.insert(connection);
    }
}

template <typename Function>
Function* inLibdbus(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

} // namespace

// GLib hands every connection libatspi opens to libdbus through these three, from libatspi's own copy of
// dbus-glib: defined here, in the program, they come before libdbus's and see who calls.
extern "C" {
dbus_bool_t dbus_watch_handle(DBusWatch* watch, unsigned int flags) {
    static auto* next = inLibdbus<dbus_bool_t(DBusWatch*, unsigned int)>("dbus_watch_handle");
    record(__builtin_return_address(0), nullptr);
    return next(watch, flags);
}

dbus_bool_t dbus_timeout_handle(DBusTimeout* timeout) {
    static auto* next = inLibdbus<dbus_bool_t(DBusTimeout*)>("dbus_timeout_handle");
    record(__builtin_return_address(0), nullptr);
    return next(timeout);
}

DBusDispatchStatus dbus_connection_dispatch(DBusConnection* connection) {
    static auto* next = inLibdbus<DBusDispatchStatus(DBusConnection*)>("dbus_connection_dispatch");
    record(__builtin_return_address(0), connection);
    return next(connection);
}
}

namespace {

const QString kSentence = QStringLiteral("Hello brave new world");
const QString kWord = QStringLiteral("brave");

class AtspiThreadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(platform.accessibility->enableToolkitAccessibility());
        ASSERT_TRUE(platform.accessibility->isTrusted());
        capture.setCopyWait(5s);
        capture.setNothingSelectedWait(5s);
    }

    bool becomesActive(quint64 window) {
        return eventually([&] { return platform.windows->activeWindow() == WindowId{window}; });
    }
    std::unique_ptr<TextWindowClient> startWithSelection(TextWindowClient::Toolkit toolkit) {
        auto client = TextWindowClient::start(toolkit, kSentence);
        EXPECT_TRUE(client->waitReady());
        EXPECT_TRUE(becomesActive(client->windowId()));
        EXPECT_EQ(client->request(QStringLiteral("select 6 11")), QStringLiteral("ok"));
        return client;
    }
    // The selected text as the focus's read finds it, once the application has caught up.
    bool readsTheWord() {
        return eventually([&] {
            return test::readNow(service, AccessibilityService::Reading::focus) && service.getSelectedText() == kWord;
        });
    }

    CapturePlatform platform = CapturePlatform::create();
    AccessibilityService service{*platform.accessibility, *platform.windows, *platform.screens};
    SelectionCapture capture{service, *platform.clipboard, *platform.primarySelection, *platform.keys,
                             *platform.windows, *platform.screens};
};

TEST_F(AtspiThreadingTest, EveryConnectionOfTheLibraryIsHandledOnItsThreadOnly) {
    handling.reset();
    // As a main loop that turned GLib's default context would, all along: it must find nothing to do.
    QTimer tryGlib;
    int dispatchedOnMain = 0;
    QObject::connect(&tryGlib, &QTimer::timeout, [&] { dispatchedOnMain += g_main_context_iteration(nullptr, FALSE); });
    tryGlib.start(2);

    // Each application starts while the library runs and is first met in the middle of the run.
    for (const auto toolkit : {TextWindowClient::Toolkit::Gtk, TextWindowClient::Toolkit::Qt}) {
        SCOPED_TRACE(toolkit == TextWindowClient::Toolkit::Gtk ? "GTK" : "Qt");
        auto client = startWithSelection(toolkit);
        ASSERT_TRUE(readsTheWord());
        EXPECT_EQ(test::captureNow(capture, QStringLiteral("grammar")), kWord);
        capture.selectionAnchorRect();
    }
    {
        SCOPED_TRACE("Chromium");
        auto browser = test::ChromiumClient::start(kSentence, true);
        ASSERT_TRUE(browser->waitReady(*platform.windows));
        ASSERT_TRUE(browser->selectOnFirstLine(6, 11));
        ASSERT_TRUE(readsTheWord());
        EXPECT_EQ(test::captureNow(capture, QStringLiteral("grammar")), kWord);
        capture.selectionAnchorRect();
    }

    EXPECT_GT(handling.calls, 0);
    EXPECT_EQ(handling.onMainThread, 0);
    EXPECT_EQ(handling.offTheLibrarysThread, 0);
    EXPECT_EQ(dispatchedOnMain, 0);
    // The accessibility bus, and a connection of their own that GTK or Chromium offers (the library takes
    // an application's own only when the application tells its address in time, which a loaded machine
    // does not always see).
    EXPECT_GE(handling.connectionCount(), 2u);
}

TEST_F(AtspiThreadingTest, AQuestionIsAnsweredWhileTheMainThreadIsBusy) {
    auto client = startWithSelection(TextWindowClient::Toolkit::Gtk);
    ASSERT_TRUE(readsTheWord());
    const qint64 processId = client->processId();
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        auto answered = std::make_shared<std::atomic<bool>>(false);
        platform.accessibility->post([answered, processId, accessibility = platform.accessibility.get()] {
            const auto element = accessibility->focusedElement(processId);
            *answered = element && element->selectedText() == kWord;
        });
        // Busy, turning no event loop, for far longer than the question takes (a few milliseconds).
        std::this_thread::sleep_for(200ms);
        EXPECT_TRUE(*answered) << "the answer came before the main thread was free";
        eventually([&] { return answered->load(); });
    }
}

TEST_F(AtspiThreadingTest, QuittingDuringAReadOfAHungApplicationDoesNotWaitForIt) {
    auto client = startWithSelection(TextWindowClient::Toolkit::Gtk);
    ASSERT_TRUE(readsTheWord());
    struct Program {
        CapturePlatform platform = CapturePlatform::create();
        AccessibilityService service{*platform.accessibility, *platform.windows, *platform.screens};
        SelectionCapture capture{service, *platform.clipboard, *platform.primarySelection, *platform.keys,
                                 *platform.windows, *platform.screens};
    };
    auto program = std::make_unique<Program>();
    const pid_t hung = pid_t(client->processId());
    ASSERT_EQ(::kill(hung, SIGSTOP), 0);
#if defined(__SANITIZE_ADDRESS__)
    // libatspi leaks the little it set up for each call that timed out.
    AtspiThread::instance().call([] { __lsan_disable(); });
#endif
    bool delivered = false;
    program->capture.captureSelectedText(QStringLiteral("grammar"), [&](std::optional<QString>) { delivered = true; });
    auto readOver = std::make_shared<std::atomic<bool>>(false);
    AtspiThread::instance().post([readOver] { *readOver = true; });
    // The read is out, waiting for the application's answers (a time-out per question).
    eventually([] { return false; }, 100ms);
    ASSERT_FALSE(delivered);

    QElapsedTimer quitting;
    quitting.start();
    program.reset();
    EXPECT_LT(quitting.elapsed(), 1000);
    EXPECT_FALSE(*readOver) << "quitting waited for the read";

    ::kill(hung, SIGCONT);
    // The read ends by itself, touching nothing of what has gone.
    auto done = std::make_shared<std::atomic<bool>>(false);
    AtspiThread::instance().post([done] { *done = true; });
    EXPECT_TRUE(eventually([&] { return done->load(); }, 20s));
#if defined(__SANITIZE_ADDRESS__)
    AtspiThread::instance().call([] { __lsan_enable(); });
#endif
    EXPECT_FALSE(delivered);
}

TEST_F(AtspiThreadingTest, AnApplicationKilledMidQuestionLeavesTheReaderWorking) {
#if defined(__SANITIZE_ADDRESS__)
    AtspiThread::instance().call([] { __lsan_disable(); });
#endif
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto client = startWithSelection(TextWindowClient::Toolkit::Gtk);
        ASSERT_TRUE(readsTheWord());
        const qint64 processId = client->processId();
        ASSERT_EQ(client->request(QStringLiteral("freeze 10")), QStringLiteral("ok"));
        struct Answer {
            std::atomic<bool> done = false;
            std::optional<QString> text;
        };
        auto answer = std::make_shared<Answer>();
        platform.accessibility->post([answer, processId, accessibility = platform.accessibility.get()] {
            for (int i = 0; i < 4 && !answer->text; ++i) {
                const auto element = accessibility->focusedElement(processId);
                answer->text = element ? element->selectedText() : std::nullopt;
            }
            answer->done = true;
        });
        eventually([] { return false; }, 200ms);
        ASSERT_EQ(::kill(pid_t(processId), SIGKILL), 0);
        ASSERT_TRUE(eventually([&] { return answer->done.load(); }, 20s));
        EXPECT_EQ(answer->text, std::nullopt);
        client.reset();

        auto live = startWithSelection(TextWindowClient::Toolkit::Qt);
        EXPECT_TRUE(readsTheWord());
    }
#if defined(__SANITIZE_ADDRESS__)
    AtspiThread::instance().call([] { __lsan_enable(); });
#endif
}

} // namespace
