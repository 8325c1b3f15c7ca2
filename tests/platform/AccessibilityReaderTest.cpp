// The accessibility reader, a process of ours, against real applications: this process, as the
// program's, maps no libatspi and turns GLib's default context on its main thread only, the desktop's
// GTK theme loaded or not; questions are answered while the main thread is busy; a reader that is
// killed or stopped costs the capture under way its accessibility only, never the program its quit;
// the reader never reads the program's own windows, and ends with the program.
#include "capture/AccessibilityQuestions.h"
#include "capture/SelectionCapture.h"
#include "core/SanitizedBuild.h"

#include "CaptureRuns.h"
#include "DesktopClients.h"
#include "LogCapture.h"
#include "TextWindowClient.h"
#include "platform/CapturePlatform.h"

#include "ProcessState.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <dlfcn.h>
#include <glib.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

using namespace vontel;
using namespace vontel::platform;
using test::TextWindowClient;
using test::eventually;
using namespace std::chrono_literals;

namespace {

// Who turned GLib's default context, as the definitions below see it.
struct GlibUse {
    std::atomic<int> iterations = 0;
    std::atomic<int> iterationsOffTheMainThread = 0;
    std::atomic<int> acquiresOffTheMainThread = 0;
    // GDK's X event source asks this whenever the context it is attached to is turned.
    std::atomic<int> gdkEventChecks = 0;
    std::atomic<int> gdkEventChecksOffTheMainThread = 0;

    void reset() {
        iterations = 0;
        iterationsOffTheMainThread = 0;
        acquiresOffTheMainThread = 0;
        gdkEventChecks = 0;
        gdkEventChecksOffTheMainThread = 0;
    }
};
GlibUse glibUse;
// Static initialisation runs on the main thread.
const pthread_t mainThread = pthread_self();

bool onMainThread() { return pthread_equal(pthread_self(), mainThread); }

bool isDefault(GMainContext* context) { return !context || context == g_main_context_default(); }

template <typename Function>
Function* next(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

} // namespace

// Defined here, in the program, they come before GLib's and Xlib's own and see who calls: Qt's event
// loop, GDK's event source, anything that would take the default context.
struct _XDisplay;
extern "C" {
gboolean g_main_context_iteration(GMainContext* context, gboolean mayBlock) {
    static auto* iterate = next<gboolean(GMainContext*, gboolean)>("g_main_context_iteration");
    if (isDefault(context)) {
        ++glibUse.iterations;
        if (!onMainThread())
            ++glibUse.iterationsOffTheMainThread;
    }
    return iterate(context, mayBlock);
}

gboolean g_main_context_acquire(GMainContext* context) {
    static auto* acquire = next<gboolean(GMainContext*)>("g_main_context_acquire");
    if (isDefault(context) && !onMainThread())
        ++glibUse.acquiresOffTheMainThread;
    return acquire(context);
}

int XPending(_XDisplay* display) {
    static auto* pending = next<int(_XDisplay*)>("XPending");
    ++glibUse.gdkEventChecks;
    if (!onMainThread())
        ++glibUse.gdkEventChecksOffTheMainThread;
    return pending(display);
}
}

namespace {

const QString kSentence = QStringLiteral("Hello brave new world");
const QString kWord = QStringLiteral("brave");

bool themeLoaded() { return qEnvironmentVariable("XDG_CURRENT_DESKTOP") == QLatin1String("XFCE"); }

// The program's capture objects, as its launch makes them: ended as quitting ends them.
struct Program {
    CapturePlatform platform = CapturePlatform::create(QStringLiteral(VONTEL_TEST_ACCESSIBILITY_READER));
    AccessibilityReaderClient service{*platform.accessibility, *platform.windows, *platform.screens};
    SelectionCapture capture{service, *platform.clipboard, *platform.primarySelection, *platform.keys,
                             *platform.windows, *platform.screens};

