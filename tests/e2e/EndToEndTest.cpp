// The whole program on a real desktop: the built vontel binary in a home of its own, a custom
// provider answered by a loopback server, a GTK window holding the selection, keys typed through
// XTest, and the panel read through the accessibility bus and the log.
#include "DesktopClients.h"
#include "LoopbackHttpServer.h"
#include "LoopbackProvider.h"
#include "PacedChatStream.h"
#include "QStringPrinter.h"
#include "TextWindowClient.h"
#include "VontelProcess.h"
#include "XTestKeyboard.h"

#include "ProcessState.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vontel::test {
namespace {

using namespace std::chrono_literals;

constexpr xcb_keysym_t kKeyT = 't';
constexpr xcb_keysym_t kKeyG = 'g';
constexpr xcb_keysym_t kKey1 = '1';
constexpr xcb_keysym_t kEscape = 0xff1b;
constexpr xcb_keysym_t kTab = 0xff09;
constexpr xcb_keysym_t kReturn = 0xff0d;

const QString kApiKey = QStringLiteral("sk-e2e-7d1f0c9a44b2e8a1");
const QString kModel = QStringLiteral("e2e-model");
const QString kSourceText = QStringLiteral("The quick brown fox jumps over the lazy dog.");
const QStringList kTranslationPieces = {QStringLiteral("Le renard "), QStringLiteral("brun et rapide "),
                                         QStringLiteral("saute par-dessus "), QStringLiteral("le chien paresseux.")};
const QString kTranslation = kTranslationPieces.join(QString());
const QString kGrammarText = QStringLiteral("She go to school every day.");
const QString kClipboardText = QStringLiteral("Good morning, everyone.");

QJsonObject bodyOf(const RecordedRequest& request) { return QJsonDocument::fromJson(request.body).object(); }

QString allMessages(const QJsonObject& body) {
    QString text;
    for (const QJsonValue& message : body.value(QStringLiteral("messages")).toArray())
        text += message.toObject().value(QStringLiteral("content")).toString() + QLatin1Char('\n');
    return text;
}

// One program, one GTK window and one server for the whole suite: the scenarios follow each other
// as a user's would, and the program must stay up through all of them.
class EndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s = new Shared;
        s->keyboard = std::make_unique<XTestKeyboard>();
        ASSERT_TRUE(s->keyboard->isValid());
        ASSERT_TRUE(s->home.isValid());

        ASSERT_TRUE(useLoopbackProvider(s->home.path(), s->server, kModel, kApiKey));

        s->window = TextWindowClient::start(TextWindowClient::Toolkit::Gtk, kSourceText);
        ASSERT_TRUE(s->window->waitReady());

        s->vontel = std::make_unique<VontelProcess>(s->home.path());
        s->vontel->start();
        ASSERT_TRUE(s->vontel->waitReady()) << s->vontel->logText().toStdString();
    }

    static void TearDownTestSuite() {
        forgetLoopbackProvider();
        delete s;
        s = nullptr;
    }

    void SetUp() override {
        if (!s || !s->vontel || !s->vontel->isRunning())
            GTEST_SKIP() << "the program is not running";
    }

    // The program's top-level windows that are on screen.
    static QList<AccessibleNode> shownWindows(const QList<AccessibleNode>& tree) {
        QList<AccessibleNode> windows;
        for (const AccessibleNode& node : tree) {
            if (node.depth == 1 && node.showing && !node.extents.isEmpty())
                windows.append(node);
        }
        return windows;
    }

    static bool panelShown() { return !shownWindows(s->vontel->accessibleTree()).isEmpty(); }

    // Puts text in the GTK window, brings the window to the front again and selects the text.
    static void selectInWindow(const QString& text) {
        if (panelShown())
            dismissPanel();
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                                                QString::number(s->window->windowId())}),
                  0);
        ASSERT_EQ(s->window->request(QStringLiteral("set ") + text), QStringLiteral("ok"));
        ASSERT_EQ(s->window->request(QStringLiteral("select 0 %1").arg(text.size())), QStringLiteral("ok"));
    }

    // A Replace that did not paste: the window's text as it was, the translation left on the clipboard.
    static void expectNotReplaced(const QString& before) {
        EXPECT_EQ(s->window->request(QStringLiteral("text")), before);
        EXPECT_TRUE(eventually([] { return QGuiApplication::clipboard()->text() == kTranslation; }, 5s))
            << "the translation stays on the clipboard";
        EXPECT_TRUE(s->vontel->isRunning());
        if (panelShown())
            dismissPanel();
    }

    static void dismissPanel() {
        s->keyboard->tapKeysym({}, kEscape);
        ASSERT_TRUE(eventually([] { return !panelShown(); }, 10s)) << describeTree(s->vontel->accessibleTree()).toStdString();
    }

    struct Shared {
        QTemporaryDir home;
        LoopbackHttpServer server;
        std::unique_ptr<XTestKeyboard> keyboard;
        std::unique_ptr<TextWindowClient> window;
        std::unique_ptr<VontelProcess> vontel;
    };
    static Shared* s;
};

