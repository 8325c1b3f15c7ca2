/*
 * Tests a plain-text editor that styles Markdown as it is typed, submits on Return or paste, and
 * stays in step with a model. The fixture wires a loop: an edit emits textEdited, the fake model
 * stores the text and emits changed, and that calls setText on the same editor. Most tests type,
 * paste or assign text, then inspect the model's value, the submit signal or the format ranges of
 * a block. The last test records paint events to see how much of the viewport a blinking or moving
 * caret repaints.
 */
#include "widgets/editor/MarkdownInputHighlighter.h"
#include "widgets/editor/QuickTranslationTextEditor.h"
#include "widgets/theme/Theme.h"

#include "QtPrinters.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace vontel::widgets;
using vontel::platform::Appearance;
using vontel::platform::AppearanceValue;

namespace {

// Stands in for the panel model's input: it republishes every assignment, as the model does.
class FakeInput : public QObject {
    Q_OBJECT
public:
    QString value;
    // Counts assignments from the editor and from the tests alike, so an unwanted echo shows up as
    // an extra write.
    int writes = 0;
    // Emits even when the text is unchanged. An editor that answered setText with textEdited would
    // therefore call back into this method again and again.
    void setValue(const QString& text) {
        ++writes;
        value = text;
        emit changed(text);
    }
signals:
    void changed(const QString& text);
};

class QuickTranslationTextEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppearanceValue::shared().setForced(Appearance::light);
        QObject::connect(&m_editor, &QuickTranslationTextEditor::textEdited, &m_input, &FakeInput::setValue);
        // Closes the loop. Both connections are direct, so a keystroke reaches the model and comes
        // back through setText before the key event has finished.
        QObject::connect(&m_input, &FakeInput::changed, &m_editor, &QuickTranslationTextEditor::setText);
        m_editor.resize(300, 120);
        m_editor.show();
        m_editor.setFocus();
    }
    void TearDown() override { AppearanceValue::shared().setForced(std::nullopt); }

    void paste(const QString& text) {
        // Replaces the content of the application's clipboard, which is not restored afterwards.
        QApplication::clipboard()->setText(text);
        m_editor.paste();
    }
    void moveCaretToEnd() {
        // textCursor() returns a copy, so moving it has no effect until it is set on the editor
        // again.
        QTextCursor cursor = m_editor.textCursor();
        cursor.movePosition(QTextCursor::End);
        m_editor.setTextCursor(cursor);
    }

    // The styling of a block as runs of "text:weight:family-kind", merged where they agree.
    QStringList runs(int blockNumber) const {
        const QTextBlock block = m_editor.document()->findBlockByNumber(blockNumber);
        QStringList result;
        // These ranges belong to the block's layout and lie over the text. They are separate from
        // the character formats stored in the document, which typing and undo work on.
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            const QTextCharFormat& format = range.format;
            QString description = block.text().mid(range.start, range.length);
            // DemiBold and anything heavier count as bold, so a semibold heading and bold text
            // both read ":bold".
            if (format.hasProperty(QTextFormat::FontWeight) && format.fontWeight() >= QFont::DemiBold)
                description += QStringLiteral(":bold");
            if (format.fontStyleHint() == QFont::Monospace)
                description += QStringLiteral(":mono");
            // Marks that a foreground is set, whatever its colour. The colour itself is checked in
            // the appearance test.
            if (format.hasProperty(QTextFormat::ForegroundBrush))
                description += QStringLiteral(":low");
            result << description;
        }
        return result;
    }

    FakeInput m_input;
    QuickTranslationTextEditor m_editor;
};

} // namespace

