// The panel from the keyboard alone: Tab and Shift+Tab visit every control in the order they stand
// on screen, Ctrl+Tab leaves the editor too, each control acts on Space and Return, and the kit's
// focus ring shows where the keyboard is, in both appearances.
#include "PopupViewFixture.h"

#include "core/Localization.h"

#include "kit/style/FocusRing.h"
#include "kit/style/FocusRingOverlay.h"
#include "markdown/ui/code/CodeBlockView.h"
#include "markdown/ui/table/TableGrid.h"
#include "panel/content/SpacedText.h"
#include "panel/content/SubmitButton.h"
#include "widgets/editor/QuickTranslationTextEditor.h"
#include "widgets/picker/GlassProviderPicker.h"
#include "widgets/selector/GlassModeSelector.h"
#include "widgets/theme/GhostButton.h"

#include <QAccessible>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace vontel;
using namespace vontel::test;
using Mode = panel::ToolPanelModel::Mode;

namespace {

using Names = std::vector<std::string>;

class PopupViewKeyboardTest : public PopupViewFixture {
protected:
    // The view with the keyboard in its editor, as the panel opens.
    panel::PopupView& open() {
        panel::PopupView& content = view();
        content.activateWindow();
        settle();
        return content;
    }

    static QWidget* focused() { return QApplication::focusWidget(); }

    std::string nameOf(const QWidget* widget) {
        if (!widget)
            return "nothing";
        if (!view().isAncestorOf(widget))
            return std::string("outside: ") + widget->metaObject()->className();
        return widget->objectName().isEmpty() ? widget->metaObject()->className() : widget->objectName().toStdString();
    }

    // Presses the key on whatever has the keyboard, as the window would deliver it.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = focused();
        ASSERT_TRUE(target) << "nothing has the keyboard";
        QTest::keyClick(target, key, modifiers);
        settle();
    }

    // Where the keyboard goes with each of `count` presses of Tab (or Shift+Tab).
    Names walk(int count, bool backwards = false) {
        Names visited;
        for (int i = 0; i < count; ++i) {
            if (backwards)
                press(Qt::Key_Backtab, Qt::ShiftModifier);
            else
                press(Qt::Key_Tab);
            visited.push_back(nameOf(focused()));
        }
        return visited;
    }

    // Tabs from the editor to the control; false when it is never reached.
    bool tabTo(const char* name) {
        for (int i = 0; i < 20; ++i) {
            if (nameOf(focused()) == name)
                return true;
            press(Qt::Key_Tab);
        }
        return false;
    }

};

enum class Scene { nothingAsked, noProvider, grammarResult, failedCheck, translationArriving, translationFinished };

class PopupViewTabOrderTest : public PopupViewKeyboardTest, public ::testing::WithParamInterface<Scene> {
protected:
    // Puts the panel in the scene; gives the order Tab visits from the editor on, back to it.
    Names arrange(Scene scene) {
        const Names header{"pinButton", "widthButton", "editor"};
        const auto then = [&header](Names names) {
            names.insert(names.end(), header.begin(), header.end());
            return names;
        };
        const CorrectionResult result =
            corrected(QStringLiteral("They're going home."), QStringLiteral("Their"), QStringLiteral("They're"));
        switch (scene) {
        case Scene::nothingAsked:
            configure(Kind::gemini);
            model().activate(Mode::grammar, QStringLiteral("Their going home."), true);
            return then({"modeSelector", "providerPicker", "submitButton"});
        case Scene::noProvider:
            model().activate(Mode::grammar, QStringLiteral("Hi"), true);
            return then({"modeSelector", "configureServiceButton", "submitButton"});
        case Scene::grammarResult:
            submitGrammar();
            answerGrammar(result);
            return then({"modeSelector", "providerPicker", "submitButton", "copyCorrectedText",
                         "replaceCorrectedText", "correctionChip", "followUpField"});
        case Scene::failedCheck:
            submitGrammar();
            answerGrammar(providers::LLMError::timedOut());
            return then({"modeSelector", "providerPicker", "submitButton", "errorMessage", "errorButton"});
        case Scene::translationArriving:
            // The picker and the submit button wait for the answer; Replace for its end.
            piece(startTranslating(), QStringLiteral("Hello"));
            return then({"modeSelector", "copyTranslation", "translationAnswer"});
        case Scene::translationFinished: {
            const size_t stream = startTranslating();
            piece(stream, QStringLiteral("Hello world"));
            end(stream);
            return then({"modeSelector", "providerPicker", "submitButton", "copyTranslation", "replaceTranslation",
                         "translationAnswer", "followUpField"});
        }
        }
        return {};
    }
};