EndToEnd::Shared* EndToEnd::s = nullptr;

TEST_F(EndToEnd, TranslateShortcutOpensThePanelBesideTheSelectionAndStreamsTheTranslation) {
    // The reply stays open after its pieces: the panel must show them while the stream still runs.
    s->server.enqueue(pacedChatStream(kTranslationPieces, 300ms, 256, false));
    const qsizetype before = s->server.requests().size();
    selectInWindow(kSourceText);
    s->keyboard->tapKeysym({XTestKeyboard::kControlL, XTestKeyboard::kAltL}, kKeyT);

    ASSERT_TRUE(eventually([] { return panelShown(); }, 15s)) << s->vontel->logText().toStdString();
    const QList<AccessibleNode> windows = shownWindows(s->vontel->accessibleTree());
    ASSERT_FALSE(windows.isEmpty());
    const QRect panel = windows.front().extents;
    const QRect field = s->window->fieldFrame();
    // Beside the selection: overlapping it horizontally, just above or below it.
    EXPECT_TRUE(panel.right() >= field.left() && panel.left() <= field.right())
        << "panel " << panel.x() << "," << panel.y() << " field " << field.x() << "," << field.y();
    const int gap = std::min(std::abs(panel.top() - field.bottom()), std::abs(field.top() - panel.bottom()));
    EXPECT_LE(gap, 40) << "panel " << panel.x() << "," << panel.y() << " " << panel.width() << "x" << panel.height()
                       << " field " << field.x() << "," << field.y() << " " << field.width() << "x" << field.height();

    ASSERT_TRUE(s->server.waitForRequests(int(before) + 1, 15s));
    const RecordedRequest request = s->server.requests().at(before);
    EXPECT_EQ(request.target, QByteArray("/v1/chat/completions"));
    EXPECT_EQ(request.header("authorization"), "Bearer " + kApiKey.toUtf8());
    const QJsonObject body = bodyOf(request);
    EXPECT_TRUE(body.value(QStringLiteral("stream")).toBool());
    EXPECT_EQ(body.value(QStringLiteral("model")).toString(), kModel);
    EXPECT_TRUE(allMessages(body).contains(kSourceText));

    // The pieces show while the stream is still open: no replace yet, which a finished one offers.
    const bool shownWhileStreaming = eventually(
        [] {
            for (const AccessibleNode& node : s->vontel->accessibleTree()) {
                const QString shown = node.text.isEmpty() ? node.name : node.text;
                if (node.showing && shown.contains(kTranslation))
                    return true;
            }
            return false;
        },
        20s);
    ASSERT_TRUE(shownWhileStreaming) << describeTree(s->vontel->accessibleTree()).toStdString();
    for (const AccessibleNode& node : s->vontel->accessibleTree())
        EXPECT_FALSE(node.showing && node.name == QStringLiteral("Replace")) << "finished before the stream ended";

    // The server ends the stream: the translation finishes.
    s->server.closeAllConnections();
    ASSERT_TRUE(eventually(
        [] {
            for (const AccessibleNode& node : s->vontel->accessibleTree()) {
                if (node.showing && node.name == QStringLiteral("Replace"))
                    return true;
            }
            return false;
        },
        15s))
        << describeTree(s->vontel->accessibleTree()).toStdString();

    // Replace puts the translation into the GTK window in place of the selection.
    ASSERT_TRUE(s->vontel->pressAccessible(QStringLiteral("Replace")))
        << describeTree(s->vontel->accessibleTree()).toStdString();
    EXPECT_TRUE(eventually([] { return s->window->request(QStringLiteral("text")) == QStringLiteral("text ") + kTranslation; },
                           10s))
        << s->window->request(QStringLiteral("text")).toStdString();
    EXPECT_TRUE(eventually([] { return !panelShown(); }, 10s));
    EXPECT_TRUE(s->vontel->isRunning());
}

