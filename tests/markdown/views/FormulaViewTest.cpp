/*
 * Renders Markdown into a document view of a fixed width and checks how its formulas come out:
 * where inline ones sit on their line, how display ones are sized and scrolled, and what shows
 * when one cannot be typeset. The fixture builds and settles the view; the tests then read
 * geometry, text and pixels back from the paragraph and block views inside it. A typesetter that
 * records its draws can take the shared slot, and it has to be there before the view is built,
 * since layout measures with it. Teardown empties that slot again.
 */
#include "LogCapture.h"
#include "QtPrinters.h"
#include "ViewTestSupport.h"

#include "markdown/parser/MarkdownParser.h"
#include "markdown/ui/DocumentView.h"
#include "markdown/ui/FormulaTypesetter.h"
#include "markdown/ui/blocks/BlockMathView.h"
#include "markdown/ui/blocks/BlockView.h"
#include "markdown/ui/paragraph/ParagraphView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>
#include <memory>

using namespace vontel::markdown;
using namespace vontel::markdown::testing;

namespace {

// Every view is resized to this width first and gets its height from it; the scrolling test also
// uses it as the upper limit for a formula's row.
constexpr int kWidth = 480;

// The math engine's typesetter, with every draw's baseline origin written down; optionally with a
// box of its own for every formula.
class RecordingTypesetter final : public FormulaTypesetter {
public:
    // Without a box the engine's own measurements are passed through, so the same class serves
    // both kinds of case.
    explicit RecordingTypesetter(std::optional<FormulaMetrics> fixed = std::nullopt) : m_fixed(fixed) {}

    FormulaMetrics measure(const QString& latex, qreal fontSize) const override {
        // A fixed box answers for any LaTeX and any font size, while draw() still paints with the
        // real engine. The ink therefore need not fill the box; only the recorded origin is
        // meaningful then.
        return m_fixed ? *m_fixed : m_math.measure(latex, fontSize);
    }
    std::optional<QString> parseError(const QString& latex) const override { return m_math.parseError(latex); }
    void draw(QPainter& painter, const QPointF& origin, const QString& latex, qreal fontSize,
              const QColor& color) const override {
        // The origin is stored after the painter's transform, so a translation made by the caller
        // is included. A test that wants it relative to a paragraph has to subtract that
        // paragraph's offset.
        origins.append(painter.transform().map(origin));
        m_math.draw(painter, origin, latex, fontSize, color);
    }

    // Mutable because draw() is const in the interface. The list grows with each draw and is not
    // cleared here, so a test that counts entries needs a new typesetter for each view.
    mutable QList<QPointF> origins;

private:
    std::optional<FormulaMetrics> m_fixed;
    MathFormulaTypesetter m_math;
};

class FormulaViewTest : public ::testing::Test {
protected:
    // Without this, a fixed box installed by one test would still measure the formulas of the
    // next.
    void TearDown() override { FormulaTypesetter::setShared(nullptr); }

    // Call this before shown(). The returned pointer shares ownership with the slot, so the
    // origins stay readable even after another typesetter replaces this one.
    std::shared_ptr<RecordingTypesetter> install(std::optional<FormulaMetrics> fixed = std::nullopt) {
        auto typesetter = std::make_shared<RecordingTypesetter>(fixed);
        FormulaTypesetter::setShared(typesetter);
        return typesetter;
    }

    // The height depends on the width through wrapping, so it is asked for at the final width.
    // Sending the posted events lets pending layout requests run, so that child geometry is
    // settled before a test reads it.
    std::unique_ptr<DocumentView> shown(const QString& markdown) {
        auto view = std::make_unique<DocumentView>(render(markdown), viewConfig(), nullptr);
        view->resize(kWidth, view->heightForWidth(kWidth));
        view->show();
        QApplication::sendPostedEvents();
        return view;
    }
};

// QWidget::render paints synchronously, so the draws are recorded when this returns, without
// waiting for the event loop to deliver a paint event.
void paint(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image);
}

// The ascent and descent of the line that holds a position.
std::pair<qreal, qreal> lineMetrics(const ParagraphView& paragraph, qsizetype position) {
    // The character's rectangle is taken to span its whole line. With a top of 0, a bottom of 36
    // and a baseline at 30, the result is 30 above and 6 below.
    const QRectF line = paragraph.characterRect(position);
    const qreal baseline = paragraph.baselineAt(position);
    return {baseline - line.top(), line.bottom() - baseline};
}

const QString kFraction = QStringLiteral("\\frac{a+b}{c_{i}^{2}}");

}  // namespace