    Program() {
        capture.setCopyWait(5s);
        capture.setNothingSelectedWait(5s);
    }
    std::optional<qint64> reader() const { return platform.accessibility->processId(); }
    // The selected text as the focus's read finds it, once the application has caught up.
    bool readsTheWord() {
        return eventually([&] {
            return test::readNow(service, AccessibilityReaderClient::Reading::focus) && service.getSelectedText() == kWord;
        });
    }
};

class AccessibilityReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(test::switchAccessibilityOn(program->service));
    }

    bool becomesActive(quint64 window) {
        return eventually([&] { return program->platform.windows->activeWindow() == WindowId{window}; });
    }
    std::unique_ptr<TextWindowClient> startWithSelection(TextWindowClient::Toolkit toolkit) {
        auto client = TextWindowClient::start(toolkit, kSentence);
        EXPECT_TRUE(client->waitReady());
        EXPECT_TRUE(becomesActive(client->windowId()));
        EXPECT_EQ(client->request(QStringLiteral("select 6 11")), QStringLiteral("ok"));
        return client;
    }

    std::unique_ptr<Program> program = std::make_unique<Program>();
};

TEST_F(AccessibilityReaderTest, TheProgramsProcessMapsNoLibatspiAndTurnsGlibsDefaultContextOnItsMainThreadOnly) {
    glibUse.reset();
    // The program's own window asks the desktop's theme for its palette, fonts and icons.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLineEdit(kSentence));
    window.show();
    EXPECT_TRUE(eventually([&] { return window.isVisible(); }));
    for (const auto toolkit : {TextWindowClient::Toolkit::Gtk, TextWindowClient::Toolkit::Qt}) {
        SCOPED_TRACE(toolkit == TextWindowClient::Toolkit::Gtk ? "GTK" : "Qt");
        auto client = startWithSelection(toolkit);
        ASSERT_TRUE(program->readsTheWord());
        EXPECT_EQ(test::captureNow(program->capture, QStringLiteral("grammar")), kWord);
        program->capture.selectionAnchorRect();
    }
    EXPECT_EQ(test::readTrustNow(program->service), true);

    const qint64 self = QCoreApplication::applicationPid();
    EXPECT_TRUE(QAbstractEventDispatcher::instance()->inherits("QEventDispatcherGlib"));
    EXPECT_GT(glibUse.iterations, 0);
    EXPECT_EQ(glibUse.iterationsOffTheMainThread, 0);
    EXPECT_EQ(glibUse.acquiresOffTheMainThread, 0);
    EXPECT_EQ(glibUse.gdkEventChecksOffTheMainThread, 0);
    if (themeLoaded()) {
        EXPECT_TRUE(test::processMaps(self, "libqgtk3")) << "the desktop's GTK theme is not loaded";
        EXPECT_GT(glibUse.gdkEventChecks, 0) << "GDK's events were never looked at";
    }
    // GTK brings libatspi along for its own accessibility; nothing of ours does.
    if (test::processMaps(self, "libatspi")) {
        EXPECT_TRUE(test::processMaps(self, "libatk-bridge")) << "libatspi is mapped, and not as GTK's";
    }
    if (!themeLoaded()) {
        EXPECT_FALSE(test::processMaps(self, "libatspi"));
    }
    ASSERT_TRUE(program->reader().has_value());
    EXPECT_TRUE(test::processMaps(*program->reader(), "libatspi"));
}

TEST_F(AccessibilityReaderTest, AQuestionIsAnsweredWhileTheMainThreadIsBusy) {
    auto client = startWithSelection(TextWindowClient::Toolkit::Gtk);
    ASSERT_TRUE(program->readsTheWord());
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        QObject context;
        bool ready = false;
        program->service.beginCapture();
        program->service.read(AccessibilityReaderClient::Reading::focus, &context, [&ready] { ready = true; });
        // Busy, turning no event loop, for far longer than the question takes (a few milliseconds).
        std::this_thread::sleep_for(200ms);
        // Already answered: the first turns of the loop, waiting for nothing, hand the answer over.
        for (int turn = 0; turn < 3 && !ready; ++turn)
            QCoreApplication::processEvents();
        EXPECT_TRUE(ready) << "the answer came only once the main thread was free";
        ASSERT_TRUE(test::turnUntil([&ready] { return ready; }, 10s));
        const auto took = program->platform.accessibility->lastAnswerTook();
        ASSERT_TRUE(took.has_value());
        EXPECT_LT(*took, 200ms) << "the reader answered only once the main thread was free";
        EXPECT_EQ(program->service.getSelectedText(), kWord);
    }
}