// The window the selection was in closes while the panel is open: Replace types nothing, not even
// into the window that comes to the front in its place.
TEST_F(EndToEnd, ReplaceAfterTheWindowOfTheSelectionClosedTypesNowhere) {
    s->server.enqueue(pacedChatStream(kTranslationPieces, 0ms));
    if (panelShown())
        dismissPanel();
    auto closing = TextWindowClient::start(TextWindowClient::Toolkit::Gtk, kSourceText);
    ASSERT_TRUE(closing->waitReady());
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                                            QString::number(closing->windowId())}),
              0);
    ASSERT_EQ(closing->request(QStringLiteral("select 0 %1").arg(kSourceText.size())), QStringLiteral("ok"));
    s->keyboard->tapKeysym({XTestKeyboard::kControlL, XTestKeyboard::kAltL}, kKeyT);
    const auto replaceShown = [] {
        for (const AccessibleNode& node : s->vontel->accessibleTree()) {
            if (node.showing && node.name == QStringLiteral("Replace"))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(eventually(replaceShown, 20s)) << describeTree(s->vontel->accessibleTree()).toStdString();

    closing.reset();
    // The window left on the desktop is the one in front, where the paste keys would land.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                                            QString::number(s->window->windowId())}),
              0);
    const QString before = s->window->request(QStringLiteral("text"));
    ASSERT_TRUE(eventually(replaceShown, 5s)) << describeTree(s->vontel->accessibleTree()).toStdString();
    ASSERT_TRUE(s->vontel->pressAccessible(QStringLiteral("Replace")));
    EXPECT_TRUE(eventually(
        [] {
            return s->vontel->logText().contains(QStringLiteral("Paste skipped: the window of the captured selection "
                                                                "could not be made active again"));
        },
        15s))
        << s->vontel->logText().toStdString();
    expectNotReplaced(before);
}

