// The grammar panel of the built program in a Simplified Chinese interface, worked from the keyboard
// alone and read over the accessibility bus: Tab reaches every control in the order on screen, each
// correction chip among them, every one named in Chinese by what it shows and does, and a chip with
// the keyboard on it shows its explanation.
#include "DesktopClients.h"
#include "LoopbackHttpServer.h"
#include "LoopbackProvider.h"
#include "QStringPrinter.h"
#include "TextWindowClient.h"
#include "VontelProcess.h"
#include "XTestKeyboard.h"

#include "core/Localization.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

namespace vontel::test {
namespace {

using namespace std::chrono_literals;

// X keysyms for Latin-1 characters equal their character codes, so 'g' serves as it is; Tab and
// Escape have no such character keysym and are given by number.
constexpr xcb_keysym_t kKeyG = 'g';
constexpr xcb_keysym_t kTab = 0xff09;
constexpr xcb_keysym_t kEscape = 0xff1b;

const QString kApiKey = QStringLiteral("sk-e2e-5c2b9a7e10f3d4c8");
const QString kModel = QStringLiteral("e2e-model");
const QString kWritten =
    QStringLiteral("Yesterday I go to the library and borrow two book. He don't know the library have a cafe.");
const QString kCorrected =
    QStringLiteral("Yesterday I went to the library and borrowed two books. He doesn't know the library has a cafe.");
// Each row is original, corrected, pattern, explanation, the order grammarAnswerWith reads by
// index. The test takes index 1 as a chip's name and index 3 as its explanation, and expects Tab
// to meet the chips in row order. An explanation must not be empty, or the chip's checks would be
// skipped.
const QList<QStringList> kCorrections{
    {QStringLiteral("go"), QStringLiteral("went"), QStringLiteral("一般过去时"), QStringLiteral("yesterday 表示过去，动词用过去式 went。")},
    {QStringLiteral("borrow"), QStringLiteral("borrowed"), QStringLiteral("一般过去时"), QStringLiteral("与前一个动作时态一致，用 borrowed。")},
    {QStringLiteral("book"), QStringLiteral("books"), QStringLiteral("名词复数"), QStringLiteral("two 后面的可数名词用复数 books。")},
    {QStringLiteral("don't"), QStringLiteral("doesn't"), QStringLiteral("主谓一致"), QStringLiteral("主语 he 是第三人称单数，用 doesn't。")},
    {QStringLiteral("have"), QStringLiteral("has"), QStringLiteral("主谓一致"), QStringLiteral("the library 是单数，动词用 has。")},
};

// The settings, the key and the text window are all in place before the program starts, because it
// runs as a separate process on the home folder prepared here. The window stands in for the
// application whose text is checked, and the loopback server for the AI service.
class KeyboardChineseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(keyboard.isValid());
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(useLoopbackProvider(home.path(), server, kModel, kApiKey));
        // Opens the same file useLoopbackProvider has just written and adds the interface language
        // to it. The sync puts it on disk before the program is launched.
        QSettings settings(QDir(home.path()).filePath(QStringLiteral(".config/Vontel/Vontel.conf")), QSettings::IniFormat);
        settings.setValue(QLatin1String(Localization::kSelectionKey), QStringLiteral("zh-Hans"));
        settings.sync();
        window = TextWindowClient::start(TextWindowClient::Toolkit::Gtk, kWritten);
        ASSERT_TRUE(window->waitReady());
        vontel = std::make_unique<VontelProcess>(home.path());
        vontel->start();
        ASSERT_TRUE(vontel->waitReady()) << vontel->logText().toStdString();
    }
    void TearDown() override {
        // The program ends before its key is cleared from the keyring. GoogleTest also calls this
        // after a failed SetUp, when vontel may still be null; reset accepts that.
        vontel.reset();
        forgetLoopbackProvider();
    }

    // The result points into the list passed in, so callers keep that list in a named variable
    // while they use the node. With several focused nodes the first in tree order wins; with none
    // the result is null.
    const AccessibleNode* focused(const QList<AccessibleNode>& tree) const {
        for (const AccessibleNode& node : tree) {
            if (node.focused && node.showing)
                return &node;
        }
        return nullptr;
    }

    XTestKeyboard keyboard;
    QTemporaryDir home;
    LoopbackHttpServer server;
    std::unique_ptr<TextWindowClient> window;
    std::unique_ptr<VontelProcess> vontel;
};

