// The built program as a screen reader meets it, in an English and in a Simplified Chinese
// interface, read over the accessibility bus while keys go in through XTest: popup menus show as
// menus with the highlighted item focused, an answer's tables and formulas read as what they hold,
// names are the interface's words, the shortcut recorder says why it refuses where the keyboard is,
// and a long answer is one Tab stop.
#include "DesktopClients.h"
#include "LoopbackHttpServer.h"
#include "LoopbackProvider.h"
#include "OrcaScreenReader.h"
#include "PacedChatStream.h"
#include "QStringPrinter.h"
#include "TextWindowClient.h"
#include "TrayDesktop.h"
#include "VontelProcess.h"
#include "XTestKeyboard.h"

#include "core/Localization.h"
#include "markdown/utilities/MarkdownStrings.h"
#include "providers/APIKeyStore.h"
#include "providers/LLMProviderKind.h"
#include "state/ShortcutNames.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <optional>

namespace vontel::test {
namespace {

using namespace std::chrono_literals;

constexpr xcb_keysym_t kTab = 0xff09;
constexpr xcb_keysym_t kEscape = 0xff1b;
constexpr xcb_keysym_t kSpace = 0x20;
constexpr xcb_keysym_t kDown = 0xff54;
constexpr xcb_keysym_t kUp = 0xff52;
constexpr xcb_keysym_t kLeft = 0xff51;
constexpr xcb_keysym_t kRight = 0xff53;
constexpr xcb_keysym_t kReturn = 0xff0d;
constexpr xcb_keysym_t kKeyA = 'a';
constexpr xcb_keysym_t kKeyC = 'c';
constexpr xcb_keysym_t kKeyG = 'g';
constexpr xcb_keysym_t kKeyT = 't';
constexpr xcb_keysym_t kKey2 = '2';

const QString kApiKey = QStringLiteral("sk-e2e-0a9d3c51b7e24f68");
const QString kSecondKey = QStringLiteral("sk-e2e-second-4e1f8b2c");
const QString kModel = QStringLiteral("e2e-model");
const QString kWritten = QStringLiteral("Yesterday I go to the library.");

struct Language {
    AppLanguage language;
    const char* name;
};
void PrintTo(const Language& language, std::ostream* out) { *out << language.name; }

// Looks a key up in the interface language of the program under test.
template <typename... Args>
QString in(AppLanguage language, const QString& key, const Args&... args) {
    Localization::apply(language);
    const QString text = L(key, args...);
    Localization::apply(AppLanguage::en);
    return text;
}

bool isMenuRole(const QString& role) { return role == QLatin1String("menu") || role == QLatin1String("popup menu"); }
bool isMenuItemRole(const QString& role) { return role.endsWith(QLatin1String("menu item")); }

class ScreenReader : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        ASSERT_TRUE(keyboard.isValid());
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(useLoopbackProvider(home.path(), server, kModel, kApiKey));
        // A second provider, so the picker's menu has an item to move to.
        ASSERT_TRUE(providers::APIKeyStore::shared().saveAPIKey(kSecondKey, providers::LLMProviderKind::deepseek));
        QSettings settings(QDir(home.path()).filePath(QStringLiteral(".config/Vontel/Vontel.conf")), QSettings::IniFormat);
        settings.setValue(QLatin1String(Localization::kSelectionKey), rawValue(language()));
        settings.sync();
    }
    void TearDown() override {
        vontel.reset();
        trayer.reset();
        forgetLoopbackProvider();
        providers::APIKeyStore::shared().saveAPIKey(QString(), providers::LLMProviderKind::deepseek);
        if (desktop.isValid())
            eventually([&] { return desktop.trayOwner() == XCB_WINDOW_NONE; }, 15s);
    }

    AppLanguage language() const { return GetParam().language; }
    template <typename... Args>
    QString text(const QString& key, const Args&... args) const {
        return in(language(), key, args...);
    }

    void startProgram() {
        vontel = std::make_unique<VontelProcess>(home.path());
        vontel->start();
        ASSERT_TRUE(vontel->waitReady()) << vontel->logText().toStdString();
    }

    QList<AccessibleNode> tree() const { return vontel->accessibleTree(); }
    std::string dump() const { return describeTree(tree()).toStdString(); }