std::string sceneName(const ::testing::TestParamInfo<Scene>& info) {
    static const char* const names[] = {"NothingAsked", "NoProvider",          "GrammarResult",
                                        "FailedCheck",  "TranslationArriving", "TranslationFinished"};
    return names[int(info.param)];
}

} // namespace

TEST_P(PopupViewTabOrderTest, TabVisitsEveryControlInScreenOrderAndShiftTabGoesBack) {
    const Names order = arrange(GetParam());
    open();
    ASSERT_EQ(nameOf(focused()), "editor");
    EXPECT_EQ(walk(int(order.size())), order);
    Names back(order.rbegin() + 1, order.rend());
    back.push_back("editor");
    EXPECT_EQ(walk(int(back.size()), true), back);
    // Nothing typed on the way.
    EXPECT_FALSE(model().input().contains(QLatin1Char('\t')));
}

INSTANTIATE_TEST_SUITE_P(Scenes, PopupViewTabOrderTest,
                         ::testing::Values(Scene::nothingAsked, Scene::noProvider, Scene::grammarResult,
                                           Scene::failedCheck, Scene::translationArriving,
                                           Scene::translationFinished),
                         sceneName);

TEST_F(PopupViewKeyboardTest, CtrlTabLeavesTheEditorTooAndNoKeyTypesATab) {
    configure(Kind::gemini);
    model().activate(Mode::grammar, QStringLiteral("Their going home."), true);
    open();
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(nameOf(focused()), "modeSelector");
    // From the other controls as well.
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(nameOf(focused()), "providerPicker");
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(nameOf(focused()), "editor");
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(nameOf(focused()), "widthButton");
    EXPECT_EQ(model().input(), "Their going home.");

    // With nothing else to go to, Tab still types nothing.
    widgets::QuickTranslationTextEditor alone;
    alone.setText(QStringLiteral("a"));
    alone.show();
    alone.activateWindow();
    alone.setFocus();
    settle();
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)})
        QTest::keyClick(&alone, Qt::Key_Tab, modifiers);
    EXPECT_EQ(alone.text(), "a");
}

TEST_F(PopupViewKeyboardTest, EveryButtonActsOnSpaceAndOnReturn) {
    state().openTool(Mode::grammar); // a panel window for Replace to close
    submitGrammar(QStringLiteral("Their going home."));
    answerGrammar(corrected(QStringLiteral("They're going home."), QStringLiteral("Their"), QStringLiteral("They're")));
    open();
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Space ? "Space" : "Return");
        view().editor()->setFocus();

        ASSERT_TRUE(tabTo("pinButton"));
        const bool pinned = state().isPinned();
        press(key);
        EXPECT_NE(state().isPinned(), pinned);

        ASSERT_TRUE(tabTo("widthButton"));
        const bool wide = state().isWideLayout();
        press(key);
        EXPECT_NE(state().isWideLayout(), wide);

        ASSERT_TRUE(tabTo("copyCorrectedText"));
        clipboard.setText(QString());
        press(key);
        EXPECT_EQ(clipboard.text(), "They're going home.");

        ASSERT_TRUE(tabTo("submitButton"));
        const size_t calls = provider(Kind::gemini).grammarCalls.size();
        press(key);
        ASSERT_EQ(provider(Kind::gemini).grammarCalls.size(), calls + 1);
        // The button waits for the answer: the keyboard goes back to the text, not to the top.
        EXPECT_EQ(nameOf(focused()), "editor");
        answerGrammar(
            corrected(QStringLiteral("They're going home."), QStringLiteral("Their"), QStringLiteral("They're")));
    }

    ASSERT_TRUE(tabTo("replaceCorrectedText"));
    clipboard.setText(QString());
    press(Qt::Key_Return);
    EXPECT_EQ(clipboard.text(), "They're going home.");
    EXPECT_TRUE(popup->calls.contains("close"));
}