TEST_F(KeyboardChineseTest, TabReachesEveryControlAndChipNamedInChineseAndAChipShowsItsExplanation) {
    // Queued before the shortcut is pressed, so the answer is waiting when the program's request
    // arrives.
    server.enqueue(grammarAnswerWith(kCorrected, kCorrections, QStringLiteral("昨天我去图书馆借了两本书。"),
                                     QStringLiteral("写完后检查每个动词的时态。")));
    // With --sync, xdotool returns only once the window is active; the selection and the shortcut
    // that follow depend on that.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                                            QString::number(window->windowId())}),
              0);
    ASSERT_EQ(window->request(QStringLiteral("select 0 %1").arg(kWritten.size())), QStringLiteral("ok"));
    keyboard.tapKeysym({XTestKeyboard::kControlL, XTestKeyboard::kShiftL}, kKeyG);
    ASSERT_TRUE(eventually(
        [this] {
            // The corrected sentence also contains "doesn't", but the whole name must match, so
            // only an element named by that word alone ends the wait.
            for (const AccessibleNode& node : vontel->accessibleTree()) {
                if (node.showing && node.name == QStringLiteral("doesn't"))
                    return true;
            }
            return false;
        },
        20s))
        << describeTree(vontel->accessibleTree()).toStdString() << vontel->logText().toStdString();

    // From the text, Tab goes round every stop once; each is named as it shows in Chinese.
    struct Stop {
        QString name;
        // For a chip: its explanation, in its description and in the bubble it opens.
        QString explanation = {};
    };
    // A stop given only a name keeps an empty explanation, which marks it as no chip. Five
    // controls, five chips and four more stops make 14 Tabs, and the last returns to the text
    // field where the round began.
    QList<Stop> stops{{QStringLiteral("工具")}, {QStringLiteral("AI 服务")}, {QStringLiteral("检查")},
                      {QStringLiteral("复制修改后的文本")}, {QStringLiteral("替换")}};
    for (const QStringList& correction : kCorrections)
        stops.append({correction.value(1), correction.value(3)});
    stops += QList<Stop>{{QStringLiteral("补充背景或提出修改要求…")}, {QStringLiteral("固定面板")},
                         {QStringLiteral("宽版布局")}, {QStringLiteral("待处理的文本")}};
    // The round is counted from the text field, so the focus must be there before the first Tab.
    ASSERT_TRUE(eventually(
        [this] {
            const QList<AccessibleNode> tree = vontel->accessibleTree();
            const AccessibleNode* node = focused(tree);
            return node && node->name == QStringLiteral("待处理的文本");
        },
        10s))
        << describeTree(vontel->accessibleTree()).toStdString();
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.name.toStdString());
        keyboard.tapKeysym({}, kTab);
        QList<AccessibleNode> tree;
        // One Tab is sent per stop and then only the focus is polled. An extra, missing or
        // misplaced stop therefore fails under the expected name, and the assertion ends the test,
        // since later stops would be out of step.
        const bool reached = eventually(
            [&] {
                // Kept outside the lambda so that the checks below and the failure message read
                // the snapshot last polled.
                tree = vontel->accessibleTree();
                const AccessibleNode* node = focused(tree);
                return node && node->name == stop.name;
            },
            10s);
        ASSERT_TRUE(reached) << describeTree(tree).toStdString();
        const AccessibleNode* node = focused(tree);
        EXPECT_NE(node->role, QStringLiteral("filler"));
        if (stop.name == QStringLiteral("工具")) {
            EXPECT_EQ(node->description, QStringLiteral("语法检查")) << "the tool chosen";
        }
        if (stop.explanation.isEmpty())
            continue;
        EXPECT_TRUE(node->description.contains(stop.explanation)) << node->description.toStdString();
        const bool bubbleShown = eventually(
            [&] {
                for (const AccessibleNode& each : vontel->accessibleTree()) {
                    // The chip's own description holds the explanation too. Asking for depth 1 and
                    // an exact match finds the bubble as a top-level element instead of the chip
                    // inside the panel.
                    if (each.depth == 1 && each.showing && each.description == stop.explanation)
                        return true;
                }
                return false;
            },
            10s);
        EXPECT_TRUE(bubbleShown) << describeTree(vontel->accessibleTree()).toStdString();
    }
    keyboard.tapKeysym({}, kEscape);
    EXPECT_TRUE(vontel->isRunning());
}

} // namespace
} // namespace vontel::test
