/*
 * Renders short markdown texts into document views 480 pixels wide and checks the widgets that
 * come out: their class, text, position, accessible name and number of layouts. The tests get
 * their views from a shared helper that renders, sizes, shows and settles them, then walk from the
 * document view to its block view and on to the lists, quotes and paragraphs inside. Two tests
 * build on this by handing a second document to a view already filled, to see which child views
 * survive and how often text is measured. Geometry is read after posted events have been
 * delivered, since pending layout work would leave old positions in place.
 */
#include "ViewTestSupport.h"

#include "markdown/ui/DocumentView.h"
#include "markdown/ui/blocks/BlockMathView.h"
#include "markdown/ui/blocks/BlockQuoteView.h"
#include "markdown/ui/blocks/BlockView.h"
#include "markdown/ui/blocks/ListViews.h"
#include "markdown/ui/code/CodeBlockView.h"
#include "markdown/ui/paragraph/ParagraphView.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>

#include <memory>
#include <optional>

using namespace vontel::markdown;
using namespace vontel::markdown::testing;

namespace {

// Width in pixels that views are laid out at. The wrapping test needs it narrow enough for its
// sentence to take more than one line.
constexpr int kWidth = 480;

// A document view laid out at a width, shown offscreen.
std::unique_ptr<DocumentView> shown(const QString& markdown, const MarkdownRenderConfig& config = viewConfig()) {
    auto view = std::make_unique<DocumentView>(render(markdown, config), config, nullptr);
    // The height comes from the view itself, so blocks get the room they ask for at this width and
    // the gaps between them are not stretched or squeezed.
    view->resize(kWidth, view->heightForWidth(kWidth));
    view->show();
    // Delivers queued layout events now, without an event loop, so the caller can read geometry at
    // once.
    QApplication::sendPostedEvents();
    return view;
}

// Gives an empty string when Qt has no accessible interface for the widget, so a comparison with
// the expected name fails instead of crashing.
QString accessibleName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

// NoRole stands for a missing interface and matches neither of the roles the tests expect.
QAccessible::Role accessibleRole(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->role() : QAccessible::NoRole;
}

}  // namespace

// Each case holds one block, so the view at index 0 is the one to check. Formulas and code are
// checked through their own accessors and leave the loop early; the other kinds are checked
// through a ParagraphView, either the block itself or one nested in it.
TEST(BlockViewTest, EveryBlockKindGetsItsViewWithItsText) {
    struct Case {
        const char* name;
        const char* markdown;
        const char* className;
        // Text the view must show. An empty string means that no ParagraphView may be found in the
        // block, as for the table of plain cells and the thematic break.
        QString text;
    };
    const Case cases[] = {
        {"paragraph", "Plain *words*.", "vontel::markdown::ParagraphView", "Plain words."},
        {"heading", "### A heading", "vontel::markdown::ParagraphView", "A heading"},
        {"display formula", "$$\nE = mc^2\n$$", "vontel::markdown::BlockMathView", "E = mc^2"},
        {"ordered list", "1. one\n2. two", "vontel::markdown::OrderedListView", "one"},
        {"unordered list", "- one\n- two", "vontel::markdown::UnorderedListView", "one"},
        {"code block", "```cpp\nint x;\n```", "vontel::markdown::CodeBlockView", "int x;\n"},
        {"table", "| a | b |\n|---|---|\n| 1 | 2 |", "vontel::markdown::TableView", QString()},
        {"thematic break", "---", "vontel::markdown::ThematicBreakView", QString()},
        {"block quote", "> quoted", "vontel::markdown::BlockQuoteView", "quoted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = shown(QString::fromUtf8(c.markdown));
        ASSERT_EQ(view->blockView()->blockCount(), 1);
        QWidget* block = view->blockView()->viewAt(0);
        // Compares the exact class name with its namespace. A cast would also accept a subclass.
        EXPECT_STREQ(block->metaObject()->className(), c.className);
        if (auto* formula = qobject_cast<BlockMathView*>(block)) {
            // Trimming makes line breaks beside the $$ fences irrelevant. The code block below is
            // compared untrimmed, so its closing line break has to be kept.
            EXPECT_EQ(formula->latex().trimmed(), c.text);
            EXPECT_GT(formula->height(), 1);
            continue;
        }
        if (auto* code = qobject_cast<CodeBlockView*>(block)) {
            EXPECT_EQ(code->code(), c.text);
            EXPECT_EQ(code->language(), QStringLiteral("cpp"));
            continue;
        }
        // A paragraph or heading is itself the ParagraphView; for lists and quotes the cast gives
        // null and the text is searched for among the children.
        auto* text = qobject_cast<ParagraphView*>(block);
        if (text == nullptr)
            text = block->findChild<ParagraphView*>();
        if (c.text.isEmpty()) {
            EXPECT_EQ(text, nullptr);
            continue;
        }
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->paragraphContents().string().startsWith(c.text)) << text->paragraphContents().string().toStdString();
        EXPECT_GT(text->height(), 0);
        // A list item's accessible name puts words before the text, as in "List with 2 items, item
        // 2: four", so the text may stand anywhere in the name.
        EXPECT_TRUE(accessibleName(text).startsWith(c.text) || accessibleName(text).contains(c.text));
    }
}