    // The focus: Qt reports a menu focused together with the item highlighted in it, which a
    // screen reader follows; elsewhere the outermost element that says it has the focus.
    static std::optional<AccessibleNode> focusedIn(const QList<AccessibleNode>& nodes) {
        std::optional<AccessibleNode> found;
        for (const AccessibleNode& node : nodes) {
            if (!node.focused || !node.showing)
                continue;
            if (isMenuItemRole(node.role))
                return node;
            if (!found)
                found = node;
        }
        return found;
    }
    static QList<AccessibleNode> allFocused(const QList<AccessibleNode>& nodes) {
        QList<AccessibleNode> found;
        for (const AccessibleNode& node : nodes) {
            if (node.focused && node.showing)
                found.append(node);
        }
        return found;
    }

    // Waits until the focused element is the one `wanted` accepts; gives it, or nothing.
    std::optional<AccessibleNode> waitForFocus(const std::function<bool(const AccessibleNode&)>& wanted,
                                               std::chrono::milliseconds limit = 10s) {
        std::optional<AccessibleNode> found;
        eventually(
            [&] {
                const std::optional<AccessibleNode> node = focusedIn(tree());
                if (node && wanted(*node))
                    found = node;
                return found.has_value();
            },
            limit);
        return found;
    }
    std::optional<AccessibleNode> waitForFocusNamed(const QString& name) {
        return waitForFocus([&](const AccessibleNode& node) { return node.name == name; });
    }
    // Tabs forward until the focus is on the element with this name, at most `limit` times.
    bool tabTo(const QString& name, int limit = 20) {
        std::optional<AccessibleNode> node = focusedIn(tree());
        for (int i = 0; i < limit; ++i) {
            if (node && node->name == name)
                return true;
            // Each Tab once the focus has moved: a busy program must not be tabbed past the stop.
            const std::optional<AccessibleNode> before = node;
            keyboard.tapKeysym({}, kTab);
            eventually(
                [&] {
                    node = focusedIn(tree());
                    return node && (!before || node->name != before->name || node->extents != before->extents);
                },
                3s);
        }
        return waitForFocusNamed(name).has_value();
    }
    bool shown(const std::function<bool(const AccessibleNode&)>& wanted, std::chrono::milliseconds limit = 15s) {
        return eventually(
            [&] {
                for (const AccessibleNode& node : tree()) {
                    if (node.showing && wanted(node))
                        return true;
                }
                return false;
            },
            limit);
    }

    // Opens the tray item's menu with a click on the icon under trayer; its items are on the bus,
    // named in the interface language.
    void openTrayMenu() {
        if (!trayer) {
            ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty());
            ASSERT_TRUE(desktop.isValid());
            ASSERT_EQ(desktop.trayOwner(), xcb_window_t(XCB_WINDOW_NONE)) << "another tray host runs on the display";
            trayer.emplace();
            ASSERT_TRUE(eventually([&] { return desktop.trayOwner() != XCB_WINDOW_NONE; }, 15s));
        }
        ASSERT_TRUE(desktop.openIconMenu(vontel->processId(), 20s)) << "a click on the tray icon opened no menu";
        const QString settings = text(QStringLiteral("menu.settings"));
        ASSERT_TRUE(shown([&](const AccessibleNode& node) { return isMenuItemRole(node.role) && node.name == settings; }))
            << "the tray's menu is not on the bus\n" << dump();
    }

    // Opens the settings window from the tray item's menu, read over the bus.
    void openSettings() {
        ASSERT_NO_FATAL_FAILURE(openTrayMenu());
        const QString settings = text(QStringLiteral("menu.settings"));
        // The items from the bottom: Quit, then Settings…
        keyboard.tapKeysym({}, kUp);
        EXPECT_TRUE(waitForFocus([&](const AccessibleNode& node) {
            return isMenuItemRole(node.role) && node.name == text(QStringLiteral("menu.quit"));
        })) << dump();
        keyboard.tapKeysym({}, kUp);
        EXPECT_TRUE(waitForFocus([&](const AccessibleNode& node) { return isMenuItemRole(node.role) && node.name == settings; }))
            << dump();
        keyboard.tapKeysym({}, kReturn);
        ASSERT_TRUE(shown([&](const AccessibleNode& node) {
            return node.depth == 1 && node.name == text(QStringLiteral("settings.tab.general"));
        })) << dump();
    }

    // The popup is there as a menu of items, the highlighted one the only focus, and the keys move it.
    void expectMenuFocus(const QString& highlighted) {
        const QList<AccessibleNode> nodes = vontel->accessibleTree();
        bool menu = false;
        for (const AccessibleNode& node : nodes)
            menu = menu || (node.showing && isMenuRole(node.role));
        EXPECT_TRUE(menu) << describeTree(nodes).toStdString();
        // Nothing outside the menu says it has the focus, and one item inside it does.
        QList<AccessibleNode> focused = allFocused(nodes);
        focused.removeIf([](const AccessibleNode& node) { return isMenuRole(node.role); });
        ASSERT_EQ(focused.size(), 1) << describeTree(nodes).toStdString();
        EXPECT_TRUE(isMenuItemRole(focused.front().role)) << focused.front().role.toStdString();
        EXPECT_EQ(focused.front().name, highlighted);
    }

    XTestKeyboard keyboard;
    QTemporaryDir home;
    LoopbackHttpServer server;
    Desktop desktop;
    std::optional<Trayer> trayer;
    std::unique_ptr<VontelProcess> vontel;
};