TEST_F(QuickTranslationTextEditorTest, ReturnSubmitsShiftReturnBreaksTheLine) {
    QSignalSpy submitted(&m_editor, &QuickTranslationTextEditor::submitted);
    QTest::keyClick(&m_editor, Qt::Key_Return);
    EXPECT_EQ(submitted.size(), 1) << "an empty editor still submits";
    QTest::keyClicks(&m_editor, QStringLiteral("one"));
    QTest::keyClick(&m_editor, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&m_editor, QStringLiteral("two"));
    EXPECT_EQ(submitted.size(), 1);
    EXPECT_EQ(m_input.value, QStringLiteral("one\ntwo"));
    // The keypad's Enter arrives with a modifier set, so submitting cannot depend on there being
    // no modifiers at all.
    QTest::keyClick(&m_editor, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(submitted.size(), 2);
    EXPECT_EQ(m_editor.text(), QStringLiteral("one\ntwo")) << "no line break from a submitting Return";
}

TEST_F(QuickTranslationTextEditorTest, ReturnWhileComposingOnlyConfirms) {
    QSignalSpy submitted(&m_editor, &QuickTranslationTextEditor::submitted);
    // A preedit text without a commit string: the editor is now composing, and "ni" is not yet
    // part of the document.
    QInputMethodEvent composing(QStringLiteral("ni"), {});
    QApplication::sendEvent(&m_editor, &composing);
    ASSERT_TRUE(m_editor.isComposing());
    QTest::keyClick(&m_editor, Qt::Key_Return);
    EXPECT_TRUE(submitted.isEmpty());
    EXPECT_FALSE(m_editor.text().contains(QLatin1Char('\n')));
    // An empty preedit with a commit string ends the composition and inserts the character as an
    // ordinary edit.
    QInputMethodEvent committed(QString(), {});
    committed.setCommitString(QStringLiteral("你"));
    QApplication::sendEvent(&m_editor, &committed);
    EXPECT_FALSE(m_editor.isComposing());
    EXPECT_EQ(m_input.value, QStringLiteral("你"));
}

TEST_F(QuickTranslationTextEditorTest, PasteSubmitsTheWholeTextUnlessBlank) {
    struct Case {
        const char* name;
        QString before;
        QString pasted;
        bool submits;
    };
    // The decision looks at the text after the paste, not at what was pasted. A single space
    // submits in the third case because "already " is not blank as a whole.
    const Case cases[] = {
        {"blank into empty", QString(), QStringLiteral("  \n"), false},
        {"words into empty", QString(), QStringLiteral("hello"), true},
        {"blank into words", QStringLiteral("already"), QStringLiteral(" "), true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        m_input.setValue(item.before);
        // The paste goes in at the caret, so the caret has to be at the end for the expected value
        // to be before + pasted.
        moveCaretToEnd();
        // Created anew for each case, so its count starts at zero.
        QSignalSpy submitted(&m_editor, &QuickTranslationTextEditor::submitted);
        paste(item.pasted);
        EXPECT_EQ(submitted.size(), item.submits ? 1 : 0);
        EXPECT_EQ(m_input.value, item.before + item.pasted) << "the binding holds the pasted text before submitting";
    }
}

TEST_F(QuickTranslationTextEditorTest, BindingRunsBothWaysWithoutEchoes) {
    QTest::keyClicks(&m_editor, QStringLiteral("ab"));
    EXPECT_EQ(m_input.value, QStringLiteral("ab"));
    EXPECT_EQ(m_input.writes, 2) << "one write per keystroke, none echoed back";

    const int writes = m_input.writes;
    m_input.setValue(QStringLiteral("new **text**"));
    EXPECT_EQ(m_editor.text(), QStringLiteral("new **text**"));
    EXPECT_EQ(m_input.writes, writes + 1) << "a text from the model is not written back";
    // Only the word between the markers carries a format; the asterisks stay in the text unstyled.
    EXPECT_EQ(runs(0), (QStringList{QStringLiteral("text:bold")})) << "shown styled";

    QTextCursor cursor = m_editor.textCursor();
    cursor.setPosition(2);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    m_editor.setTextCursor(cursor);
    m_input.setValue(QStringLiteral("new **text**"));
    // The same text comes back from the model after each keystroke. Replacing the document then
    // would throw away the caret and selection, so setText must leave an equal text alone.
    EXPECT_EQ(m_editor.textCursor().anchor(), 2) << "an equal text leaves the selection alone";
    EXPECT_EQ(m_editor.textCursor().position(), 5);
}

TEST_F(QuickTranslationTextEditorTest, StylingFollowsTheRules) {
    struct Case {
        const char* name;
        QString text;
        QList<QStringList> runs;
    };
    // The outer list has one entry per line and the inner one its styled runs, so {{}, {}} means
    // two lines without styling. Headings take one to three # signs at the start of the line,
    // followed by a space or by the line's end; in the latter case the next line becomes the
    // heading. Code inside a heading gets the low colour but keeps the heading's font, while code
    // inside bold turns monospaced.
    const Case cases[] = {
        {"two bold pairs", QStringLiteral("**a** and **b**"), {{QStringLiteral("a:bold"), QStringLiteral("b:bold")}}},
        {"bold across lines", QStringLiteral("**a\nb**"), {{}, {}}},
        {"code", QStringLiteral("use `git` ``"), {{QStringLiteral("git:mono:low")}}},
        {"headings", QStringLiteral("# Title\n### Three\n#### Four\n#x\n  # Indented"),
         {{QStringLiteral("Title:bold")}, {QStringLiteral("Three:bold")}, {}, {}, {}}},
        {"heading opener then text", QStringLiteral("#\ntext"), {{}, {QStringLiteral("text:bold")}}},
        {"code in heading keeps the heading font", QStringLiteral("# a `b`"),
         {{QStringLiteral("a `:bold"), QStringLiteral("b:bold:low"), QStringLiteral("`:bold")}}},
        {"code in bold is monospaced", QStringLiteral("**a `b` c**"),
         {{QStringLiteral("a `:bold"), QStringLiteral("b:mono:low"), QStringLiteral("` c:bold")}}},
        {"html is only text", QStringLiteral("<b>x</b>"), {{}}},
    };
    // All cases use the same editor, so each one also checks that the styling of the text before
    // it is gone.
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        m_input.setValue(item.text);
        // Fatal, so that the loop below does not index past the expected runs.
        ASSERT_EQ(m_editor.document()->blockCount(), item.runs.size());
        for (int i = 0; i < item.runs.size(); ++i)
            EXPECT_EQ(runs(i), item.runs[i]) << "block " << i;
    }
}

TEST_F(QuickTranslationTextEditorTest, UndoNeverUndoesStylingAndTypingAfterAStyledRunIsPlain) {
    m_input.setValue(QStringLiteral("**bold**"));
    moveCaretToEnd();
    ASSERT_EQ(runs(0), (QStringList{QStringLiteral("bold:bold")}));
    QTest::keyClicks(&m_editor, QStringLiteral(" x"));
    EXPECT_EQ(runs(0), (QStringList{QStringLiteral("bold:bold")})) << "typed text inherits nothing";
    // Reads the character format stored in the document, which has to stay plain even though the
    // caret came from a bold run.
    EXPECT_EQ(m_editor.textCursor().charFormat().fontWeight(), QFont::Normal);

    // The two typed characters form one undo step, so a single undo removes both. A styling change
    // recorded in the history would be undone first and leave the text as it was.
    m_editor.undo();
    EXPECT_EQ(m_editor.text(), QStringLiteral("**bold**")) << "undo takes back text, not a styling step";
    EXPECT_EQ(runs(0), (QStringList{QStringLiteral("bold:bold")}));
    EXPECT_EQ(m_input.value, QStringLiteral("**bold**")) << "undo is an edit the model hears about";
}

TEST_F(QuickTranslationTextEditorTest, AnEditRestylesOnlyTheChangedBlock) {
    QString text;
    for (int i = 0; i < 50; ++i)
        text += QStringLiteral("line **%1**\n").arg(i);
    m_input.setValue(text);
    // Loading the text has already styled its blocks, so the test looks at the difference from
    // here and not at the total.
    const int before = m_editor.highlighter()->styledBlockCount();
    QTextCursor cursor(m_editor.document()->findBlockByNumber(20));
    cursor.movePosition(QTextCursor::EndOfBlock);
    m_editor.setTextCursor(cursor);
    QTest::keyClicks(&m_editor, QStringLiteral(" `x`"));
    // Four characters are typed and one block is styled for each. Restyling all 51 blocks on each
    // key would add 204.
    EXPECT_EQ(m_editor.highlighter()->styledBlockCount() - before, 4) << "one block per keystroke";
    EXPECT_EQ(runs(20), (QStringList{QStringLiteral("20:bold"), QStringLiteral("x:mono:low")}));

    // A heading opener changes what the next line is, so that line is styled too.
    const int beforeOpener = m_editor.highlighter()->styledBlockCount();
    // The cursor is at the start of block 30, so the inserted break pushes that line's old text
    // down to block 31.
    cursor = QTextCursor(m_editor.document()->findBlockByNumber(30));
    cursor.insertText(QStringLiteral("#\n"));
    EXPECT_LE(m_editor.highlighter()->styledBlockCount() - beforeOpener, 3);
    // The heading run covers the asterisks too, as the line is one bold run from end to end.
    EXPECT_EQ(runs(31), (QStringList{QStringLiteral("line **30**:bold")})) << "the whole line is the heading";
}

TEST_F(QuickTranslationTextEditorTest, CodeColourFollowsTheAppearance) {
    m_input.setValue(QStringLiteral("`x`"));
    // Reads the ranges afresh on each call, because restyling replaces them. It needs at least one
    // range in the first block.
    const auto codeColour = [&] {
        return m_editor.document()->firstBlock().layout()->formats().first().format.foreground().color();
    };
    EXPECT_EQ(codeColour(), Theme::Neutral::textLow().light());
    // No text changes between the two checks, so the switch of appearance alone has to restyle the
    // code.
    AppearanceValue::shared().setForced(Appearance::dark);
    EXPECT_EQ(codeColour(), Theme::Neutral::textLow().dark());
    EXPECT_EQ(m_editor.palette().color(QPalette::Text), Theme::Neutral::textHigh().dark());
}

// Records where the widget it filters is repainted.
struct PaintRecorder : QObject {
    std::vector<QRegion> regions;
    // Returns false so that the widget still receives the event and paints as usual.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
    QRegion all() const {
        QRegion united;
        for (const QRegion& region : regions)
            united += region;
        return united;
    }
};

// The caret blinks while an answer streams beside the editor: each blink repaints the caret's
// place, not the whole text, and a caret that moves leaves nothing behind.
TEST_F(QuickTranslationTextEditorTest, TheCaretRepaintsOnlyItsOwnPlace) {
    // Shortens the blink for this test only. The old time is saved before the constructor body
    // changes it, and the destructor restores it even when a fatal assertion leaves the test
    // early.
    struct FastBlink {
        const int saved = QApplication::cursorFlashTime();
        FastBlink() { QApplication::setCursorFlashTime(100); }
        ~FastBlink() { QApplication::setCursorFlashTime(saved); }
    } fastBlink;
    m_input.setValue(QStringLiteral("Some text to translate\nand a second line of it"));
    // The editor has had focus since SetUp, under the normal flash time. Dropping and regaining
    // focus lets the caret start again with the short one.
    m_editor.clearFocus();
    m_editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_editor));
    m_editor.setFocus();
    moveCaretToEnd();
    // Lets the repaints caused by the new text, focus and caret position finish, so that they are
    // not recorded as blinks.
    QTest::qWait(100);

    PaintRecorder blinks;
    // The text is painted on the viewport and not on the editor's own frame. cursorRect() uses
    // viewport coordinates too, so regions and caret can be compared directly.
    m_editor.viewport()->installEventFilter(&blinks);
    // The flash time is a full on-and-off period, so 300 ms allows about six changes at 50 ms
    // each. Only two are required, which leaves room on a slow machine.
    QTest::qWait(300);
    m_editor.viewport()->removeEventFilter(&blinks);
    const QRect caret = m_editor.cursorRect();
    EXPECT_GE(blinks.regions.size(), 2u) << "the caret blinks";
    for (const QRegion& region : blinks.regions) {
        EXPECT_TRUE(region.intersects(caret));
        // The limits grow with the caret, so they hold for different font sizes. A caret 16 pixels
        // high allows 48 by 32, far less than the 300 by 120 editor.
        EXPECT_LE(region.boundingRect().width(), 3 * caret.height()) << region.boundingRect();
        EXPECT_LE(region.boundingRect().height(), 2 * caret.height()) << region.boundingRect();
    }

    PaintRecorder move;
    m_editor.viewport()->installEventFilter(&move);
    QTest::keyClick(&m_editor, Qt::Key_Home);
    // Repaints are queued, so the events have to be processed before the recorder is removed.
    QApplication::processEvents();
    m_editor.viewport()->removeEventFilter(&move);
    // Subtracts everything that was repainted from a strip two pixels wide at the old caret.
    // Whatever remains would still show the old caret.
    EXPECT_TRUE((QRegion(caret.left(), caret.top(), 2, caret.height()) - move.all()).isEmpty())
        << "the caret's old place is repainted";
}

#include "QuickTranslationTextEditorTest.moc"