TEST_F(PopupViewKeyboardTest, TheSelectorSwitchesOnSpaceAndReturnAndThePickerOpensItsMenu) {
    configure(Kind::gemini);
    configure(Kind::deepseek);
    model().activate(Mode::grammar, QStringLiteral("Hi"), true);
    open();
    ASSERT_TRUE(tabTo("modeSelector"));
    press(Qt::Key_Space);
    EXPECT_EQ(model().mode(), Mode::translation);
    press(Qt::Key_Return);
    EXPECT_EQ(model().mode(), Mode::grammar);
    EXPECT_EQ(nameOf(focused()), "modeSelector");

    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        ASSERT_TRUE(tabTo("providerPicker"));
        press(key);
        QMenu* menu = view().picker()->menu();
        ASSERT_TRUE(menu) << (key == Qt::Key_Space ? "Space" : "Return");
        EXPECT_TRUE(menu->isVisible());
        menu->close();
        settle();
    }
}

TEST_F(PopupViewKeyboardTest, AFollowUpSentFromTheKeyboardLeavesTheKeyboardInTheEditor) {
    submitGrammar();
    answerGrammar(corrected(QStringLiteral("They're going home."), QStringLiteral("Their"), QStringLiteral("They're")));
    open();
    ASSERT_TRUE(tabTo("followUpField"));
    QTest::keyClicks(focused(), "shorter");
    press(Qt::Key_Return);
    EXPECT_TRUE(state().isLoading());
    EXPECT_EQ(nameOf(focused()), "editor");
}

// A retry rebuilds the result: the button that had the keyboard is deleted, not hidden.
TEST_F(PopupViewKeyboardTest, ARetryFromTheKeyboardLeavesTheKeyboardInTheEditor) {
    submitGrammar();
    answerGrammar(providers::LLMError::timedOut());
    open();
    ASSERT_TRUE(tabTo("errorButton"));
    press(Qt::Key_Return);
    EXPECT_TRUE(state().isLoading());
    EXPECT_EQ(nameOf(focused()), "editor");
}