TEST_P(ScreenReader, PopupMenusShowTheirItemsWithTheHighlightedOneFocused) {
    startProgram();
    // The panel, empty, in translation; the picker by Tab, its menu by Space.
    keyboard.tapKeysym({XTestKeyboard::kControlL}, kKey2);
    ASSERT_TRUE(waitForFocusNamed(text(QStringLiteral("popup.textToProcess")))) << dump();
    ASSERT_TRUE(tabTo(text(QStringLiteral("popup.aiService")))) << dump();
    const QString custom = text(QStringLiteral("provider.custom"));
    const std::optional<AccessibleNode> picker = focusedIn(tree());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->description, custom) << "the provider chosen";

    keyboard.tapKeysym({}, kSpace);
    ASSERT_TRUE(waitForFocus([&](const AccessibleNode& node) { return isMenuItemRole(node.role); })) << dump();
    expectMenuFocus(custom);
    EXPECT_TRUE(shown([](const AccessibleNode& node) { return isMenuItemRole(node.role) && node.name == QStringLiteral("DeepSeek"); }));
    // The configured providers in their order: DeepSeek comes before the custom one.
    keyboard.tapKeysym({}, kUp);
    ASSERT_TRUE(waitForFocusNamed(QStringLiteral("DeepSeek"))) << dump();
    expectMenuFocus(QStringLiteral("DeepSeek"));
    keyboard.tapKeysym({}, kEscape);
    ASSERT_TRUE(waitForFocusNamed(text(QStringLiteral("popup.aiService")))) << dump();
    for (const AccessibleNode& node : tree())
        EXPECT_FALSE(node.showing && isMenuRole(node.role)) << "a closed menu is still shown";
    keyboard.tapKeysym({}, kEscape);

    // Settings → General → Language: named by what it sets, its value the language shown.
    openSettings();
    const QString languageName = language() == AppLanguage::en ? QStringLiteral("English") : QStringLiteral("简体中文");
    ASSERT_TRUE(tabTo(text(QStringLiteral("settings.general.language")))) << dump();
    EXPECT_EQ(focusedIn(tree())->description, languageName);
    keyboard.tapKeysym({}, kSpace);
    ASSERT_TRUE(waitForFocus([&](const AccessibleNode& node) { return isMenuItemRole(node.role); })) << dump();
    expectMenuFocus(languageName);
    keyboard.tapKeysym({}, kDown);
    const QString next = language() == AppLanguage::en ? QStringLiteral("简体中文") : QStringLiteral("繁體中文");
    ASSERT_TRUE(waitForFocusNamed(next)) << dump();
    expectMenuFocus(next);
    keyboard.tapKeysym({}, kEscape);
    EXPECT_TRUE(waitForFocusNamed(text(QStringLiteral("settings.general.language")))) << dump();
    EXPECT_TRUE(vontel->isRunning());
}