TEST(BlockViewTest, HeadingsAreAnnouncedAsHeadingsAndParagraphsAsText) {
    auto view = shown(QStringLiteral("## Title\n\nBody text."));
    // Both blocks are drawn by the same ParagraphView class, so the role is what tells a screen
    // reader that the first one is a heading.
    EXPECT_EQ(accessibleRole(view->blockView()->viewAt(0)), QAccessible::Heading);
    EXPECT_EQ(accessibleName(view->blockView()->viewAt(0)), QStringLiteral("Title"));
    EXPECT_EQ(accessibleRole(view->blockView()->viewAt(1)), QAccessible::StaticText);
}

TEST(BlockViewTest, BlocksAreExactlyTheConfiguredSpacingApart) {
    for (qreal spacing : {30.0, 12.0, 0.0}) {
        SCOPED_TRACE(spacing);
        auto view = shown(QStringLiteral("First.\n\n---\n\nSecond."), viewConfig().withBlockSpacing(spacing));
        BlockView* blocks = view->blockView();
        ASSERT_EQ(blocks->blockCount(), 3);
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A block at y 0
        // that is 20 high has bottom 19; with the next one at y 50 the gap is 50 - 19 - 1 = 30.
        for (int i = 1; i < 3; ++i)
            EXPECT_EQ(blocks->viewAt(i)->y() - blocks->viewAt(i - 1)->geometry().bottom() - 1, int(spacing));
        EXPECT_EQ(blocks->viewAt(1)->height(), ThematicBreakView::kHeight);
        EXPECT_EQ(blocks->viewAt(0)->width(), kWidth) << "a paragraph fills the width";
    }
    // An empty document makes no block at all, not one empty paragraph.
    EXPECT_EQ(shown(QString())->blockView()->blockCount(), 0);

    // A long answer's views stand in groups, and the groups in sections: the spacing holds across
    // their ends too, also where it changes on an answer already shown.
    constexpr int kCount = int(BlockView::kGroupSize * BlockView::kGroupSize) + 2;
    // The count fills one whole section of kGroupSize groups and puts two blocks into the next, so
    // neighbours meet within a group, across two groups and across two sections.
    QStringList paragraphs;
    for (int i = 0; i < kCount; ++i)
        paragraphs << QStringLiteral("Paragraph %1.").arg(i);
    auto view = shown(paragraphs.join(QStringLiteral("\n\n")), viewConfig().withBlockSpacing(12));
    BlockView* blocks = view->blockView();
    ASSERT_EQ(blocks->blockCount(), kCount);
    for (qreal spacing : {12.0, 30.0, 0.0}) {
        SCOPED_TRACE(spacing);
        // The first value equals the spacing the view was made with, so that pass checks the
        // unchanged layout. The next two widen and then close the gaps of views that already
        // exist.
        view->setConfig(viewConfig().withBlockSpacing(spacing));
        // Handlers may post further events while nested stacks pass a size change upwards, so
        // several rounds run before the height is asked for.
        for (int round = 0; round < 8; ++round)
            QApplication::sendPostedEvents();
        // The total height depends on the spacing, so the old size would no longer fit the blocks.
        view->resize(kWidth, view->heightForWidth(kWidth));
        QApplication::sendPostedEvents();
        for (int i = 1; i < kCount; ++i) {
            // Blocks in different groups have different parents, so their own y() values cannot be
            // compared. Both edges are mapped to the document view first.
            const int top = blocks->viewAt(i)->mapTo(view.get(), QPoint()).y();
            // The point at y = height is the first row below the block, so here the gap needs no
            // extra 1, unlike a gap taken from QRect::bottom().
            const int bottom = blocks->viewAt(i - 1)->mapTo(view.get(), QPoint(0, blocks->viewAt(i - 1)->height())).y();
            if (top - bottom != int(spacing)) {
                ADD_FAILURE() << "blocks " << i - 1 << " and " << i << " stand " << top - bottom << " apart";
                // Stops at the first wrong gap, since one cause tends to shift many blocks and
                // would flood the output.
                break;
            }
        }
    }
}

