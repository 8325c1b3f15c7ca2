// The wheel over an answer on the real X display: what scrolls sideways inside it (a wide table,
// a long code line, a wide display formula) takes a horizontal wheel and Shift with the vertical
// wheel, and the vertical wheel alone scrolls the answer, wherever the pointer is.
#include "markdown/models/MarkdownRenderConfig.h"
#include "markdown/parser/LaTexPreProcessor.h"
#include "markdown/ui/DocumentView.h"
#include "markdown/ui/MarkdownPipeline.h"
#include "markdown/ui/blocks/BlockMathView.h"
#include "markdown/ui/code/CodeBlockView.h"
#include "markdown/ui/code/CodeTextArea.h"
#include "markdown/ui/table/TableView.h"

#include "XTestKeyboard.h"
#include "XTestPointer.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

using namespace vontel::markdown;

namespace {

// An upper limit: qWaitFor() returns as soon as its condition holds, so only a turn that has no
// effect takes the full 10 s.
constexpr int kWaitMs = 10000;
// X's wheel buttons: up, down, left, right.
constexpr int kWheelUp = 4;
constexpr int kWheelDown = 5;
constexpr int kWheelLeft = 6;
constexpr int kWheelRight = 7;

// Builds the Markdown under test. The paragraphs before and after the wide parts give the answer
// room to scroll both ways around them.
QString answerText() {
    QString text = QStringLiteral("An answer with wide things in it.\n\n");
    for (int i = 0; i < 8; ++i)
        text += QStringLiteral("A paragraph that takes room, so the answer scrolls up and down.\n\n");
    text += QStringLiteral("| Language | Speakers | Script | Family | Word order | Where it is spoken |\n"
                           "|---|---|---|---|---|---|\n");
    for (int i = 0; i < 3; ++i)
        text += QStringLiteral("| Traditional Chinese in its own forms | many millions of them | Han characters in "
                               "the older forms | Sino-Tibetan languages | subject verb object | Taiwan, Hong Kong "
                               "and Macau |\n");
    // One code line of more than 360 characters (30 times 12, plus its ends), far wider than the
    // 480 pixel window.
    text += QStringLiteral("\n```python\nvalues = [") + QStringLiteral("1234567890, ").repeated(30) +
            QStringLiteral("0]\n```\n\n$$");
    // Writes the terms 1 to 39, each followed by a plus sign; term 40 closes the sum, so the
    // formula stays valid.
    for (int i = 1; i < 40; ++i)
        text += QStringLiteral("x_{%1} + ").arg(i);
    text += QStringLiteral("x_{40}$$\n\n");
    for (int i = 0; i < 8; ++i)
        text += QStringLiteral("More text below, to scroll to.\n\n");
    return text;
}

// A window with an answer in a scrolling area, as the panel shows one.
class AnswerWindow : public QWidget {
public:
    AnswerWindow() {
        // With the text animation off, the answer does not grow while the test compares positions.
        const MarkdownRenderConfig config = MarkdownRenderConfig::defaultConfig().withShouldAnimateText(false);
        const LaTexPreProcessorImpl preprocessor;
        document = new DocumentView(renderMarkdown(preprocessor, answerText(), config), config, nullptr);
        scroll = new QScrollArea(this);
        // The document is fitted to the viewport instead of keeping its own size, which leaves the
        // wide parts to scroll inside themselves.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The scroll area takes ownership of the document, which is why it was created without a
        // parent.
        scroll->setWidget(document);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
        setGeometry(100, 100, 480, 420);
    }