// The anchor's read compares the ends of the captured text beside a caret: a capture of a whole book,
// past the largest message between the two processes, is anchored as any other, and the reader lives on.
TEST_F(AccessibilityReaderTest, AWholeBookCapturedIsAnchoredAsAnyText) {
    auto client = startWithSelection(TextWindowClient::Toolkit::Gtk);
    ASSERT_TRUE(program->readsTheWord());
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog");
    ASSERT_EQ(client->request(QStringLiteral("set ") + line), QStringLiteral("ok"));
    ASSERT_EQ(client->request(QStringLiteral("select %1 %1").arg(line.size())), QStringLiteral("ok"));
    const qint64 reader = *program->reader();
    const QString book = QString(33 * 1024 * 1024, QLatin1Char('x')) + QLatin1Char(' ') + line;

    test::LogCapture log;
    AccessibilityReaderClient& service = program->service;
    ASSERT_TRUE(eventually([&] {
        service.beginCapture();
        service.setCapturedText(book);
        QObject context;
        bool ready = false;
        service.read(AccessibilityReaderClient::Reading::anchor, &context, [&ready] { ready = true; });
        return test::turnUntil([&ready] { return ready; }, 10s) && service.getCaretBounds().has_value();
    })) << log.lines().join(QLatin1Char('\n')).toStdString();
    service.endCapture();
    EXPECT_EQ(program->reader(), reader);
}

TEST_F(AccessibilityReaderTest, QuittingDuringAReadOfAHungApplicationDoesNotWaitForIt) {
    auto client = startWithSelection(TextWindowClient::Toolkit::Gtk);
    ASSERT_TRUE(program->readsTheWord());
    const qint64 reader = *program->reader();
    const pid_t hung = pid_t(client->processId());
    ASSERT_EQ(::kill(hung, SIGSTOP), 0);
    bool delivered = false;
    program->capture.captureSelectedText(QStringLiteral("grammar"), [&](std::optional<QString>) { delivered = true; });
    // The read is out, waiting for the application's answers (a time-out per question).
    eventually([] { return false; }, 100ms);
    ASSERT_FALSE(delivered);

    QElapsedTimer quitting;
    quitting.start();
    program.reset();
    EXPECT_LT(quitting.elapsed(), 1000);
    EXPECT_TRUE(eventually([&] { return test::processEnded(reader); }, 1s)) << "the reader outlived the program";
    ::kill(hung, SIGCONT);
    eventually([] { return false; }, 200ms);
    EXPECT_FALSE(delivered);
}

TEST_F(AccessibilityReaderTest, AnApplicationKilledMidQuestionLeavesTheReaderWorking) {
    const qint64 reader = *program->reader();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto client = startWithSelection(TextWindowClient::Toolkit::Gtk);
        ASSERT_TRUE(program->readsTheWord());
        ASSERT_EQ(client->request(QStringLiteral("freeze 10")), QStringLiteral("ok"));
        QObject context;
        bool ready = false;
        program->service.beginCapture();
        program->service.read(AccessibilityReaderClient::Reading::focus, &context, [&ready] { ready = true; });
        eventually([] { return false; }, 200ms);
        ASSERT_EQ(::kill(pid_t(client->processId()), SIGKILL), 0);
        ASSERT_TRUE(test::turnUntil([&ready] { return ready; }, 20s));
        EXPECT_EQ(program->service.getSelectedText(), std::nullopt);
        client.reset();

        auto live = startWithSelection(TextWindowClient::Toolkit::Qt);
        EXPECT_TRUE(program->readsTheWord());
        EXPECT_EQ(program->reader(), reader) << "the reader was replaced";
    }
}