TEST_F(FormulaViewTest, InlineFormulasSitOnTheBaselineAndGiveTheLineTheirHeight) {
    // The boxes give width, ascent and descent in that order. A case without a box uses what the
    // engine measures for the fraction.
    struct Case {
        const char* name;
        std::optional<FormulaMetrics> box;
    };
    const Case cases[] = {
        {"smaller than the text", FormulaMetrics{20, 6, 2}},
        {"taller than the text", FormulaMetrics{30, 28, 4}},
        {"deeper than the text", FormulaMetrics{30, 14, 12}},
        {"taller and deeper", FormulaMetrics{30, 30, 20}},
        {"typeset fraction", std::nullopt},
    };
    // Measured before any fixed box is installed and without a formula in the text, so these two
    // values are what the words alone need.
    auto plainView = shown(QStringLiteral("Plain words only."));
    const auto [plainAscent, plainDescent] =
        lineMetrics(*qobject_cast<ParagraphView*>(plainView->blockView()->viewAt(0)), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto typesetter = install(c.box);
        auto view = shown(QStringLiteral("Plain \\(%1\\) words.").arg(kFraction));
        auto* paragraph = qobject_cast<ParagraphView*>(view->blockView()->viewAt(0));
        ASSERT_NE(paragraph, nullptr);
        // A formula occupies one object replacement character in the paragraph's string. It must
        // come after index 0 because "Plain " precedes it, which also makes position 0 a plain
        // letter to compare baselines with.
        const qsizetype formula = paragraph->paragraphContents().string().indexOf(QChar(0xFFFC));
        ASSERT_GT(formula, 0);
        paint(view.get());
        ASSERT_EQ(typesetter->origins.size(), 1);

        // Drawn with its baseline on the line's, where its character stands.
        const QPointF origin = typesetter->origins.front() - QPointF(paragraph->mapTo(view.get(), QPoint(0, 0)));
        EXPECT_NEAR(origin.y(), paragraph->baselineAt(formula), 0.1);
        EXPECT_NEAR(origin.x(), paragraph->characterRect(formula).left(), 0.1);
        // Equal baselines also show that the words and the formula share one line; had the formula
        // wrapped, the two would differ.
        EXPECT_EQ(paragraph->baselineAt(0), paragraph->baselineAt(formula));

        // The line is as tall above and below its baseline as the taller of the text and the
        // formula (within the pixel of x-height the placement rounds to).
        const FormulaMetrics box = c.box ? *c.box : MathFormulaTypesetter().measure(kFraction, 17);
        // An empty box would make the comparisons below pass on the text's height alone.
        ASSERT_FALSE(box.isEmpty());
        const auto [ascent, descent] = lineMetrics(*paragraph, formula);
        // Each side is decided separately. If the text needs 16 above and 5 below, the box {30,
        // 28, 4} gives a line of 28 above, from the formula, and 5 below, from the text.
        EXPECT_NEAR(ascent, std::max(plainAscent, box.ascent), 1.0);
        EXPECT_NEAR(descent, std::max(plainDescent, box.descent), 1.0);
    }
}