TEST_F(PopupViewKeyboardTest, TheFocusRingFollowsTheKeyboardAndStandsOutInBothAppearances) {
    submitGrammar();
    answerGrammar(corrected(QStringLiteral("They're going home."), QStringLiteral("Their"), QStringLiteral("They're")));
    open();
    kit::FocusRingOverlay* ring = view().focusRing();
    ASSERT_TRUE(ring);
    // Handed to the editor with the window: no ring.
    EXPECT_EQ(ring->target(), nullptr);

    for (int i = 0; i < int(view().focusOrder().size()); ++i) {
        press(Qt::Key_Tab);
        QWidget* control = focused();
        SCOPED_TRACE(nameOf(control));
        ASSERT_EQ(ring->target(), control);
        ASSERT_TRUE(ring->isVisible());
        const QRect bounds(control->mapTo(&view(), QPoint()), control->size());
        const kit::FocusRingOverlay::Outline outline = kit::FocusRingOverlay::outline(control);
        const int centre = bounds.center().x();
        // A strip across the ring's top edge, and the ground beyond it.
        const int ringTop = outline.inside ? bounds.top() + int(kit::FocusRingOverlay::kInsideInset)
                                           : bounds.top() - int(kit::FocusRingOverlay::kGap + kit::FocusRing::kWidth);
        const QRect strip(centre - 2, ringTop, 5, int(kit::FocusRing::kWidth));
        const QPoint ground(centre, outline.inside ? ringTop + 6 : ringTop - 4);
        EXPECT_TRUE(ring->geometry().contains(strip));
        for (const platform::Appearance appearance : {platform::Appearance::light, platform::Appearance::dark}) {
            SCOPED_TRACE(appearance == platform::Appearance::dark ? "dark" : "light");
            platform::AppearanceValue::shared().setForced(appearance);
            EXPECT_GE(contrastOnPanel(view(), strip, ground), 3);
        }
        platform::AppearanceValue::shared().setForced(std::nullopt);
    }

    // The pointer takes the ring away, the next Tab brings it back.
    QTest::mouseClick(view().editor()->viewport(), Qt::LeftButton);
    settle();
    EXPECT_EQ(nameOf(focused()), "editor");
    EXPECT_EQ(ring->target(), nullptr);
    EXPECT_FALSE(ring->isVisible());
    press(Qt::Key_Tab);
    EXPECT_EQ(ring->target(), view().selector());
}