    DocumentView* document;
    QScrollArea* scroll;
};

// Puts three views with different scrolling interfaces behind the same functions. offset and nudge
// cast without a check, so they may be given only the widget that find of the same entry returned;
// find gives null when the answer has no such view.
struct Area {
    const char* name;
    std::function<QWidget*(AnswerWindow&)> find;
    std::function<int(QWidget*)> offset;
    // Scrolls it a little way in, so it can go both ways.
    std::function<void(QWidget*)> nudge;
};

const std::vector<Area>& areas() {
    static const std::vector<Area> all{
        {"table",
         [](AnswerWindow& w) -> QWidget* {
             auto* table = w.document->findChild<TableView*>();
             return table ? table->scrollArea() : nullptr;
         },
         [](QWidget* area) { return static_cast<QScrollArea*>(area)->horizontalScrollBar()->value(); },
         [](QWidget* area) { static_cast<QScrollArea*>(area)->horizontalScrollBar()->setValue(60); }},
        {"code block",
         [](AnswerWindow& w) -> QWidget* {
             auto* code = w.document->findChild<CodeBlockView*>();
             return code ? code->codeArea() : nullptr;
         },
         [](QWidget* area) { return static_cast<CodeTextArea*>(area)->scrollOffset(); },
         [](QWidget* area) { static_cast<CodeTextArea*>(area)->setScrollOffset(60); }},
        {"display formula", [](AnswerWindow& w) -> QWidget* { return w.document->findChild<BlockMathView*>(); },
         [](QWidget* area) { return static_cast<BlockMathView*>(area)->scrollOffset(); },
         [](QWidget* area) {
             // The formula is moved by a wheel event instead of a setter. -240 is two notches of
             // 120, and the negative sign moves it on to the right. sendEvent() delivers it
             // directly, so the new offset can be read straight afterwards.
             QWheelEvent inward(QPointF(5, 5), area->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(-240, 0),
                                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(area, &inward);
         }},
    };
    return all;
}

} // namespace

// Takes each area through the five turns. A turn reads both scroll positions, clicks one wheel
// button over the middle of the area, and then expects one position to have moved and the other to
// be unchanged.
TEST(AnswerWheelX11Test, SidewaysAreasTakeSidewaysTurnsAndTheAnswerTheVerticalOnes) {
    XTestPointer pointer;
    XTestKeyboard keyboard;
    ASSERT_TRUE(pointer.isValid());
    ASSERT_TRUE(keyboard.isValid());
    AnswerWindow window;
    window.show();
    // The clicks go through the X display to whatever lies under the pointer, so the window has to
    // be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QScrollBar* answer = window.scroll->verticalScrollBar();
    ASSERT_GT(answer->maximum(), 0) << "the answer is taller than its window";

    struct Turn {
        const char* name;
        bool shift;
        int button;
        // Which way the area moves (+1 on, -1 back, 0 not at all); the answer scrolls when it does not.
        int sideways;
    };
    const Turn turns[] = {
        {"Shift and the wheel down: on to the right", true, kWheelDown, +1},
        {"Shift and the wheel up: back to the left", true, kWheelUp, -1},
        {"the horizontal wheel to the right", false, kWheelRight, +1},
        {"the horizontal wheel to the left", false, kWheelLeft, -1},
        {"the wheel down alone scrolls the answer", false, kWheelDown, 0},
    };
    const xcb_keycode_t shift = keyboard.keycode(XTestKeyboard::kShiftL);
    for (const Area& kind : areas()) {
        SCOPED_TRACE(kind.name);
        QWidget* area = kind.find(window);
        ASSERT_NE(area, nullptr);
        for (const Turn& turn : turns) {
            SCOPED_TRACE(turn.name);
            // The vertical turn moves the answer, so the area is brought back into view before
            // each turn. The margin of a third of the viewport keeps it off the edge, with its
            // centre under the pointer.
            window.scroll->ensureWidgetVisible(area, 0, window.scroll->viewport()->height() / 3);
            // Lets pending layout and scroll events finish, so that the positions and the centre
            // read below are settled.
            QCoreApplication::processEvents();
            // At offset 0 a turn to the left would have nothing to move, and an earlier turn may
            // have led back there.
            if (kind.offset(area) == 0)
                kind.nudge(area);
            const int sidewaysBefore = kind.offset(area);
            ASSERT_GT(sidewaysBefore, 0) << "the area is wider than the answer";
            const int answerBefore = answer->value();
            const QPoint centre = area->mapToGlobal(area->rect().center());

            // Shift is held as a key on the display during the click, and is released before the
            // checks so it cannot affect the next turn.
            if (turn.shift)
                keyboard.press(shift);
            pointer.click(centre.x(), centre.y(), turn.button);
            if (turn.shift)
                keyboard.release(shift);
            if (turn.sideways != 0) {
                // Multiplying by the direction lets one condition serve both ways: from 60 to 40
                // with -1 gives (40 - 60) * -1 = 20, which is above 0.
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return (kind.offset(area) - sidewaysBefore) * turn.sideways > 0; }, kWaitMs))
                    << "sideways at " << kind.offset(area) << " from " << sidewaysBefore;
                // Read after the area has moved, when the turn has been handled; the answer must
                // not have taken it as well.
                EXPECT_EQ(answer->value(), answerBefore);
            } else {
                // The scroll bar's value grows downwards, so the wheel down has to raise it, while
                // the area under the pointer keeps its offset.
                EXPECT_TRUE(QTest::qWaitFor([&] { return answer->value() > answerBefore; }, kWaitMs))
                    << "the answer at " << answer->value() << " from " << answerBefore;
                EXPECT_EQ(kind.offset(area), sidewaysBefore);
            }
        }
    }
}