// The reader crashes (libatspi failing on one application): the log says so with its signal. Nothing
// then shows the window safe for a copy key: its primary selection is taken, once it answers again.
TEST_F(AccessibilityReaderTest, AReaderThatCrashesMidReadLeavesTheCaptureToThePrimarySelectionAndTheNextReadsThroughANewOne) {
    auto client = startWithSelection(TextWindowClient::Toolkit::Gtk);
    ASSERT_TRUE(program->readsTheWord());
    const qint64 reader = *program->reader();
    // The application answers nothing for a while, accessibility or selection requests: the read waits on it.
    ASSERT_EQ(client->request(QStringLiteral("freeze 1")), QStringLiteral("ok"));
    std::optional<QString> captured;
    bool delivered = false;
    {
        test::LogCapture log;
        program->capture.captureSelectedText(QStringLiteral("grammar"), [&](std::optional<QString> text) {
            captured = text;
            delivered = true;
        });
        eventually([] { return false; }, 300ms);
        ASSERT_FALSE(delivered);
        ASSERT_EQ(::kill(pid_t(reader), SIGSEGV), 0);
        ASSERT_TRUE(test::turnUntil([&delivered] { return delivered; }, 20s));
        EXPECT_EQ(captured, kWord) << log.lines().join(QLatin1Char('\n')).toStdString();
#ifdef VONTEL_SANITIZED_BUILD
        // The sanitizer's own handler reports the fault and exits with its status instead.
        const QString crashed = QStringLiteral("Accessibility reader %1 ended with exit status 1").arg(reader);
#else
        const QString crashed = QStringLiteral("Accessibility reader %1 ended by signal 11 (Segmentation fault)").arg(reader);
#endif
        EXPECT_TRUE(test::turnUntil([&] { return log.lines().contains(crashed); }, 5s))
            << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(log.lines().contains(QStringLiteral("Accessibility reader %1 ended: it is replaced").arg(reader)))
            << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(log.lines().contains(QStringLiteral("Accessibility reader gave no answer: nothing read")))
            << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(log.lines().contains(QStringLiteral("Falling back to clipboard...")));
        program->capture.selectionAnchorRect();
    }

    test::LogCapture log;
    EXPECT_EQ(test::captureNow(program->capture, QStringLiteral("grammar")), kWord);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("AX selected text: brave")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(program->reader().has_value());
    EXPECT_NE(*program->reader(), reader);
}

TEST_F(AccessibilityReaderTest, AStoppedReaderIsGivenUpOnWithinItsBoundAndTheProgramQuitsAtOnce) {
    auto client = startWithSelection(TextWindowClient::Toolkit::Gtk);
    ASSERT_TRUE(program->readsTheWord());
    const qint64 stopped = *program->reader();
    ASSERT_EQ(::kill(pid_t(stopped), SIGSTOP), 0);
    {
        test::LogCapture log;
        QElapsedTimer took;
        took.start();
        EXPECT_EQ(test::captureNow(program->capture, QStringLiteral("grammar")), kWord);
        // The read's bound (6 s), then the copy.
        EXPECT_LT(took.elapsed(), 9000);
        EXPECT_TRUE(log.lines().contains(QStringLiteral("Accessibility reader %1 gave no answer in time: it is replaced").arg(stopped)))
            << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(log.lines().contains(QStringLiteral("Falling back to clipboard...")));
        program->capture.selectionAnchorRect();
    }
    EXPECT_TRUE(eventually([&] { return test::processEnded(stopped); }, 1s));

    // Stopped again in the middle of a capture: quitting kills it and waits for nothing.
    ASSERT_TRUE(eventually([&] { return program->reader().has_value(); }));
    const qint64 again = *program->reader();
    ASSERT_EQ(::kill(pid_t(again), SIGSTOP), 0);
    program->capture.captureSelectedText(QStringLiteral("grammar"), [](std::optional<QString>) {});
    eventually([] { return false; }, 100ms);
    QElapsedTimer quitting;
    quitting.start();
    program.reset();
    EXPECT_LT(quitting.elapsed(), 1000);
    EXPECT_TRUE(eventually([&] { return test::processEnded(again); }, 1s));
}