TEST(BlockViewTest, ListsNestThreeDeepWithTheirMarkers) {
    // The "Tasks:" paragraph keeps the two bullet lists apart; with blank lines alone, markdown
    // would read them as one list. That gives four blocks: numbers at 0, bullets at 1, the
    // paragraph at 2 and the tasks at 3.
    auto view = shown(QStringLiteral("3. three\n4. four\n\n"
                                     "- top\n  - second\n    - third\n      - fourth\n\n"
                                     "Tasks:\n\n- [x] done\n- [ ] open\n"));
    BlockView* blocks = view->blockView();
    ASSERT_EQ(blocks->blockCount(), 4);

    auto* ordered = qobject_cast<ListBlockView*>(blocks->viewAt(0));
    ASSERT_NE(ordered, nullptr);
    EXPECT_EQ(ordered->markerAt(0)->text(), QStringLiteral("1.")) << "numbering starts at 1 whatever the source says";
    EXPECT_EQ(ordered->markerAt(1)->text(), QStringLiteral("2."));
    // Rows are indexed from 0 but announced from 1, so row 1 is "item 2".
    EXPECT_EQ(accessibleName(ordered->firstBlockAt(1)), QStringLiteral("List with 2 items, item 2: four"));

    struct Level {
        ListMarkerView::Kind bullet;
        // Distance from the left edge of the outermost list, not from the parent level.
        int indent;
    };
    // Filled and hollow circles alternate. The indents add up from steps of 8, 16 and 24: 0, 8,
    // 24, 48.
    const Level levels[] = {{ListMarkerView::Kind::filledCircle, 0},
                            {ListMarkerView::Kind::hollowCircle, 8},
                            {ListMarkerView::Kind::filledCircle, 24},
                            {ListMarkerView::Kind::hollowCircle, 48}};
    auto* list = qobject_cast<ListBlockView*>(blocks->viewAt(1));
    // Taken before the loop, because list moves one level inwards on each round while indents are
    // measured from the outermost list.
    const int left = list->mapTo(view.get(), QPoint()).x();
    for (int depth = 0; depth < 4; ++depth) {
        SCOPED_TRACE(depth);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->markerAt(0)->kind(), levels[depth].bullet);
        // The bullet sits in the middle of its 22-point column.
        const int columnLeft = list->markerAt(0)->mapTo(view.get(), QPoint()).x() -
                               (ListBlockView::kBulletColumnWidth - list->markerAt(0)->width()) / 2;
        // Half of the column's free width was taken off to get from the marker to its column. A
        // marker 6 wide in a column of 22 starts (22 - 6) / 2 = 8 to the right of the column's
        // edge.
        EXPECT_EQ(columnLeft - left, levels[depth].indent);
        // An item's own text is its first block, so a nested list is the first of the blocks that
        // remain.
        BlockView* rest = list->remainingBlocksAt(0);
        // A missing nested list becomes null, which the assertion at the top of the next round
        // reports under its depth. After the fourth level there is nothing further to follow.
        list = depth < 3 ? qobject_cast<ListBlockView*>(rest ? rest->viewAt(0) : nullptr) : nullptr;
    }

    auto* tasks = qobject_cast<ListBlockView*>(blocks->viewAt(3));
    ASSERT_NE(tasks, nullptr);
    EXPECT_EQ(tasks->markerAt(0)->kind(), ListMarkerView::Kind::checkedBox);
    EXPECT_EQ(tasks->markerAt(1)->kind(), ListMarkerView::Kind::uncheckedBox);
    EXPECT_EQ(tasks->markerAt(0)->size(), QSize(12, 12));
    // The state of the box is part of the spoken name, since the drawn marker alone would not
    // reach a screen reader.
    EXPECT_EQ(accessibleName(tasks->firstBlockAt(0)), QStringLiteral("List with 2 items, item 1: done, checked"));
}