// Desktops run clipboard keepers that take an emptied clipboard over with what they kept, and clipboard
// managers (xfce4-clipman) that keep every copy: a Replace that emptied the clipboard before setting the
// result would lose it to them, and paste nothing.
TEST_F(EndToEnd, AReplaceBesideAClipboardKeeperPastesAndLeavesTheResultOnTheClipboard) {
    struct Keeper {
        const char* name;
        QString program;
        QStringList arguments;
        // Its settings, read from a configuration home of its own over a session bus of its own.
        QString settings;
    };
    // Clipman takes a clipboard left without an owner over with what it last held; with "Sync
    // selections" on, it also takes the clipboard over with the primary selection each time an
    // application claims it (a terminal's paste of its selection is given the result so).
    const QString clipmanSyncing = QStringLiteral(
        "xfconf-query -c xfce4-panel -p /plugins/clipman/settings/add-primary-clipboard -n -t bool -s true");
    const Keeper keepers[] = {
        {"a keeper that fills an emptied clipboard", QStringLiteral(VONTEL_TEST_CLIPBOARD_OWNER),
         {QStringLiteral("--keep"), QStringLiteral("--text"), QStringLiteral("the keeper's text")}, {}},
        {"xfce4-clipman", QStringLiteral("xfce4-clipman"), {}, QStringLiteral("true")},
        {"xfce4-clipman syncing the selections", QStringLiteral("xfce4-clipman"), {}, clipmanSyncing},
    };
    const auto replaceShown = [] {
        for (const AccessibleNode& node : s->vontel->accessibleTree()) {
            if (node.showing && node.name == QStringLiteral("Replace"))
                return true;
        }
        return false;
    };
    for (const Keeper& k : keepers) {
        SCOPED_TRACE(k.name);
        if (QStandardPaths::findExecutable(k.program).isEmpty() && !QFile::exists(k.program)) {
            ADD_FAILURE() << k.program.toStdString() << " is not installed (scripts/setup installs it)";
            continue;
        }
        QProcess keeper;
        keeper.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        keeper.setStandardErrorFile(QProcess::nullDevice());
        QTemporaryDir configuration;
        if (k.settings.isEmpty()) {
            keeper.start(k.program, k.arguments);
        } else {
            // Never the user's own settings, nor those of another run; its bus, settings daemon and all
            // in a process group of their own, which ends with the row.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configuration.path());
            keeper.setProcessEnvironment(environment);
            keeper.setStandardOutputFile(QProcess::nullDevice());
            keeper.start(QStringLiteral("setsid"),
                         {QStringLiteral("dbus-run-session"), QStringLiteral("--"), QStringLiteral("sh"),
                          QStringLiteral("-c"), k.settings + QStringLiteral(" && exec ") + k.program});
        }
        ASSERT_TRUE(keeper.waitForStarted());
        // Once it watches the clipboard.
        eventually([] { return false; }, 1s);
        s->server.enqueue(pacedChatStream(kTranslationPieces, 0ms));
        selectInWindow(kSourceText);
        s->keyboard->tapKeysym({XTestKeyboard::kControlL, XTestKeyboard::kAltL}, kKeyT);
        ASSERT_TRUE(eventually(replaceShown, 20s)) << describeTree(s->vontel->accessibleTree()).toStdString();

        const qsizetype noticesBefore = s->vontel->logText().count(QStringLiteral("Replace notice:"));
        ASSERT_TRUE(s->vontel->pressAccessible(QStringLiteral("Replace")));
        EXPECT_TRUE(eventually(
            [] { return s->window->request(QStringLiteral("text")) == QStringLiteral("text ") + kTranslation; }, 10s))
            << s->window->request(QStringLiteral("text")).toStdString() << "\n" << s->vontel->logText().toStdString();
        EXPECT_TRUE(eventually([] { return QGuiApplication::clipboard()->text() == kTranslation; }, 5s))
            << "the translation stays on the clipboard";
        EXPECT_EQ(s->vontel->logText().count(QStringLiteral("Replace notice:")), noticesBefore)
            << s->vontel->logText().toStdString();
        EXPECT_TRUE(s->vontel->isRunning());
        if (panelShown())
            dismissPanel();
        if (!k.settings.isEmpty() && keeper.processId() > 0)
            ::kill(-pid_t(keeper.processId()), SIGTERM);
        keeper.terminate();
        if (!keeper.waitForFinished(3000))
            keeper.kill();
        keeper.waitForFinished(3000);
    }
}