// An accessible name that is a program's identifier rather than words: an icon's id
// ("check-bold", "chevron.up.chevron.down") or a name in camel case.
bool looksLikeAnIdentifier(const QString& name) {
    static const QRegularExpression dashedOrDotted(QStringLiteral("^[a-z0-9]+([-.][a-z0-9]+)+$"));
    static const QRegularExpression camel(QStringLiteral("^[a-z]+([A-Z][a-z0-9]*)+$"));
    return dashedOrDotted.match(name).hasMatch() || camel.match(name).hasMatch();
}

TEST_P(ScreenReader, EveryNameIsTheInterfacesWordsAndSaysWhatItNames) {
    auto window = TextWindowClient::start(TextWindowClient::Toolkit::Gtk, kWritten);
    ASSERT_TRUE(window->waitReady());
    startProgram();
    server.enqueue(grammarAnswerWith(QStringLiteral("Yesterday I went to the library."),
                                     {{QStringLiteral("go"), QStringLiteral("went"), QStringLiteral("一般过去时"),
                                       QStringLiteral("yesterday 表示过去，动词用过去式 went。")}},
                                     QStringLiteral("昨天我去了图书馆。"), QStringLiteral("注意时态。")));
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                                            QString::number(window->windowId())}),
              0);
    ASSERT_EQ(window->request(QStringLiteral("select 0 %1").arg(kWritten.size())), QStringLiteral("ok"));
    keyboard.tapKeysym({XTestKeyboard::kControlL, XTestKeyboard::kShiftL}, kKeyG);
    ASSERT_TRUE(shown([](const AccessibleNode& node) { return node.name == QStringLiteral("went"); }, 20s)) << dump();

    // The chip: a button that opens its explanation, whose bubble says what was replaced, in words.
    ASSERT_TRUE(waitForFocusNamed(text(QStringLiteral("popup.textToProcess")))) << dump();
    ASSERT_TRUE(tabTo(QStringLiteral("went"))) << dump();
    EXPECT_EQ(focusedIn(tree())->role, QStringLiteral("push button"));
    const QString replaced = text(QStringLiteral("popup.replacedWith"), QStringLiteral("go"), QStringLiteral("went"));
    EXPECT_TRUE(shown([&](const AccessibleNode& node) { return node.depth == 1 && node.name == replaced; })) << dump();

    QList<AccessibleNode> seen = tree();
    for (const AccessibleNode& node : seen) {
        if (node.depth == 1 && node.showing && node.extents.height() > 100) {
            EXPECT_EQ(node.name, text(QStringLiteral("tool.grammar"))) << "the panel's window";
        }
        EXPECT_NE(node.name, text(QStringLiteral("popup.aiService")) + text(QStringLiteral("provider.custom")));
    }
    EXPECT_TRUE(shown([&](const AccessibleNode& node) { return node.name == text(QStringLiteral("popup.grammarResult")); }));
    keyboard.tapKeysym({}, kEscape);

    // Every pane of the settings.
    openSettings();
    for (const char* pane : {"settings.tab.general", "settings.tab.provider", "settings.tab.shortcuts", "settings.tab.about"}) {
        ASSERT_TRUE(vontel->pressAccessible(text(QLatin1String(pane)))) << pane << "\n" << dump();
        QTest::qWait(500);
        seen += tree();
    }
    for (const AccessibleNode& node : seen) {
        if (!node.showing)
            continue;
        EXPECT_FALSE(looksLikeAnIdentifier(node.name)) << node.role.toStdString() << " \"" << node.name.toStdString() << "\"";
        if (node.role == QLatin1String("push button")) {
            EXPECT_FALSE(node.name.isEmpty()) << "an unnamed button at " << node.extents.x() << "," << node.extents.y();
        }
        if (language() != AppLanguage::en) {
            for (const char* english : {"Good to Know", "Replace", "Language", "General"})
                EXPECT_NE(node.name, QLatin1String(english));
        }
    }
    EXPECT_TRUE(vontel->isRunning());
}