// This process's own window, focused with text selected in it: the reader never reads it.
TEST_F(AccessibilityReaderTest, TheProgramsOwnWindowIsNeverRead) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(kSentence);
    layout->addWidget(edit);
    window.show();
    window.activateWindow();
    edit->setFocus();
    ASSERT_TRUE(becomesActive(window.winId()));
    edit->setSelection(6, 5);
    ASSERT_EQ(edit->selectedText(), kWord);
    for (int read = 0; read < 5; ++read) {
        SCOPED_TRACE(read);
        ASSERT_TRUE(test::readNow(program->service, AccessibilityReaderClient::Reading::focus));
        EXPECT_FALSE(program->service.hasFocusedElement());
        EXPECT_EQ(program->service.getSelectedText(), std::nullopt);
        eventually([] { return false; }, 100ms);
    }
}

// How the program run by the test below dies: at once, while its reader asks the bus, or with its
// reader stopped, which then hears nothing of it.
constexpr char kChildSwitch[] = "VONTEL_TEST_READER_PROGRAM_DIES";

// An accessibility bus launcher that tells its address late, on a session bus of our own.
class SlowBus {
public:
    ~SlowBus() {
        for (QProcess* process : {&m_launcher, &m_bus}) {
            process->kill();
            process->waitForFinished(2000);
        }
    }

    bool start() {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return false;
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                     QStringLiteral("--print-address=1")});
        if (!m_bus.waitForReadyRead(5000))
            return false;
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        m_launcher.setProcessEnvironment(env);
        m_launcher.start(QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral(VONTEL_TEST_SLOW_ACCESSIBILITY_BUS), QStringLiteral("5000")});
        return m_launcher.waitForReadyRead(5000) && m_launcher.readLine().startsWith("ready");
    }

    QString address() const { return m_address; }

private:
    QProcess m_bus;
    QProcess m_launcher;
    QString m_address;
};

// Run by the test below in a process of its own, as a program that is killed: says which reader it
// started, then dies without a word to it.
TEST(AccessibilityReaderEnds, AProgramKilled) {
    const QByteArray how = qgetenv(kChildSwitch);
    if (how.isEmpty())
        GTEST_SKIP() << "run by TheReaderEndsWithTheProgramHoweverItEnds";
    AccessibilityReaderProcess reader(QStringLiteral(VONTEL_TEST_ACCESSIBILITY_READER));
    bool answered = false;
    reader.ask(accessibilitywire::question(TrustQuestion{}), 10s, [&](std::optional<QByteArray>) { answered = true; });
    ASSERT_TRUE(test::turnUntil([&] { return reader.processId().has_value(); }, 10s));
    const qint64 pid = *reader.processId();
    std::printf("reader %lld\n", static_cast<long long>(pid));
    std::fflush(stdout);
    if (how == "asking") {
        QThread::msleep(50);
    } else if (how == "stopped") {
        ASSERT_TRUE(test::turnUntil([&] { return answered; }, 10s));
        ::kill(pid_t(pid), SIGSTOP);
    }
    ::kill(::getpid(), SIGKILL);
}

TEST(AccessibilityReaderEnds, TheReaderEndsWithTheProgramHoweverItEnds) {
    if (!qEnvironmentVariableIsEmpty(kChildSwitch))
        GTEST_SKIP();
    SlowBus bus;
    ASSERT_TRUE(bus.start()) << "no private session bus";
    for (const char* how : {"now", "now", "now", "asking", "stopped"}) {
        SCOPED_TRACE(how);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        env.insert(QString::fromLatin1(kChildSwitch), QString::fromLatin1(how));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=AccessibilityReaderEnds.AProgramKilled")});
        qint64 reader = 0;
        while (reader == 0 && child.waitForReadyRead(10000)) {
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                if (line.startsWith("reader "))
                    reader = line.mid(7).toLongLong();
            }
        }
        ASSERT_GT(reader, 0);
        ASSERT_TRUE(child.waitForFinished(10000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        EXPECT_TRUE(eventually([&] { return test::processEnded(reader); }, 1s)) << "the reader outlived its program";
        if (!test::processEnded(reader))
            ::kill(pid_t(reader), SIGKILL);
    }
}

} // namespace