// A long answer scrolls from the keyboard where it has the focus: Tab reaches it after its header's
// buttons, and the arrows, Page Up and Down, Home and End move it and leave the focus in it.
TEST_F(PopupViewKeyboardTest, TheKeysScrollALongAnswerThatHasTheFocus) {
    const size_t stream = startTranslating();
    QString text;
    for (int i = 1; i <= 40; ++i)
        text += QStringLiteral("## Section %1\n\nA paragraph of the section, long enough to wrap at the panel's width.\n\n")
                    .arg(i);
    piece(stream, text);
    end(stream);
    view(600);
    ASSERT_TRUE(waitForDocument(text));
    open();
    ASSERT_TRUE(tabTo("translationAnswer"));
    QScrollBar* bar = area().translationScrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), bar->pageStep());
    struct Step {
        const char* name;
        Qt::Key key;
        std::function<int(int before)> expected;
    };
    const std::vector<Step> steps{
        {"Down", Qt::Key_Down, [bar](int before) { return before + bar->singleStep(); }},
        {"Page Down", Qt::Key_PageDown, [bar](int before) { return before + bar->pageStep(); }},
        {"End", Qt::Key_End, [bar](int) { return bar->maximum(); }},
        {"Down at the end", Qt::Key_Down, [bar](int) { return bar->maximum(); }},
        {"Up", Qt::Key_Up, [bar](int before) { return before - bar->singleStep(); }},
        {"Page Up", Qt::Key_PageUp, [bar](int before) { return before - bar->pageStep(); }},
        {"Home", Qt::Key_Home, [bar](int) { return bar->minimum(); }},
        {"Page Up at the top", Qt::Key_PageUp, [bar](int) { return bar->minimum(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int before = bar->value();
        press(step.key);
        EXPECT_EQ(bar->value(), step.expected(before));
        EXPECT_EQ(nameOf(focused()), "translationAnswer");
    }
}

// A screen reader hears every stop by what it shows and does, in the interface language: the
// tool selector with the tool chosen, the provider picker, the copy button, the follow-up field
// by its placeholder.
TEST_F(PopupViewKeyboardTest, EveryStopHasTheNameItShowsInTheInterfaceLanguage) {
    Localization::apply(AppLanguage::zhHans);
    submitGrammar();
    answerGrammar(corrected(QStringLiteral("They're going home."), QStringLiteral("Their"), QStringLiteral("They're")));
    open();
    const std::map<std::string, QString> names{
        {"pinButton", QStringLiteral("固定面板")},
        {"widthButton", QStringLiteral("宽版布局")},
        {"editor", QStringLiteral("待处理的文本")},
        {"modeSelector", QStringLiteral("工具")},
        {"providerPicker", QStringLiteral("AI 服务")},
        {"submitButton", QStringLiteral("检查")},
        {"copyCorrectedText", QStringLiteral("复制修改后的文本")},
        {"replaceCorrectedText", QStringLiteral("替换")},
        {"correctionChip", QStringLiteral("They're")},
        {"followUpField", QStringLiteral("补充背景或提出修改要求…")},
    };
    const QList<QWidget*> order = view().focusOrder();
    EXPECT_EQ(order.size(), qsizetype(names.size()));
    for (QWidget* control : order) {
        SCOPED_TRACE(nameOf(control));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr);
        const auto expected = names.find(nameOf(control));
        ASSERT_NE(expected, names.end());
        EXPECT_EQ(accessible->text(QAccessible::Name), expected->second);
        EXPECT_NE(accessible->role(), QAccessible::Client) << "a filler";
    }
    QAccessibleInterface* selector = QAccessible::queryAccessibleInterface(view().selector());
    EXPECT_EQ(selector->text(QAccessible::Description), QStringLiteral("语法检查"));
    model().activate(Mode::translation, QStringLiteral("Hallo"), true);
    settle();
    EXPECT_EQ(selector->text(QAccessible::Description), QStringLiteral("翻译"));
    Localization::apply(AppLanguage::en);
}

// A code block is dark in both appearances: the ring round its Copy shows on it in both.
TEST_F(PopupViewKeyboardTest, ACodeBlocksCopyShowsItsRingOnTheDarkBlockInBothAppearances) {
    const size_t stream = startTranslating();
    const QString text = QStringLiteral("Run it:\n\n```python\nprint('hello')\n```\n");
    piece(stream, text);
    end(stream);
    view();
    ASSERT_TRUE(waitForDocument(text));
    open();
    // The answer is one stop; its Copy is inside it.
    ASSERT_FALSE(tabTo("codeCopy"));
    ASSERT_TRUE(tabTo("translationAnswer"));
    press(Qt::Key_Return);
    ASSERT_EQ(nameOf(focused()), "codeCopy");
    QWidget* copy = focused();
    ASSERT_EQ(view().focusRing()->target(), copy);
    const QRect bounds(copy->mapTo(&view(), QPoint()), copy->size());
    // A strip across the ring's left edge, and the block beside it.
    const int ringLeft = bounds.left() - int(kit::FocusRingOverlay::kGap + kit::FocusRing::kWidth);
    const QRect strip(ringLeft, bounds.center().y() - 2, int(kit::FocusRing::kWidth), 5);
    const QPoint ground(ringLeft - 4, bounds.center().y());
    for (const platform::Appearance appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        SCOPED_TRACE(appearance == platform::Appearance::dark ? "dark" : "light");
        platform::AppearanceValue::shared().setForced(appearance);
        settle();
        EXPECT_GE(contrastOnPanel(view(), strip, ground), 3);
    }
    platform::AppearanceValue::shared().setForced(std::nullopt);
}

namespace {

// Stops whose drawn shape is not their row.
enum class Shaped { table, code, errorReason };

class PopupViewRingShapeTest : public PopupViewKeyboardTest, public ::testing::WithParamInterface<Shaped> {
protected:
    void answer(const QString& text) {
        const size_t stream = startTranslating();
        piece(stream, text);
        end(stream);
        view();
        ASSERT_TRUE(waitForDocument(text));
    }
    QRect inView(const QWidget* widget, const QRect& rect) { return rect.translated(widget->mapTo(&view(), QPoint())); }
};

const char* const kShapedNames[] = {"TableGrid", "WholeCodeBlock", "ErrorReasonWords"};
void PrintTo(Shaped shaped, std::ostream* out) { *out << kShapedNames[int(shaped)]; }
std::string shapedName(const ::testing::TestParamInfo<Shaped>& info) { return kShapedNames[int(info.param)]; }

} // namespace

// The ring goes round the table's grid, the whole code block when its code has the keys, and the
// words of an error's reason: not round the row each stands in.
TEST_P(PopupViewRingShapeTest, TheRingGoesRoundTheShapeDrawnNotTheRow) {
    QRect shape;
    switch (GetParam()) {
    case Shaped::table: {
        ASSERT_NO_FATAL_FAILURE(answer(QStringLiteral("Rates:\n\n| a | b |\n|---|---|\n| 1 | 2 |\n")));
        open();
        ASSERT_TRUE(tabTo("translationAnswer"));
        press(Qt::Key_Return);
        const auto* grid = view().findChild<markdown::TableGrid*>();
        ASSERT_TRUE(grid);
        shape = inView(grid, grid->rect());
        break;
    }
    case Shaped::code: {
        ASSERT_NO_FATAL_FAILURE(answer(QStringLiteral("Run it:\n\n```python\nprint('hello')\n```\n")));
        open();
        ASSERT_TRUE(tabTo("translationAnswer"));
        press(Qt::Key_Return);
        ASSERT_EQ(nameOf(focused()), "codeCopy");
        press(Qt::Key_Tab);
        const auto* block = view().findChild<markdown::CodeBlockView*>();
        ASSERT_TRUE(block);
        ASSERT_TRUE(block->isAncestorOf(focused())) << nameOf(focused());
        shape = inView(block, block->rect());
        break;
    }
    case Shaped::errorReason: {
        submitGrammar();
        answerGrammar(providers::LLMError::timedOut());
        open();
        ASSERT_TRUE(tabTo("errorMessage"));
        const auto* message = view().findChild<panel::SpacedText*>(QStringLiteral("errorMessage"));
        ASSERT_TRUE(message);
        const int words = QFontMetrics(message->font()).horizontalAdvance(message->text());
        const QRect row = inView(message, message->rect());
        ASSERT_LT(words, row.width() - 40) << "the reason fills its row: nothing to tell apart";
        shape = QRect(row.center().x() - words / 2, row.top(), words, row.height());
        break;
    }
    }
    const kit::FocusRingOverlay* ring = view().focusRing();
    ASSERT_EQ(ring->target(), focused());
    ASSERT_TRUE(ring->isVisible());
    // Just outside the shape on every side: no farther than the ring's reach and a little room.
    const QRect drawn = ring->geometry();
    const int slack = int(std::ceil(kit::FocusRingOverlay::reach(kit::FocusRingOverlay::outline(focused())))) + 6;
    EXPECT_TRUE(drawn.contains(shape));
    EXPECT_LE(shape.left() - drawn.left(), slack);
    EXPECT_LE(drawn.right() - shape.right(), slack);
    EXPECT_LE(shape.top() - drawn.top(), slack);
    EXPECT_LE(drawn.bottom() - shape.bottom(), slack);
}

INSTANTIATE_TEST_SUITE_P(Stops, PopupViewRingShapeTest,
                         ::testing::Values(Shaped::table, Shaped::code, Shaped::errorReason), shapedName);

// In a long grammar result the keys that page scroll it from the correction chip that has the
// keyboard, which keeps it.
TEST_F(PopupViewKeyboardTest, TheKeysScrollALongResultFromAChip) {
    QString text = QStringLiteral("They're going home.");
    for (int i = 0; i < 80; ++i)
        text += QStringLiteral(" Another sentence follows, so the result is taller than the panel.");
    submitGrammar();
    view(500);
    answerGrammar(corrected(text, QStringLiteral("Their"), QStringLiteral("They're")));
    open();
    ASSERT_TRUE(tabTo("correctionChip"));
    QScrollBar* bar = area().grammarScrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), bar->pageStep());
    const int top = bar->value();
    press(Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), top + bar->pageStep());
    press(Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    press(Qt::Key_Home);
    EXPECT_EQ(bar->value(), bar->minimum());
    EXPECT_EQ(nameOf(focused()), "correctionChip");
}