// Keys pressed right after the click on Replace reach the window before the paste key would: the paste
// does not go in among the user's keys, the notice says why, and the result waits on the clipboard.
TEST_F(EndToEnd, AKeyPressedRightAfterReplaceKeepsThePasteOut) {
    const auto replaceShown = [] {
        for (const AccessibleNode& node : s->vontel->accessibleTree()) {
            if (node.showing && node.name == QStringLiteral("Replace"))
                return true;
        }
        return false;
    };
    s->server.enqueue(pacedChatStream(kTranslationPieces, 0ms));
    selectInWindow(kSourceText);
    const QString before = s->window->request(QStringLiteral("text"));
    s->keyboard->tapKeysym({XTestKeyboard::kControlL, XTestKeyboard::kAltL}, kKeyT);
    ASSERT_TRUE(eventually(replaceShown, 20s)) << describeTree(s->vontel->accessibleTree()).toStdString();

    // The button clicks a moment after it is pressed, and a key before that is the panel's: the user taps
    // Shift on and on, which neither the panel nor the window does anything with.
    ASSERT_TRUE(s->vontel->pressAccessible(QStringLiteral("Replace")));
    for (int tap = 0; tap < 12; ++tap) {
        s->keyboard->tapKeysym({}, XTestKeyboard::kShiftL);
        eventually([] { return false; }, 50ms);
    }
    EXPECT_TRUE(eventually(
        [] {
            return s->vontel->logText().contains(
                QStringLiteral("Replace notice: popup.notReplacedKeysPressed; the result is on the clipboard"));
        },
        10s))
        << s->vontel->logText().toStdString();
    expectNotReplaced(before);
}

TEST_F(EndToEnd, GrammarShortcutShowsTheCorrectionsAsChips) {
    s->server.enqueue(grammarAnswer());
    const qsizetype before = s->server.requests().size();
    selectInWindow(kGrammarText);
    s->keyboard->tapKeysym({XTestKeyboard::kControlL, XTestKeyboard::kShiftL}, kKeyG);

    ASSERT_TRUE(s->server.waitForRequests(int(before) + 1, 15s)) << s->vontel->logText().toStdString();
    const QJsonObject body = bodyOf(s->server.requests().at(before));
    EXPECT_FALSE(body.value(QStringLiteral("stream")).toBool());
    EXPECT_EQ(body.value(QStringLiteral("response_format")).toObject().value(QStringLiteral("type")).toString(),
              QStringLiteral("json_object"));
    EXPECT_TRUE(allMessages(body).contains(kGrammarText));

    // The corrected phrase shows as a chip.
    const bool chipShown = eventually(
        [] {
            for (const AccessibleNode& node : s->vontel->accessibleTree()) {
                if (node.showing && (node.name.contains(QStringLiteral("goes")) || node.text.contains(QStringLiteral("goes"))))
                    return true;
            }
            return false;
        },
        15s);
    EXPECT_TRUE(chipShown) << describeTree(s->vontel->accessibleTree()).toStdString();

    // The keyboard alone works the panel: Shift+Tab from the text reaches the width button, which
    // Return presses, and Tab goes on past the toolbar and Copy to Replace.
    const auto focusedName = [] {
        for (const AccessibleNode& node : s->vontel->accessibleTree()) {
            if (node.focused)
                return node.name;
        }
        return QString();
    };
    s->keyboard->tapKeysym({XTestKeyboard::kShiftL}, kTab);
    EXPECT_TRUE(eventually([&] { return focusedName() == QStringLiteral("Wide Layout"); }, 10s))
        << describeTree(s->vontel->accessibleTree()).toStdString();
    s->keyboard->tapKeysym({}, kReturn);
    EXPECT_TRUE(eventually([&] { return focusedName() == QStringLiteral("Narrow Layout"); }, 10s))
        << describeTree(s->vontel->accessibleTree()).toStdString();
    s->keyboard->tapKeysym({}, kReturn);
    for (int i = 0; i < 6; ++i)
        s->keyboard->tapKeysym({}, kTab);
    EXPECT_TRUE(eventually([&] { return focusedName() == QStringLiteral("Replace"); }, 10s))
        << describeTree(s->vontel->accessibleTree()).toStdString();
    dismissPanel();
}

