// The built program under a seeded random stream of real input, as a person might give it: pointer
// moves over its controls, hovers, clicks, right-clicks, the wheel, Escape, Tab, typing, Ctrl+W and
// menus opened and closed, through XTest on the private desktop, first on the panel (a grammar
// result with chips, a streamed translation with a table and code, the provider menu, the follow-up
// field), then on every pane of the settings window, opened from a real tray host. Every third
// answer of the provider is an error of random text and length. It fails on a crash, a sanitizer
// report or a Qt warning about a deleted object.
//   VONTEL_SOAK_SEED     replays a run (each run prints its seed)
//   VONTEL_SOAK_SECONDS  how long each part runs (default 3)
#include "DesktopClients.h"
#include "LoopbackHttpServer.h"
#include "LoopbackProvider.h"
#include "PacedChatStream.h"
#include "TextWindowClient.h"
#include "TrayDesktop.h"
#include "VontelProcess.h"
#include "XTestKeyboard.h"
#include "XTestPointer.h"

#include "core/Localization.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

namespace vontel::test {
namespace {

using namespace std::chrono_literals;

constexpr xcb_keysym_t kEscape = 0xff1b;
constexpr xcb_keysym_t kTab = 0xff09;
constexpr xcb_keysym_t kUp = 0xff52;
constexpr xcb_keysym_t kReturn = 0xff0d;
constexpr int kWheelUp = 4;
constexpr int kWheelDown = 5;
// Longer than a Replace takes to check the selection and paste, under the sanitizers too.
constexpr std::chrono::milliseconds kShowAgain = 4s;

const QString kApiKey = QStringLiteral("sk-soak-2f6a9e0c");
const QString kSourceText = QStringLiteral("She go to school every day, and the report are ready.");

// A translation that streams in pieces, with a table and a code block.
const QStringList kTranslationPieces = {
    QStringLiteral("Elle va à l'école **chaque jour**.\n\n"),
    QStringLiteral("| Mot | Sens |\n|---|---|\n"),
    QStringLiteral("| go | aller |\n| report | rapport |\n\n"),
    QStringLiteral("```cpp\nint main() {\n"),
    QStringLiteral("    return 0;\n}\n```\n\n"),
    QStringLiteral("Le rapport est prêt."),
};

// An error answer as servers give them: a status, and a message of 1 to 300 characters of English
// and Chinese words, long unbroken tokens and spaces, as plain text, an HTML page's title or a JSON
// error. The panel shows such messages, and their width decides its layout.
ScriptedResponse randomProviderError(QRandomGenerator& random) {
    static const QStringList kWords = {
        QStringLiteral("500"), QStringLiteral("Internal"), QStringLiteral("Server"), QStringLiteral("Error"),
        QStringLiteral("Service"), QStringLiteral("temporarily"), QStringLiteral("unavailable"), QStringLiteral("now"),
        QStringLiteral("minimizing"), QStringLiteral("请求失败"), QStringLiteral("服务器繁忙，请稍后再试。"),
        QStringLiteral("模型"), QStringLiteral("—"), QStringLiteral("(code 503)"), QStringLiteral("rate_limit_exceeded"),
        QStringLiteral("https://api.example.invalid/v1/chat/completions"),
        QStringLiteral("aVeryLongIdentifierWithoutAnyBreakOpportunity_0123456789abcdef")};
    static const int kStatuses[] = {400, 401, 404, 429, 500, 502, 503};
    const int length = 1 + int(random.bounded(300));
    QString text;
    while (text.size() < length)
        text += kWords.at(int(random.bounded(int(kWords.size())))) + (random.bounded(4) == 0 ? QString() : QStringLiteral(" "));
    text.truncate(length);
    const int status = kStatuses[random.bounded(int(std::size(kStatuses)))];
    switch (random.bounded(3)) {
    case 0: return ScriptedResponse::make(status, text.toUtf8(), {{"Content-Type", "text/plain; charset=utf-8"}});
    case 1:
        return ScriptedResponse::make(status,
                                      "<html><head><title>" + text.toHtmlEscaped().toUtf8() +
                                          "</title></head><body><h1>Error</h1></body></html>",
                                      {{"Content-Type", "text/html; charset=utf-8"}});
    default: {
        const QJsonObject error{{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), text}}}};
        return ScriptedResponse::make(status, QJsonDocument(error).toJson(QJsonDocument::Compact),
                                      {{"Content-Type", "application/json"}});
    }
    }
}

// What the program says on its standard error that fails the run: sanitizer reports and Qt's
// warnings about objects used after their deletion.
const QRegularExpression kFault(QStringLiteral("(ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|"
                                               "deleted|destroyed|dangling|nullptr parameter|null receiver)"),
                                QRegularExpression::CaseInsensitiveOption);