TEST(BlockViewTest, AMarkerSitsOnTheMiddleOfItsItemsFirstLine) {
    auto view = shown(QStringLiteral("1. A first item long enough to wrap over more than one line in a column that is "
                                     "only four hundred and eighty points wide, and then some more words."));
    auto* list = qobject_cast<ListBlockView*>(view->blockView()->viewAt(0));
    ASSERT_NE(list, nullptr);
    auto* text = static_cast<ParagraphView*>(list->firstBlockAt(0));
    // Without wrapping, the middle of the first line and the middle of the whole item would be the
    // same, and the check below could not tell them apart.
    ASSERT_GT(text->height(), 40) << "the item wraps";
    // QRect::center() gives a whole pixel, and the half moves to that pixel's middle. A marker at
    // top 10 and 11 high has center 15 and its middle at 15.5.
    const qreal markerMiddle = list->markerAt(0)->geometry().center().y() + 0.5;
    EXPECT_NEAR(markerMiddle, text->y() + text->firstLineCenter(), 1.0);
    EXPECT_EQ(text->x() - list->markerAt(0)->geometry().right() - 1, ListBlockView::kOrderedMarkerSpacing);
}

// Chinese falls back to a CJK font taller than the Latin one, which lowers the line's baseline:
// markers follow the baseline of the item's first line, not the Latin font's idea of it.
TEST(BlockViewTest, MarkersFollowTheBaselineOfTheirItemsFirstLineInAnyScript) {
    // A null latinReference marks a numbered item, whose marker has a baseline of its own to
    // compare. Bullets and boxes are compared with a Latin item of the same kind instead.
    struct Case {
        const char* name;
        const char* markdown;
        // The Latin item whose bullet or box sets how far above the baseline its middle sits.
        const char* latinReference;
    };
    const Case cases[] = {
        {"number, Latin", "1. First item", nullptr},
        {"number, Chinese", "1. 第一项", nullptr},
        {"number, bold Chinese first", "1. **学习率**：Adam 的起点", nullptr},
        {"number, Latin then Chinese", "1. Adam 从零开始", nullptr},
        {"number, wrapping Chinese", "1. 梯度下降通过沿梯度的反方向迈步来最小化可微函数，每一步都按学习率更新参数，直到收敛为止。", nullptr},
        {"number, heading", "1. ### 标题", nullptr},
        {"bullet, Chinese", "- 一级", "- Level"},
        {"bullet, Chinese after Latin", "- Level 一级", "- Level"},
        {"task box, Chinese", "- [x] 已完成", "- [x] Done"},
        {"open task box, Chinese", "- [ ] 未完成", "- [ ] Not yet"},
    };
    // The first baseline of the row's content and the marker, in the row's coordinates.
    struct Measured {
        qreal contentBaseline;
        // Owned by the measured document view, which has to stay alive for as long as this is
        // used.
        ListMarkerView* marker;
    };
    // Gives nothing when the first block is no list or its item does not start with a
    // ParagraphView, so the caller's assertion stops the test before any pointer is used.
    const auto measure = [](const DocumentView& view) -> std::optional<Measured> {
        auto* list = qobject_cast<ListBlockView*>(view.blockView()->viewAt(0));
        if (list == nullptr)
            return std::nullopt;
        auto* text = qobject_cast<ParagraphView*>(list->firstBlockAt(0));
        if (text == nullptr)
            return std::nullopt;
        return Measured{text->y() + text->baselineAt(0), list->markerAt(0)};
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto view = shown(QString::fromUtf8(test.markdown));
        const std::optional<Measured> item = measure(*view);
        ASSERT_TRUE(item);
        const QRect marker = item->marker->geometry();
        // For a number, marker and text must share one baseline to within half a pixel, whatever
        // font the first line falls back to.
        if (!test.latinReference) {
            ASSERT_TRUE(item->marker->baseline());
            EXPECT_NEAR(marker.top() + *item->marker->baseline(), item->contentBaseline, 0.5);
            continue;
        }
        auto reference = shown(QString::fromUtf8(test.latinReference));
        const std::optional<Measured> latin = measure(*reference);
        ASSERT_TRUE(latin);
        const QRect latinMarker = latin->marker->geometry();
        // How far the marker's middle stands above the baseline. With a baseline at 16 and a box
        // 12 high at top 4, that is 16 - (4 + 6) = 6; a Chinese item with its baseline at 20 must
        // then have the box's middle at about 14.
        const qreal latinHeight = latin->contentBaseline - (latinMarker.top() + latinMarker.height() / 2.0);
        // Each position is rounded to a whole pixel on its own.
        EXPECT_NEAR(item->contentBaseline - (marker.top() + marker.height() / 2.0), latinHeight, 1.0);
    }
}