TEST_P(ScreenReader, TheRecordersRefusalReachesTheFocusedPlateAndGoesWithEscape) {
    startProgram();
    openSettings();
    ASSERT_TRUE(vontel->pressAccessible(text(QStringLiteral("settings.tab.shortcuts")))) << dump();
    Localization::apply(language());
    const QString title = ShortcutNames::translateClipboard().title();
    const QString plate = L(QStringLiteral("shortcut.plateName"), title, QStringLiteral("Ctrl+1"));
    const QString refusal = L(QStringLiteral("shortcut.inUse"), QStringLiteral("Ctrl+A"),
                              L(QStringLiteral("shortcut.reserved.selectAll")));
    Localization::apply(AppLanguage::en);
    ASSERT_TRUE(tabTo(plate)) << dump();
    keyboard.tapKeysym({}, kSpace);
    ASSERT_TRUE(waitForFocus([&](const AccessibleNode& node) { return node.name != plate && node.role == QLatin1String("push button"); }))
        << "recording changes what the plate shows\n" << dump();
    keyboard.tapKeysym({XTestKeyboard::kControlL}, kKeyA);
    const std::optional<AccessibleNode> refused =
        waitForFocus([&](const AccessibleNode& node) { return node.description == refusal; });
    EXPECT_TRUE(refused) << dump();

    keyboard.tapKeysym({}, kEscape);
    ASSERT_TRUE(waitForFocusNamed(plate)) << dump();
    EXPECT_EQ(focusedIn(tree())->description, QString());
    for (const AccessibleNode& node : tree()) {
        EXPECT_FALSE(node.showing && (node.name.contains(refusal) || node.text.contains(refusal) ||
                                      node.description.contains(refusal)))
            << "the refusal outlived its recording";
    }
    EXPECT_TRUE(vontel->isRunning());
}

TEST_P(ScreenReader, AnAnswersTablesAndFormulasReadInPlaceAndTheAnswerIsOneTabStop) {
    auto window = TextWindowClient::start(TextWindowClient::Toolkit::Gtk, kWritten);
    ASSERT_TRUE(window->waitReady());
    startProgram();
    // Forty sections, each with a table and a code block: the answer stays one stop.
    QString answer = QStringLiteral("能量公式 \\(E=mc^2\\) 写在句中。\n\n"
                                    "| 名称 | 说明 |\n|---|---|\n| 能量 | 质能 |\n| 动量 | 运动 |\n\n"
                                    "\\[\\int_0^1 x^2 dx = \\frac{1}{3}\\]\n\n"
                                    "- 第一项：能量公式 \\(E=mc^2\\)\n- 第二项\n\n");
    for (int i = 1; i < 40; ++i) {
        answer += QStringLiteral("## 第 %1 节\n\n| 列 | 值 |\n|---|---|\n| a | %1 |\n\n```python\nprint(%1)\n```\n\n").arg(i);
    }
    QStringList pieces;
    for (qsizetype at = 0; at < answer.size(); at += 400)
        pieces << answer.mid(at, 400);
    server.enqueue(pacedChatStream(pieces, 20ms, 2048));
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                                            QString::number(window->windowId())}),
              0);
    ASSERT_EQ(window->request(QStringLiteral("select 0 %1").arg(kWritten.size())), QStringLiteral("ok"));
    keyboard.tapKeysym({XTestKeyboard::kControlL, XTestKeyboard::kAltL}, kKeyT);
    const QString replace = text(QStringLiteral("popup.replace"));
    ASSERT_TRUE(shown([&](const AccessibleNode& node) { return node.name == replace; }, 30s)) << dump();
    ASSERT_TRUE(shown([](const AccessibleNode& node) { return node.name == QStringLiteral("第 39 节"); }, 10s))
        << "the whole answer\n" << dump();

    const QList<AccessibleNode> nodes = tree();
    const auto has = [&](const std::function<bool(const AccessibleNode&)>& wanted) {
        return std::any_of(nodes.begin(), nodes.end(), wanted);
    };
    // The table with its header cells, its cells by what they hold.
    EXPECT_TRUE(has([](const AccessibleNode& node) { return node.role == QLatin1String("table"); })) << dump();
    for (const QString& header : {QStringLiteral("名称"), QStringLiteral("说明")}) {
        EXPECT_TRUE(has([&](const AccessibleNode& node) {
            return node.role.endsWith(QLatin1String("column header")) && node.name == header;
        })) << header.toStdString() << "\n" << describeTree(nodes).toStdString();
    }
    EXPECT_TRUE(has([](const AccessibleNode& node) {
        return node.role == QLatin1String("table cell") && node.name == QStringLiteral("质能");
    }));
    // The formulas by their source: the inline one in its place in the sentence and in the list
    // item, the display one on its own.
    EXPECT_TRUE(has([](const AccessibleNode& node) { return node.name == QStringLiteral("能量公式 E=mc^2 写在句中。"); }))
        << describeTree(nodes).toStdString();
    Localization::apply(language());
    const QString listItem = markdown::MarkdownStrings::listItemDescription(markdown::MarkdownStrings::listDescription(2), 1,
                                                                  QStringLiteral("第一项：能量公式 E=mc^2"));
    Localization::apply(AppLanguage::en);
    EXPECT_TRUE(has([&](const AccessibleNode& node) { return node.name == listItem; })) << describeTree(nodes).toStdString();
    EXPECT_TRUE(has([](const AccessibleNode& node) {
        return node.role != QLatin1String("filler") && node.name == QStringLiteral("\\int_0^1 x^2 dx = \\frac{1}{3}");
    })) << describeTree(nodes).toStdString();
    for (const AccessibleNode& node : nodes)
        EXPECT_FALSE(node.name.contains(QChar(0xFFFC))) << node.name.toStdString();

    // From the answer, one Tab reaches the follow-up field; its own controls are inside it: Return
    // goes in, Escape comes back out.
    const QString answerName = text(QStringLiteral("popup.translation"));
    ASSERT_TRUE(tabTo(answerName, 10)) << dump();
    EXPECT_EQ(focusedIn(tree())->description, text(QStringLiteral("popup.answerControls"))) << "how to reach them";
    keyboard.tapKeysym({}, kReturn);
    EXPECT_TRUE(waitForFocus([&](const AccessibleNode& node) { return node.name != answerName; })) << dump();
    keyboard.tapKeysym({}, kTab);
    keyboard.tapKeysym({}, kEscape);
    EXPECT_TRUE(waitForFocusNamed(answerName)) << "Escape inside the answer leaves the panel open\n" << dump();
    keyboard.tapKeysym({}, kTab);
    EXPECT_TRUE(waitForFocusNamed(text(QStringLiteral("popup.followUpTranslation")))) << dump();
    keyboard.tapKeysym({}, kEscape);
    EXPECT_TRUE(vontel->isRunning());
}