TEST_F(EndToEnd, ProviderRefusalShowsItsMessageButNeverTheKey) {
    const QByteArray refusal = "{\"error\":{\"message\":\"Incorrect API key provided: " + kApiKey.toUtf8() +
                               ". Check your dashboard.\",\"type\":\"invalid_request_error\"}}";
    s->server.enqueue(ScriptedResponse::make(401, refusal, {{"Content-Type", "application/json"}}));
    const qsizetype before = s->server.requests().size();
    selectInWindow(kGrammarText);
    s->keyboard->tapKeysym({XTestKeyboard::kControlL, XTestKeyboard::kShiftL}, kKeyG);
    ASSERT_TRUE(s->server.waitForRequests(int(before) + 1, 15s));

    QString shownMessage;
    const bool messageShown = eventually(
        [&] {
            for (const AccessibleNode& node : s->vontel->accessibleTree()) {
                const QString shown = node.text.isEmpty() ? node.name : node.text;
                if (node.showing && shown.contains(QStringLiteral("Incorrect API key provided"))) {
                    shownMessage = shown;
                    return true;
                }
            }
            return false;
        },
        15s);
    EXPECT_TRUE(messageShown) << describeTree(s->vontel->accessibleTree()).toStdString();
    EXPECT_FALSE(shownMessage.contains(kApiKey)) << shownMessage.toStdString();
    for (const AccessibleNode& node : s->vontel->accessibleTree()) {
        EXPECT_FALSE(node.name.contains(kApiKey) || node.text.contains(kApiKey) || node.description.contains(kApiKey));
    }
    EXPECT_FALSE(s->vontel->logText().contains(kApiKey));
    dismissPanel();
}

TEST_F(EndToEnd, EscapeDismissesAndTheClipboardShortcutTranslatesTheClipboard) {
    // Escape closes the panel; the program keeps running.
    s->server.enqueue(pacedChatStream(kTranslationPieces, 0ms));
    selectInWindow(kSourceText);
    s->keyboard->tapKeysym({XTestKeyboard::kControlL, XTestKeyboard::kAltL}, kKeyT);
    ASSERT_TRUE(eventually([] { return panelShown(); }, 15s)) << s->vontel->logText().toStdString();
    dismissPanel();
    EXPECT_TRUE(s->vontel->isRunning());

    QGuiApplication::clipboard()->setText(kClipboardText);
    ASSERT_TRUE(eventually([] { return QGuiApplication::clipboard()->text() == kClipboardText; }, 5s));
    s->server.enqueue(pacedChatStream({QStringLiteral("Bonjour à tous.")}, 0ms));
    const qsizetype before = s->server.requests().size();
    s->keyboard->tapKeysym({XTestKeyboard::kControlL}, kKey1);

    ASSERT_TRUE(eventually([&] { return s->server.requests().size() > before; }, 15s))
        << s->vontel->logText().toStdString();
    EXPECT_TRUE(allMessages(bodyOf(s->server.requests().at(before))).contains(kClipboardText));
    EXPECT_TRUE(eventually([] { return panelShown(); }, 15s));
    const bool translated = eventually(
        [] {
            for (const AccessibleNode& node : s->vontel->accessibleTree()) {
                if (node.text.contains(QStringLiteral("Bonjour à tous.")) || node.name.contains(QStringLiteral("Bonjour à tous.")))
                    return true;
            }
            return false;
        },
        15s);
    EXPECT_TRUE(translated) << describeTree(s->vontel->accessibleTree()).toStdString();
    dismissPanel();
    EXPECT_TRUE(s->vontel->isRunning());
}

// The built program reads accessibility in its reader alone, on a plain desktop and on one whose Qt
// theme is GTK's; the reader, started soon after the launch, carries the session's environment (which
// the test session's clean-up looks for) and ends with the program.
TEST(ProgramProcess, LeavesAccessibilityToItsReaderWhichEndsWithIt) {
    for (const QString& desktop : {QString(), QStringLiteral("XFCE")}) {
        SCOPED_TRACE(desktop.toStdString());
        QTemporaryDir home;
        VontelProcess vontel(home.path());
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
        vontel.start(extra);
        ASSERT_TRUE(vontel.waitReady()) << vontel.logText().toStdString();
        ASSERT_TRUE(eventually([&] { return vontel.readerProcessId().has_value(); }, 5s));
        const qint64 program = vontel.processId();
        const qint64 reader = *vontel.readerProcessId();

        // The reader's pid is known from its fork; its libraries come with its exec a moment later.
        EXPECT_TRUE(eventually([&] { return test::processMaps(reader, "libatspi"); }, 5s));
        if (desktop.isEmpty()) {
            EXPECT_FALSE(test::processMaps(program, "libatspi"));
        } else {
            EXPECT_TRUE(test::processMaps(program, "libqgtk3")) << "the desktop's GTK theme is not loaded";
            // GTK brings libatspi along for its own accessibility; nothing of ours does.
            if (test::processMaps(program, "libatspi")) {
                EXPECT_TRUE(test::processMaps(program, "libatk-bridge"));
            }
        }
        QFile environment(QStringLiteral("/proc/%1/environ").arg(reader));
        ASSERT_TRUE(environment.open(QIODevice::ReadOnly));
        const QByteArray session = qgetenv("VONTEL_TEST_SESSION");
        if (!session.isEmpty()) {
            EXPECT_TRUE(environment.readAll().split('\0').contains("VONTEL_TEST_SESSION=" + session));
        }

        vontel.stop();
        EXPECT_TRUE(eventually([&] { return test::processEnded(reader); }, 1s)) << "the reader outlived the program";
    }
}