TEST(BlockViewTest, AQuoteInAQuoteHasItsOwnBarElevenPointsIn) {
    // The lines holding a bare > separate the paragraphs, so the outer quote gets three children:
    // two texts and the inner quote.
    auto view = shown(QStringLiteral("> first\n>\n> second\n>\n> > inner"));
    auto* quote = qobject_cast<QuoteLevelView*>(view->blockView()->viewAt(0));
    ASSERT_NE(quote, nullptr);
    EXPECT_TRUE(quote->showsBar());
    ASSERT_EQ(quote->childCount(), 3);
    EXPECT_EQ(quote->childAt(0)->text()->paragraphContents().string(), QStringLiteral("first"));
    EXPECT_EQ(quote->childAt(1)->y() - quote->childAt(0)->geometry().bottom() - 1, QuoteLevelView::kChildSpacing);
    QuoteLevelView* inner = quote->childAt(2);
    EXPECT_TRUE(inner->showsBar());
    // x() is relative to the parent, so this is the step from one quote level to the next and not
    // the distance from the document's edge.
    EXPECT_EQ(inner->x(), QuoteLevelView::kBarWidth + QuoteLevelView::kBarSpacing);
    EXPECT_LT(inner->height(), quote->height()) << "the inner bar is as tall as the inner quote only";
}

TEST(BlockViewTest, AGrowingDocumentKeepsItsBlockViews) {
    const MarkdownRenderConfig config = viewConfig();
    DocumentView view(render(QStringLiteral("Intro.\n\n- a\n- b")), config, nullptr);
    QWidget* paragraph = view.blockView()->viewAt(0);
    auto* list = qobject_cast<ListBlockView*>(view.blockView()->viewAt(1));
    ASSERT_NE(list, nullptr);
    QWidget* firstItem = list->firstBlockAt(0);
    view.setDocument(render(QStringLiteral("Intro.\n\n- a\n- b\n- c grows")));
    // The same pointer means that the view was updated in place and not replaced by an equal one.
    EXPECT_EQ(view.blockView()->viewAt(0), paragraph);
    EXPECT_EQ(view.blockView()->viewAt(1), list);
    EXPECT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->firstBlockAt(0), firstItem) << "rows are kept by index";

    // The first block keeps its index and its words but turns from a paragraph into a heading.
    // Both kinds use ParagraphView, so the class alone would not show that the view was replaced.
    view.setDocument(render(QStringLiteral("# Intro\n\n- a")));
    EXPECT_NE(view.blockView()->viewAt(0), paragraph) << "a block that changes kind gets a new view";
    EXPECT_TRUE(static_cast<ParagraphView*>(view.blockView()->viewAt(0))->isHeading());
}