// A new network namespace starts with its loopback interface down.
bool bringLoopbackUp() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    close(fd);
    return up;
}

quint32 soakSeed() {
    bool ok = false;
    const quint32 given = qEnvironmentVariable("VONTEL_SOAK_SEED").toUInt(&ok);
    return ok ? given : QRandomGenerator::system()->generate();
}

std::chrono::milliseconds soakTime() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("VONTEL_SOAK_SECONDS", &ok);
    return std::chrono::seconds(ok && seconds > 0 ? seconds : 3);
}

// Where the pointer can go: a control's frame, or a whole window or menu.
struct Target {
    QRect rect;
    QString name;
};

class Soak : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Nothing the random input reaches (a provider's own server, an update check, a link) may
        // leave this machine: the suite and all it starts get a network of their own, loopback only.
        ASSERT_EQ(unshare(CLONE_NEWNET), 0) << "a network namespace of its own: " << std::strerror(errno);
        ASSERT_TRUE(bringLoopbackUp()) << std::strerror(errno);

        s = new Shared;
        ASSERT_TRUE(s->keyboard.isValid() && s->pointer.isValid() && s->desktop.isValid());
        ASSERT_TRUE(s->home.isValid());
        std::cout << "soak seed: " << s->seed << " (replay: VONTEL_SOAK_SEED=" << s->seed << ")" << std::endl;

        // The server's own thread draws from a stream of its own, still replayed by the seed.
        s->server.setHandler([random = QRandomGenerator(s->seed ^ 0x5eedu)](const RecordedRequest& request) mutable {
            if (random.bounded(3) == 0)
                return randomProviderError(random);
            if (request.body.contains("\"stream\":true"))
                return pacedChatStream(kTranslationPieces, 120ms, 512);
            return grammarAnswer();
        });
        ASSERT_TRUE(useLoopbackProvider(s->home.path(), s->server, QStringLiteral("soak-model"), kApiKey));

        // Links the input opens go nowhere.
        const QString bin = QDir(s->home.path()).filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        QFile opener(QDir(bin).filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nexit 0\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        ASSERT_EQ(s->desktop.trayOwner(), xcb_window_t(XCB_WINDOW_NONE)) << "another tray host runs on the test display";
        s->trayer.emplace();
        ASSERT_TRUE(eventually([] { return s->desktop.trayOwner() != XCB_WINDOW_NONE; }, 15s)) << "trayer took no tray";

        s->window = TextWindowClient::start(TextWindowClient::Toolkit::Gtk, kSourceText);
        ASSERT_TRUE(s->window->waitReady());

        s->vontel = std::make_unique<VontelProcess>(s->home.path());
        s->vontel->captureErrorOutput();
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + qEnvironmentVariable("PATH"));
        extra.insert(QStringLiteral("BROWSER"), QStringLiteral("true"));
        s->vontel->start(extra);
        ASSERT_TRUE(s->vontel->waitReady()) << s->vontel->errorOutput().toStdString();
    }

    static void TearDownTestSuite() {
        forgetLoopbackProvider();
        if (s) {
            s->vontel.reset();
            // The other tests on this display expect no tray host.
            s->trayer.reset();
            eventually([] { return s->desktop.trayOwner() == XCB_WINDOW_NONE; }, 15s);
        }
        delete s;
        s = nullptr;
    }

    void SetUp() override {
        if (!s || !s->vontel || !s->vontel->isRunning())
            GTEST_SKIP() << "the program is not running";
    }

    // Fails the test when the program has died or said something it must not.
    static void expectHealthy() {
        const QString errors = s->vontel->errorOutput();
        const QStringList faults = errors.split(QLatin1Char('\n')).filter(kFault);
        EXPECT_TRUE(s->vontel->isRunning()) << "the program ended with exit code " << s->vontel->exitCode()
                                            << " (-1: crashed; seed " << s->seed << ")\n"
                                            << errors.toStdString() << s->vontel->logText().right(4000).toStdString();
        EXPECT_TRUE(faults.isEmpty()) << "seed " << s->seed << "\n" << errors.toStdString();
    }

    static bool healthy() { return s->vontel->isRunning() && !s->vontel->errorOutput().contains(kFault); }

    // The program's top-level windows on screen.
    static QList<Target> shownWindows() {
        QList<Target> windows;
        for (const AccessibleNode& node : s->vontel->accessibleTree()) {
            if (node.depth == 1 && node.showing && !node.extents.isEmpty())
                windows.append({node.extents, node.name});
        }
        return windows;
    }

    // Every control on screen in the program's windows, each window itself and an open menu.
    static QList<Target> targets() {
        QList<Target> found;
        for (const AccessibleNode& node : s->vontel->accessibleTree()) {
            if (node.depth >= 1 && node.showing && !node.extents.isEmpty() && node.extents.width() < 4000)
                found.append({node.extents, node.name});
        }
        if (const auto menu = s->desktop.popup(s->vontel->processId()))
            found.append({menu->screenRect, QStringLiteral("menu")});
        return found;
    }

    static QPoint pointIn(const QRect& rect) {
        return {rect.left() + int(s->random.bounded(std::max(1, rect.width()))),
                rect.top() + int(s->random.bounded(std::max(1, rect.height())))};
    }

    static void moveTo(QPoint to) {
        // A few steps on the way, so the controls between see the pointer pass.
        const int steps = 1 + int(s->random.bounded(4));
        for (int i = 1; i <= steps; ++i)
            s->pointer.move(s->from.x() + (to.x() - s->from.x()) * i / steps, s->from.y() + (to.y() - s->from.y()) * i / steps);
        s->from = to;
    }

    static void tapButton(int button) {
        s->pointer.press(button);
        s->pointer.release(button);
    }

    static void typeSomething() {
        static const char kKeys[] = "abcdefghijklmnopqrstuvwxyz0123456789 ";
        const int count = 1 + int(s->random.bounded(6));
        for (int i = 0; i < count; ++i)
            s->keyboard.tapKeysym({}, xcb_keysym_t(kKeys[s->random.bounded(int(sizeof kKeys) - 1)]));
        // Sometimes sent: a follow-up question, a key field's submission.
        if (s->random.bounded(3) == 0)
            s->keyboard.tapKeysym({}, kReturn);
    }

    // Whether the pointer is over a window of the program's. The targets are looked up once a second,
    // and one gone since (the panel closed by an act before) leaves another window beneath: a right click
    // there opened the text window's menu or the window manager's, which holds the keyboard, so the
    // shortcut that brings the panel back reached that menu and never the program.
    static bool overTheProgram() { return s->desktop.processUnderPointer() == s->vontel->processId(); }

    // One random act of the user's over these targets; the buttons only on the program's windows.
    static void act(const QList<Target>& over) {
        const Target& target = over.at(int(s->random.bounded(int(over.size()))));
        const int roll = int(s->random.bounded(100));
        if (roll < 30) {
            moveTo(pointIn(target.rect));
        } else if (roll < 48) {
            moveTo(pointIn(target.rect));
            if (overTheProgram())
                tapButton(1);
        } else if (roll < 53) {
            moveTo(pointIn(target.rect));
            if (overTheProgram())
                tapButton(3);
        } else if (roll < 63) {
            moveTo(pointIn(target.rect));
            const int notches = 1 + int(s->random.bounded(3));
            const int button = s->random.bounded(2) ? kWheelUp : kWheelDown;
            for (int i = 0; i < notches && overTheProgram(); ++i)
                tapButton(button);
        } else if (roll < 70) {
            s->keyboard.tapKeysym({}, kEscape);
        } else if (roll < 78) {
            if (s->random.bounded(2))
                s->keyboard.tapKeysym({}, kTab);
            else
                s->keyboard.tapKeysym({XTestKeyboard::kShiftL}, kTab);
        } else if (roll < 90) {
            typeSomething();
        } else if (roll < 92) {
            s->keyboard.tapKeysym({XTestKeyboard::kControlL}, 'w');
        }
        // The rest of the rolls: the user pauses.
        QTest::qWait(10 + int(s->random.bounded(90)));
    }

    // Acts on what `show` brings up until `until`, bringing it up again whenever it has gone.
    static void soak(QDeadlineTimer until, const std::function<void()>& show,
                     const std::function<void()>& everySecond = {}) {
        QList<Target> over;
        QDeadlineTimer refresh(0);
        while (!until.hasExpired() && healthy()) {
            if (refresh.hasExpired()) {
                if (shownWindows().isEmpty()) {
                    // A shortcut pressed while a Replace is still checking the selection is dropped, as a
                    // user would see: press it again now and then, as a user would.
                    QDeadlineTimer again(0);
                    const bool shown = eventually(
                        [&] {
                            if (!shownWindows().isEmpty() || !healthy())
                                return true;
                            if (again.hasExpired()) {
                                show();
                                again.setRemainingTime(kShowAgain);
                            }
                            return false;
                        },
                        20s);
                    if (!shown) {
                        QStringList onScreen;
                        for (const Desktop::Window& window : s->desktop.viewableWindows(s->vontel->processId()))
                            onScreen << QStringLiteral("0x%1 at %2,%3 %4x%5")
                                            .arg(window.id, 0, 16)
                                            .arg(window.screenRect.x())
                                            .arg(window.screenRect.y())
                                            .arg(window.screenRect.width())
                                            .arg(window.screenRect.height());
                        ADD_FAILURE() << "the program showed no window (seed " << s->seed << ")\n"
                                      << (s->desktop.keyboardGrabbedByAnotherClient()
                                              ? "another client holds the keyboard (a menu open?)\n"
                                              : "")
                                      << "its viewable X windows: " << onScreen.join(QStringLiteral("; ")).toStdString()
                                      << "\nits accessibility tree:\n"
                                      << describeTree(s->vontel->accessibleTree()).toStdString() << "its log:\n"
                                      << s->vontel->logText().toStdString();
                        return;
                    }
                }
                if (everySecond)
                    everySecond();
                over = targets();
                refresh.setRemainingTime(1s);
            }
            if (!over.isEmpty())
                act(over);
        }
    }

    struct Shared {
        quint32 seed = soakSeed();
        QRandomGenerator random{seed};
        QTemporaryDir home;
        LoopbackHttpServer server;
        XTestKeyboard keyboard;
        XTestPointer pointer;
        QPoint from;
        Desktop desktop;
        std::optional<Trayer> trayer;
        std::unique_ptr<TextWindowClient> window;
        std::unique_ptr<VontelProcess> vontel;
    };
    static Shared* s;
};