// The same, heard through Orca itself: what it says is what a user of the program hears.
class Spoken : public ScreenReader {
protected:
    void SetUp() override {
        ScreenReader::SetUp();
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("orca")).isEmpty()) << "scripts/setup installs orca";
        ASSERT_TRUE(orca.start()) << "Orca did not start on the session's accessibility bus";
    }
    void TearDown() override {
        // Whatever Orca met of the program, it met whole: no element it had to give up as gone, no
        // change it was handed in place of words. The test's own GTK window is not the program's.
        EXPECT_EQ(orca.zombiesOf(QStringLiteral("Vontel")), QStringList());
        EXPECT_EQ(orca.logLinesWith(QStringLiteral("bad content")), QStringList());
        ScreenReader::TearDown();
        orca.stop();
    }

    // Waits for Orca to say `words` after `from`; the failure shows what it said instead.
    void expectSaid(const QString& words, qsizetype from, const char* what) {
        EXPECT_FALSE(orca.waitToSay(words, from).isEmpty())
            << what << ": \"" << words.toStdString() << "\" never said; said:\n" << orca.spokenSince(from);
    }

    // The window's text selected and its grammar asked for, with an answer queued; from marks what Orca
    // says after the shortcut.
    void askForGrammar(TextWindowClient& window, qsizetype& from) {
        server.enqueue(grammarAnswer());
        selectInWindow(window);
        from = orca.mark();
        keyboard.tapKeysym({XTestKeyboard::kControlL, XTestKeyboard::kShiftL}, kKeyG);
    }

    void selectInWindow(TextWindowClient& window) {
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                                                QString::number(window.windowId())}),
                  0);
        ASSERT_EQ(window.request(QStringLiteral("select 0 %1").arg(kWritten.size())), QStringLiteral("ok"));
    }

    OrcaScreenReader orca;
};