// A snapshot lays out the text it changes at the width that text is shown at and at no other: a
// layout at another width is thrown away, and in a long answer it was paid at every snapshot.
TEST(BlockViewTest, AChangedTextIsLaidOutOnlyAtTheWidthItIsShownAt) {
    // A code line wider than the view gives every stack a natural width of its own.
    const QString code = QStringLiteral("```\n%1\n```\n\n").arg(QString(200, QLatin1Char('x')));
    // The code block is block 0 in each case, so "Intro" is block 1 and a newly added block is
    // block 2.
    struct Case {
        const char* name;
        QString before;
        QString after;
        int block;
        // Without a value, the text is the block itself or a ParagraphView found inside it. A
        // value of 0 or more picks that row's first block.
        std::optional<int> row;
        int layouts = 1;
    };
    // The row of a list whose text is checked; kInnermost: the last text nested in the block.
    static constexpr int kInnermost = -1;
    const Case cases[] = {
        {"a new paragraph", code + "Intro.", code + "Intro.\n\nA new paragraph.", 2, std::nullopt},
        {"a growing paragraph", code + "Intro grows", code + "Intro grows by a few more words.", 1, std::nullopt},
        {"a new block after a list", code + "- a\n- b", code + "- a\n- b\n\nAfter the list.", 2, std::nullopt},
        {"a growing list item", code + "- a\n- b grows", code + "- a\n- b grows by a few words.", 1, 1},
        {"a new list", code + "Intro.", code + "Intro.\n\n- a new item\n- and another", 2, 1},
        {"a new nested list", code + "Intro.", code + "Intro.\n\n- a new item\n  - nested in it", 2, kInnermost},
        {"a new quote", code + "Intro.", code + "Intro.\n\n> A quoted line", 2, std::nullopt},
        // A cell's text is laid out on one line too: the table measures its columns by it.
        {"a new table", code + "Intro.", code + "Intro.\n\n| a | b |\n|---|---|\n| one | \\(x\\) and more text |", 2,
         kInnermost, 2},
    };
    for (const Case& c : cases) {
        // Runs before and after the update, so it has to cope with a block that does not exist yet
        // and returns null for it.
        const auto paragraphIn = [&c](const DocumentView& view) -> ParagraphView* {
            QWidget* block = view.blockView()->viewAt(c.block);
            // An empty optional compares unequal to any number, so cases without a row pass this
            // by.
            if (c.row == kInnermost) {
                const QList<ParagraphView*> texts =
                    block != nullptr ? block->findChildren<ParagraphView*>() : QList<ParagraphView*>();
                return texts.isEmpty() ? nullptr : texts.last();
            }
            if (c.row) {
                auto* list = qobject_cast<ListBlockView*>(block);
                block = list != nullptr ? list->firstBlockAt(*c.row) : nullptr;
            }
            if (auto* paragraph = qobject_cast<ParagraphView*>(block))
                return paragraph;
            return block != nullptr ? block->findChild<ParagraphView*>() : nullptr;
        };
        const std::unique_ptr<DocumentView> view = shown(c.before);
        const ParagraphView* before = paragraphIn(*view);
        // The count runs on over a view's whole life, so what it had reached before the update is
        // kept for subtraction. Text that has no view yet starts from 0.
        const int measuredBefore = before != nullptr ? before->measureCount() : 0;
        view->setDocument(render(c.after));
        // As the event loop does between two snapshots.
        for (int round = 0; round < 16; ++round)
            QApplication::sendPostedEvents();
        // This belongs to what is counted: asking for the height and resizing must not add a
        // layout beyond the expected number.
        view->resize(kWidth, view->heightForWidth(kWidth));
        QApplication::sendPostedEvents();
        const ParagraphView* after = paragraphIn(*view);
        ASSERT_NE(after, nullptr) << c.name;
        // Only a view that survived has earlier layouts to subtract: one that went from 3 to 4 was
        // laid out once. A new view's count is taken whole.
        EXPECT_EQ(after->measureCount() - (after == before ? measuredBefore : 0), c.layouts) << c.name;
    }
}