Soak::Shared* Soak::s = nullptr;

TEST_F(Soak, ThePanelSurvivesRandomInput) {
    int runs = 0;
    // A selection in the GTK window, then the grammar and the translation shortcut in turn.
    const auto showPanel = [&runs] {
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(s->window->windowId())});
        s->window->request(QStringLiteral("set ") + kSourceText);
        s->window->request(QStringLiteral("select 0 %1").arg(kSourceText.size()));
        if (runs++ % 2 == 0)
            s->keyboard.tapKeysym({XTestKeyboard::kControlL, XTestKeyboard::kShiftL}, 'g');
        else
            s->keyboard.tapKeysym({XTestKeyboard::kControlL, XTestKeyboard::kAltL}, 't');
    };
    soak(QDeadlineTimer(soakTime()), showPanel);
    expectHealthy();
    EXPECT_GT(runs, 0);
    s->keyboard.tapKeysym({}, kEscape);
}

TEST_F(Soak, EverySettingsPaneSurvivesRandomInput) {
    // The window opens from the tray item's menu: Settings… is second from the bottom.
    const auto openSettings = [] {
        if (!s->desktop.openIconMenu(s->vontel->processId(), 10s))
            return;
        if (const auto icon = s->desktop.embeddedIcon(s->vontel->processId()))
            s->from = icon->screenRect.center();
        s->keyboard.tapKeysym({}, kUp);
        s->keyboard.tapKeysym({}, kUp);
        s->keyboard.tapKeysym({}, kReturn);
    };
    ASSERT_TRUE(eventually([] { return s->desktop.embeddedIcon(s->vontel->processId()).has_value(); }, 15s))
        << "the program's icon never appeared in the tray";
    // The panel the last part may have left open goes first: the soak opens the settings when the
    // program shows no window.
    s->keyboard.tapKeysym({}, kEscape);
    eventually([] { return shownWindows().isEmpty(); }, 10s);

    // Each pane in turn for a share of the time, by its sidebar item in whichever language is on.
    const QStringList paneKeys = {QStringLiteral("settings.tab.general"), QStringLiteral("settings.tab.provider"),
                                  QStringLiteral("settings.tab.shortcuts"), QStringLiteral("settings.tab.about")};
    const auto share = soakTime() / paneKeys.size();
    for (const QString& key : paneKeys) {
        QStringList names;
        for (const AppLanguage language : {AppLanguage::en, AppLanguage::zhHans, AppLanguage::zhHant}) {
            Localization::apply(language);
            names << L(key);
        }
        Localization::apply(AppLanguage::en);
        const auto choosePane = [&names] {
            for (const AccessibleNode& node : s->vontel->accessibleTree()) {
                if (node.showing && node.depth > 1 && names.contains(node.name) && !node.extents.isEmpty()) {
                    moveTo(node.extents.center());
                    tapButton(1);
                    return;
                }
            }
        };
        bool chosen = false;
        soak(QDeadlineTimer(share), openSettings, [&] {
            if (!std::exchange(chosen, true))
                choosePane();
        });
        if (!healthy())
            break;
    }
    expectHealthy();
}

} // namespace
} // namespace vontel::test