TEST_P(Spoken, AStreamedAnswerItsTableItsCodeAndCopiedAreSaid) {
    auto window = TextWindowClient::start(TextWindowClient::Toolkit::Gtk, kWritten);
    ASSERT_TRUE(window->waitReady());
    startProgram();
    const QString answer = QStringLiteral("昨天我去了图书馆。\n\n"
                                          "| 名称 | 说明 |\n|---|---|\n| 能量 | 质能 |\n\n"
                                          "```python\ndef square(x):\n    return x * x\n```\n");
    QStringList pieces;
    for (qsizetype at = 0; at < answer.size(); at += 12)
        pieces << answer.mid(at, 12);
    server.enqueue(pacedChatStream(pieces, 20ms, 2048));
    selectInWindow(*window);
    const qsizetype asked = orca.mark();
    keyboard.tapKeysym({XTestKeyboard::kControlL, XTestKeyboard::kAltL}, kKeyT);
    // The answer's arrival, before any key: its name and its opening words.
    expectSaid(text(QStringLiteral("popup.spokenResult"), text(QStringLiteral("popup.translation")),
                    QStringLiteral("昨天我去了图书馆。")),
               asked, "the answer's arrival");

    // Into the answer: the table by its name and the cell the keys are on, then the next cell.
    const QString answerName = text(QStringLiteral("popup.translation"));
    ASSERT_TRUE(tabTo(answerName, 10)) << dump();
    qsizetype from = orca.mark();
    keyboard.tapKeysym({}, kReturn);
    Localization::apply(language());
    const QString tableName = markdown::MarkdownStrings::tableName({QStringLiteral("名称"), QStringLiteral("说明")});
    const QString code = markdown::MarkdownStrings::codeBlockName(QStringLiteral("def square(x):"));
    const QString copied = markdown::MarkdownStrings::codeCopiedLabel();
    const QString copy = markdown::MarkdownStrings::codeCopyLabel();
    Localization::apply(AppLanguage::en);
    expectSaid(tableName, from, "the table's name");
    expectSaid(QStringLiteral("名称"), from, "the cell the keys are on");
    from = orca.mark();
    keyboard.tapKeysym({}, kDown);
    expectSaid(QStringLiteral("能量"), from, "the cell below");

    // The code block's Copy and what Copy did, then its code.
    from = orca.mark();
    keyboard.tapKeysym({}, kTab);
    expectSaid(copy, from, "the code's Copy");
    from = orca.mark();
    keyboard.tapKeysym({}, kSpace);
    expectSaid(copied, from, "what Copy did");
    from = orca.mark();
    keyboard.tapKeysym({}, kTab);
    expectSaid(code, from, "the code block");
    expectSaid(QStringLiteral("def square(x)"), from, "the code");

    // Out of the answer and on to the follow-up field, the first time Tab reaches it.
    keyboard.tapKeysym({}, kEscape);
    ASSERT_TRUE(waitForFocusNamed(answerName)) << dump();
    from = orca.mark();
    keyboard.tapKeysym({}, kTab);
    expectSaid(text(QStringLiteral("popup.followUpTranslation")), from, "the follow-up field");
    keyboard.tapKeysym({}, kEscape);
    EXPECT_TRUE(vontel->isRunning());
}

TEST_P(Spoken, AGrammarResultAndAnErrorsReasonAreSaid) {
    auto window = TextWindowClient::start(TextWindowClient::Toolkit::Gtk, kWritten);
    ASSERT_TRUE(window->waitReady());
    startProgram();
    qsizetype from = 0;
    askForGrammar(*window, from);
    expectSaid(text(QStringLiteral("popup.spokenResult"), text(QStringLiteral("popup.grammarResult")),
                    QStringLiteral("She goes to school every day.")),
               from, "the grammar result");
    keyboard.tapKeysym({}, kEscape);
    ASSERT_TRUE(eventually([&] { return !shown([](const AccessibleNode& node) { return node.depth == 1 && node.extents.height() > 100; }, 1s); }, 10s));

    // A translation the service refuses: its reason is said as it arrives, reachable by Tab, and
    // given with Try Again.
    server.enqueue(ScriptedResponse::make(500, QByteArrayLiteral("{\"error\":{\"message\":\"e2e service down\"}}"),
                                          {{"Content-Type", "application/json"}}));
    selectInWindow(*window);
    from = orca.mark();
    keyboard.tapKeysym({XTestKeyboard::kControlL, XTestKeyboard::kAltL}, kKeyT);
    const QString retry = text(QStringLiteral("popup.retry"));
    ASSERT_TRUE(shown([&](const AccessibleNode& node) { return node.name == retry; }, 30s)) << dump();
    QString reason;
    for (const AccessibleNode& node : tree()) {
        if (node.name == retry)
            reason = node.description;
    }
    ASSERT_FALSE(reason.isEmpty()) << "Try Again says nothing of what failed\n" << dump();
    expectSaid(reason, from, "the error's reason as it arrives");
    from = orca.mark();
    ASSERT_TRUE(tabTo(reason)) << "the reason is not reachable by Tab\n" << dump();
    expectSaid(reason, from, "the reason, reached by Tab");
    keyboard.tapKeysym({}, kEscape);
    EXPECT_TRUE(vontel->isRunning());
}