// A formula that does not parse is not lost: inline, its source is a code span on the line; as a
// display formula, code that keeps its lines and wraps. Its error is logged once.
TEST_F(FormulaViewTest, AFormulaThatDoesNotParseShowsItsSourceInTheCodeStyle) {
    // The capture starts before the first view is built, so that the errors reported while it is
    // rendered are counted at the end.
    vontel::test::LogCapture log;
    // The repeated "+ z " adds 240 characters to one line of the display formula, which makes it
    // far too long for the column and forces it to wrap.
    auto view = shown(QStringLiteral("Before \\(\\lVert x \\rVert\\) and \\(y^2\\) after.\n\n"
                                     "$$\n\\begin{align*}\na &= \\operatorname{softmax}(z) %1\n\\end{align*}\n$$\n\nEnd.")
                          .arg(QStringLiteral("+ z ").repeated(60)));
    auto* paragraph = qobject_cast<ParagraphView*>(view->blockView()->viewAt(0));
    ASSERT_NE(paragraph, nullptr);
    const AttributedString& text = paragraph->paragraphContents();
    const QString source = QStringLiteral("\\(\\lVert x \\rVert\\)");
    const qsizetype at = text.string().indexOf(source);
    ASSERT_GT(at, 0) << text.string().toStdString();
    // The formula that parses stays a formula.
    EXPECT_EQ(text.string().count(QChar(0xFFFC)), 1);
    const MarkdownRenderConfig config = viewConfig();
    // The delimiters are included in the range, so the whole source has to carry the code style,
    // and none of it may be an attachment, which would mean a typeset formula.
    for (qsizetype i = at; i < at + source.size(); ++i) {
        const TextAttributes attributes = text.attributesAt(i);
        EXPECT_EQ(attributes.font, config.inlineStyle.codeTextFont);
        EXPECT_EQ(attributes.backgroundColor, config.inlineStyle.codeBackgroundColor);
        EXPECT_FALSE(attributes.attachment);
    }
    // Two characters on is the first one after the opening delimiter; a width above zero shows
    // that the source is really laid out.
    EXPECT_GT(paragraph->characterRect(at + 2).width(), 0);
    EXPECT_EQ(paragraph->baselineAt(at), paragraph->baselineAt(0));

    auto* block = qobject_cast<BlockMathView*>(view->blockView()->viewAt(1));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->showsSource());
    // All of it shows: the model's five lines (the delimiters on their own), the long one wrapped
    // at the column's width, nothing running past the edge to scroll to.
    const QFontMetricsF code(config.inlineStyle.codeTextFont);
    // The size hint is the width without wrapping. That it exceeds the actual width proves that
    // the long line had to be broken.
    EXPECT_GT(block->sizeHint().width(), block->width());
    // Five source lines plus at least one more from wrapping make six. The product is rounded down
    // because widget heights are whole pixels.
    EXPECT_GE(block->height(), std::floor(6 * code.height()));
    EXPECT_EQ(block->height(), block->heightForWidth(block->width()));
    // The baseline belongs near the top of the block, less than two code lines down, and not at
    // the foot of the wrapped text.
    EXPECT_GT(block->baselineY(), 0);
    EXPECT_LT(block->baselineY(), 2 * code.height());
    QImage image(block->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Empty flags leave out the window background and the child widgets, so the image holds only
    // what the block itself paints.
    block->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    const QImage before = image;
    // One sideways notch, the same event that moves a wide typeset formula in a later test.
    // Wrapped source has nothing hidden to the side, so the offset has to stay at zero.
    QWheelEvent wheel(QPointF(5, 5), block->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(-120, 0), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(block, &wheel);
    EXPECT_EQ(block->scrollOffset(), 0);
    // Ink on the last rows too: the closing delimiter.
    int inkedRows = 0;
    // Covers the last code line's height. The corner pixel stands for the background, and a row
    // counts once as soon as one visible pixel differs from it.
    for (int y = block->height() - int(code.height()); y < block->height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(before.pixel(x, y)) > 0 && before.pixelColor(x, y) != before.pixelColor(0, 0)) {
                ++inkedRows;
                break;
            }
        }
    }
    EXPECT_GT(inkedRows, 0);

    // Re-rendering the same answer logs nothing new.
    paint(view.get());
    // A second view with the same formula goes through rendering again, so a message logged per
    // view instead of per formula would raise the count to two.
    auto again = shown(QStringLiteral("Before \\(\\lVert x \\rVert\\) again."));
    EXPECT_EQ(log.lines().filter(QStringLiteral("\\lVert x \\rVert")).size(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(log.lines().filter(QStringLiteral("Unknown environment: align*")).size(), 1);
}

namespace {

// Every display formula's source as its view shows it, and the text of every paragraph and quote.
struct Shown {
    QStringList displaySources;
    QStringList typesetLatex;
    QString text;
};

// findChildren searches all descendants, so formulas and paragraphs nested in lists are collected
// as well.
Shown shownIn(const DocumentView& view) {
    Shown shown;
    for (const BlockMathView* block : view.findChildren<BlockMathView*>()) {
        if (block->showsSource())
            shown.displaySources << block->shownSource();
        else
            shown.typesetLatex << block->latex();
    }
    // The newline after each paragraph keeps a match from being made up of the end of one and the
    // start of the next.
    for (const ParagraphView* paragraph : view.findChildren<ParagraphView*>())
        shown.text += paragraph->paragraphContents().string() + QLatin1Char('\n');
    return shown;
}

}  // namespace

// A formula that cannot be typeset shows as the model wrote it, delimiters and all, and the
// answer's Markdown turned into text carries it the same way; what is typeset stays the formula
// between the delimiters, adapted to the typesetter.
TEST_F(FormulaViewTest, AFormulaShownAsItsSourceIsWhatTheModelWrote) {
    // A null field means that nothing of that kind may appear, except for inText, where null skips
    // the check.
    struct Case {
        const char* name;
        const char* markdown;
        // The display source shown; none where the formula is inline, quoted or typeset.
        const char* displaySource;
        // Within the text shown, for inline and quoted formulas.
        const char* inText;
        // Typeset instead of shown as source.
        const char* typeset;
        // The expected plain text for the whole Markdown, including any list marker, not just for
        // the formula.
        const char* copied;
    };
    // Some cases show what is normalised: carriage returns become plain newlines, a list item's
    // indentation and spaces after the closing delimiter go, and the adapted LaTeX ends in a
    // newline even for "\[x^2\]". The copied text of a list item has no break between the item's
    // words and the formula.
    const Case cases[] = {
        {"dollars on one line", "$$\\lVert x \\rVert$$", "$$\\lVert x \\rVert$$", nullptr, nullptr,
         "$$\\lVert x \\rVert$$"},
        {"dollars on lines of their own", "$$\n\\lVert x \\rVert\n$$", "$$\n\\lVert x \\rVert\n$$", nullptr, nullptr,
         "$$\n\\lVert x \\rVert\n$$"},
        {"square brackets on one line", "\\[\\lVert x \\rVert\\]", "\\[\\lVert x \\rVert\\]", nullptr, nullptr,
         "\\[\\lVert x \\rVert\\]"},
        {"square brackets over several lines", "\\[\n\\lVert x\n\\rVert\n\\]", "\\[\n\\lVert x\n\\rVert\n\\]", nullptr,
         nullptr, "\\[\n\\lVert x\n\\rVert\n\\]"},
        {"a formula starting on the delimiter's line", "$$\\lVert x\n= y \\rVert$$", "$$\\lVert x\n= y \\rVert$$",
         nullptr, nullptr, "$$\\lVert x\n= y \\rVert$$"},
        {"commands and spaces as written", "$$ \\boxed{\\lVert f'(x) \\rVert} $$  ",
         "$$ \\boxed{\\lVert f'(x) \\rVert} $$", nullptr, nullptr, "$$ \\boxed{\\lVert f'(x) \\rVert} $$"},
        {"carriage returns", "$$\r\n\\lVert x \\rVert\r\n$$", "$$\n\\lVert x \\rVert\n$$", nullptr, nullptr,
         "$$\n\\lVert x \\rVert\n$$"},
        {"in a list item", "- a\n\n  $$\n  \\lVert x \\rVert\n  $$", "$$\n\\lVert x \\rVert\n$$", nullptr, nullptr,
         "\u2022 a$$\n\\lVert x \\rVert\n$$"},
        {"square brackets in an ordered list", "1. a\n\n   \\[\\lVert x \\rVert\\]", "\\[\\lVert x \\rVert\\]",
         nullptr, nullptr, "1. a\\[\\lVert x \\rVert\\]"},
        {"inline", "a \\(\\lVert x \\rVert\\) b", nullptr, "\\(\\lVert x \\rVert\\)", nullptr,
         "a \\(\\lVert x \\rVert\\) b"},
        {"inline, commands as written", "a \\(\\lVert f'(x) \\rVert \\dots\\) b", nullptr,
         "\\(\\lVert f'(x) \\rVert \\dots\\)", nullptr, "a \\(\\lVert f'(x) \\rVert \\dots\\) b"},
        {"in a quote", "> $$\\lVert x \\rVert$$", nullptr, "$$\\lVert x \\rVert$$", nullptr, "$$\\lVert x \\rVert$$"},
        {"typeset as adapted, copied as written", "$$\n\\dfrac{1}{2}\n$$", nullptr, nullptr, "\\frac{1}{2}\n",
         "$$\n\\dfrac{1}{2}\n$$"},
        {"typeset square brackets", "\\[x^2\\]", nullptr, nullptr, "x^2\n", "\\[x^2\\]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString markdown = QString::fromUtf8(c.markdown);
        auto view = shown(markdown);
        const Shown seen = shownIn(*view);
        // Both lists are compared whole, so a formula shown twice, or both typeset and as source,
        // fails. For an inline case both must be empty.
        EXPECT_EQ(seen.displaySources,
                  c.displaySource ? QStringList{QString::fromUtf8(c.displaySource)} : QStringList());
        EXPECT_EQ(seen.typesetLatex, c.typeset ? QStringList{QString::fromUtf8(c.typeset)} : QStringList());
        if (c.inText) {
            EXPECT_TRUE(seen.text.contains(QString::fromUtf8(c.inText))) << seen.text.toStdString();
        }
        // This conversion starts from the Markdown string and not from the view, so it checks that
        // the two paths agree on the source.
        EXPECT_EQ(markdownToPlainTextNow(markdown, false), QString::fromUtf8(c.copied));
    }
}

// The program's 16 KB benchmark answer: every formula shows, typeset or as its source.
TEST_F(FormulaViewTest, EveryFormulaOfTheBenchmarkAnswerShows) {
    QFile file(QStringLiteral(VONTEL_MARKDOWN_CORPUS_DIR "/answer_16k.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString answer = QString::fromUtf8(file.readAll());
    auto view = shown(answer);
    int inlineShown = 0;
    int sources = 0;
    int displayShown = 0;
    for (const ParagraphView* paragraph : view->findChildren<ParagraphView*>()) {
        const AttributedString& text = paragraph->paragraphContents();
        for (qsizetype i = 0; i < text.length(); ++i) {
            // The character alone is not enough, since it could also occur as ordinary text; the
            // attachment marks it as a formula.
            if (text.string().at(i) != QChar(0xFFFC) || !text.attributesAt(i).attachment)
                continue;
            EXPECT_GT(paragraph->characterRect(i).width(), 0);
            ++inlineShown;
        }
        // An inline formula shown as source keeps its opening delimiter, so counting those in the
        // visible text counts the ones that were not typeset.
        sources += text.string().count(QStringLiteral("\\("));
    }
    for (const BlockMathView* block : view->findChildren<BlockMathView*>()) {
        EXPECT_GT(block->sizeHint().width(), 0) << block->latex().toStdString();
        // A display formula is one pixel taller than its rounded box, so a height of 1 would mean
        // an empty box.
        EXPECT_GT(block->height(), 1);
        ++displayShown;
    }
    // Dollar delimiters come in pairs and are halved, while an opening square bracket counts once:
    // four "$$" and three "\[" expect 2 + 3 = 5 blocks.
    EXPECT_EQ(displayShown, answer.count(QStringLiteral("$$")) / 2 + answer.count(QStringLiteral("\\[")));
    // Every opening delimiter in the answer must turn up either as a typeset formula or as visible
    // source, so one that vanished makes the sum too small.
    EXPECT_EQ(inlineShown + sources, answer.count(QStringLiteral("\\(")));
    EXPECT_GT(sources, 0);
}

TEST_F(FormulaViewTest, DisplayFormulasAreAsTallAsTheirBoxPlusOnePointAndCentredOnIt) {
    auto view = shown(QStringLiteral("$$\n\\sum_{i=1}^{n} i = \\frac{n(n+1)}{2}\n$$"));
    auto* block = qobject_cast<BlockMathView*>(view->blockView()->viewAt(0));
    ASSERT_NE(block, nullptr);
    const FormulaMetrics box =
        MathFormulaTypesetter().measure(QStringLiteral("\\sum_{i=1}^{n} i = \\frac{n(n+1)}{2}"), BlockMathView::kPointSize);
    // A box 120.3 wide and 40.2 high gives a hint of 121 by 42: both are rounded up, then one is
    // added to the height.
    EXPECT_EQ(block->sizeHint(), QSize(int(std::ceil(box.width)), int(std::ceil(box.height())) + 1));
    EXPECT_EQ(block->height(), block->sizeHint().height());
    // Half a pixel of room above and below the box, at most.
    EXPECT_NEAR(block->baselineY() - box.ascent, block->height() - block->baselineY() - box.descent, 1.0);

    // A new formula on the same view re-sizes it.
    block->setFormula(QStringLiteral("x"), QStringLiteral("$$x$$"));
    // The hint is read straight after the change, so it has to follow the new formula without a
    // layout pass in between.
    EXPECT_LT(block->sizeHint().height(), int(std::ceil(box.height())));
}

TEST_F(FormulaViewTest, AWideDisplayFormulaScrollsSidewaysWithinItsRow) {
    // Six repeats make 192 characters of LaTeX that parse, so this formula is typeset and keeps
    // its full width instead of wrapping as source does.
    auto view = shown(QStringLiteral("$$\n%1\n$$").arg(QStringLiteral("a + b + c + d + e + f + g + h + ").repeated(6)));
    auto* block = qobject_cast<BlockMathView*>(view->blockView()->viewAt(0));
    ASSERT_NE(block, nullptr);
    EXPECT_LE(block->width(), kWidth);
    EXPECT_GT(block->sizeHint().width(), block->width());
    QWheelEvent wheel(QPointF(5, 5), block->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(-120, 0), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(block, &wheel);
    EXPECT_GT(block->scrollOffset(), 0);
    // Far more notches than the formula needs, to run into the end. The offset stops at the hidden
    // part: a 1000 pixel formula in a 480 pixel row stops at 520.
    for (int i = 0; i < 200; ++i)
        QApplication::sendEvent(block, &wheel);
    EXPECT_EQ(block->scrollOffset(), block->sizeHint().width() - block->width());
}