// A visible top-level window of the process, as the X server has it.
bool showsAWindow(qint64 processId) {
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                              QStringLiteral("--pid"), QString::number(processId)});
    return search.waitForFinished(5000) && search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty();
}

// The accessibility bus hangs as the program starts (its daemon stopped: it takes connections and never
// says a word). Qt's bridge, and GTK's in the desktop's GTK theme, would wait on it on the main thread
// for good: the event loop runs at once instead, the shortcut opens the panel, and the log says that
// screen readers do not see the program in this run; what keeps the bridges off stays in its process.
TEST(ProgramProcess, AnswersItsShortcutAtOnceWhileTheAccessibilityBusHangs) {
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("bus")));
    const int bus = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    ASSERT_EQ(::bind(bus, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(bus, 64), 0);
    for (const QString& desktop : {QString(), QStringLiteral("XFCE")}) {
        SCOPED_TRACE(desktop.toStdString());
        QTemporaryDir home;
        VontelProcess vontel(home.path());
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
        extra.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), QStringLiteral("unix:path=") + QFile::decodeName(path));
        vontel.start(extra);
        ASSERT_TRUE(vontel.waitReady()) << vontel.logText().toStdString();
        // The translation tool's shortcut; pressed again only while nothing shows.
        EXPECT_TRUE(eventually(
            [&] {
                return typeKeys({QStringLiteral("ctrl+2")}) &&
                       eventually([&] { return showsAWindow(vontel.processId()); }, 3s);
            },
            15s))
            << vontel.logText().toStdString();
        EXPECT_TRUE(vontel.logLines().contains(
            QStringLiteral("Accessibility bus did not answer at start: screen readers do not see the program in this run")))
            << vontel.logText().toStdString();
        // Keeping GTK's bridge off the bus is the program's choice alone: a process it starts (its
        // reader here, a browser from a link alike) gets the switch as the program was given it (the
        // test session's, or none).
        ASSERT_TRUE(eventually([&] { return vontel.readerProcessId().has_value(); }, 5s));
        QFile environment(QStringLiteral("/proc/%1/environ").arg(*vontel.readerProcessId()));
        ASSERT_TRUE(environment.open(QIODevice::ReadOnly));
        const QList<QByteArray> entries = environment.readAll().split('\0');
        EXPECT_TRUE(entries.contains("AT_SPI_BUS_ADDRESS=unix:path=" + path));
        QStringList switches;
        for (const QByteArray& entry : entries) {
            if (entry.startsWith("NO_AT_BRIDGE="))
                switches << QString::fromLocal8Bit(entry);
        }
        const QStringList given = qEnvironmentVariableIsSet("NO_AT_BRIDGE")
                                      ? QStringList{QStringLiteral("NO_AT_BRIDGE=") + qEnvironmentVariable("NO_AT_BRIDGE")}
                                      : QStringList{};
        EXPECT_EQ(switches, given);
        vontel.stop();
    }
    ::close(bus);
}

} // namespace
} // namespace vontel::test