TEST_P(Spoken, TheRecordersPressKeysAndItsRefusalAreSaid) {
    startProgram();
    openSettings();
    ASSERT_TRUE(vontel->pressAccessible(text(QStringLiteral("settings.tab.shortcuts")))) << dump();
    Localization::apply(language());
    const QString plate =
        L(QStringLiteral("shortcut.plateName"), ShortcutNames::translateClipboard().title(), QStringLiteral("Ctrl+1"));
    const QString refusal =
        L(QStringLiteral("shortcut.inUse"), QStringLiteral("Ctrl+C"), L(QStringLiteral("shortcut.reserved.copy")));
    Localization::apply(AppLanguage::en);
    ASSERT_TRUE(tabTo(plate)) << dump();
    qsizetype from = orca.mark();
    keyboard.tapKeysym({}, kSpace);
    expectSaid(text(QStringLiteral("shortcut.pressKeys")), from, "recording");
    // A chord applications keep for themselves: refused, and why is said while the keys stay here.
    from = orca.mark();
    keyboard.tapKeysym({XTestKeyboard::kControlL}, kKeyC);
    expectSaid(refusal, from, "the refusal");
    keyboard.tapKeysym({}, kEscape);
    ASSERT_TRUE(waitForFocusNamed(plate)) << dump();
    EXPECT_TRUE(vontel->isRunning());
}

TEST_P(Spoken, LeavingTheTraysRecentSubmenuIsSaid) {
    auto window = TextWindowClient::start(TextWindowClient::Toolkit::Gtk, kWritten);
    ASSERT_TRUE(window->waitReady());
    startProgram();
    // A result, so Recent holds an entry.
    qsizetype from = 0;
    askForGrammar(*window, from);
    ASSERT_FALSE(orca.waitToSay(QStringLiteral("She goes to school every day."), from).isEmpty())
        << orca.spokenSince(from);
    keyboard.tapKeysym({}, kEscape);
    ASSERT_TRUE(eventually([&] { return !shown([](const AccessibleNode& node) { return node.depth == 1 && node.extents.height() > 100; }, 1s); }, 10s));

    ASSERT_NO_FATAL_FAILURE(openTrayMenu());
    const QString recent = text(QStringLiteral("menu.openRecent"));
    const auto onRecent = [&](const AccessibleNode& node) { return isMenuItemRole(node.role) && node.name == recent; };
    for (int i = 0; i < 8 && !waitForFocus(onRecent, 1s); ++i)
        keyboard.tapKeysym({}, kUp);
    ASSERT_TRUE(waitForFocus(onRecent)) << dump();
    from = orca.mark();
    keyboard.tapKeysym({}, kRight);
    expectSaid(QStringLiteral("Yesterday I go"), from, "the entry in Recent");
    // Back out to Recent: the keys are on it again, and Orca says so.
    from = orca.mark();
    keyboard.tapKeysym({}, kLeft);
    expectSaid(recent, from, "back on Recent");
    keyboard.tapKeysym({}, kEscape);
    EXPECT_TRUE(vontel->isRunning());
}

INSTANTIATE_TEST_SUITE_P(Languages, Spoken,
                         ::testing::Values(Language{AppLanguage::en, "English"},
                                           Language{AppLanguage::zhHans, "SimplifiedChinese"}),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Languages, ScreenReader,
                         ::testing::Values(Language{AppLanguage::en, "English"},
                                           Language{AppLanguage::zhHans, "SimplifiedChinese"}),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vontel::test
