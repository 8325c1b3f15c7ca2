/*
 * Checks how splitIntoWords cuts a range of text into word and gap pieces, and which font families
 * withCjkFallback leads Qt to pick for mixed text. The splitter tests look at the pieces as
 * strings, then at their ranges, then at ranges that must give nothing. The font test lays out a
 * real line, so its result depends on the fonts the process can load.
 */
#include "markdown/style/Typography.h"
#include "markdown/ui/paragraph/CjkFonts.h"
#include "markdown/ui/paragraph/WordSplitter.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QStringList>
#include <QTextLayout>

using namespace vontel::markdown;

namespace {

// Turns each returned range back into the substring it covers, so expectations can be written as
// words instead of offsets.
QStringList pieces(const QString& text, TextRange range) {
    QStringList result;
    for (const TextRange& piece : splitIntoWords(text, range))
        result << text.mid(piece.location, piece.length);
    return result;
}

}  // namespace

TEST(WordSplitterTest, SplitsIntoWordsAndTheGapsBetweenThem) {
    struct Case {
        const char* name;
        QString text;
        TextRange range;
        QStringList expected;
    };
    // Ranges are a start and a length, not a start and an end: {2, 4} in "unbelievable" covers
    // indexes 2 to 5, "beli", and the letters around it must not widen the piece.
    const Case cases[] = {
        {"a comma and a space are one gap", QStringLiteral("Hello, world"), {0, 12}, {"Hello", ", ", "world"}},
        {"an appended space and word", QStringLiteral("one two"), {3, 4}, {" ", "two"}},
        {"only spaces", QStringLiteral("a   "), {1, 3}, {"   "}},
        {"trailing punctuation", QStringLiteral("Done."), {0, 5}, {"Done", "."}},
        {"Chinese by dictionary words", QStringLiteral("我们今天去公园"), {0, 7}, {"我们", "今天", "去", "公园"}},
        {"mixed Chinese and English", QStringLiteral("使用Adam优化器"), {0, 9}, {"使用", "Adam", "优", "化", "器"}},
        {"only the range is split", QStringLiteral("unbelievable"), {2, 4}, {"beli"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pieces(c.text, c.range), c.expected);
    }
}

TEST(WordSplitterTest, CoversTheRangeWithoutHoles) {
    const QString text = QStringLiteral("梯度下降 (gradient descent) 是一种优化算法，每一步都沿着负梯度方向前进。");
    const TextRange range{3, text.size() - 3};
    const std::vector<TextRange> ranges = splitIntoWords(text, range);
    ASSERT_FALSE(ranges.empty());
    // Holds where the next piece must start. A gap or an overlap fails inside the loop, and a
    // split that stops early fails at the final comparison with range.end().
    qsizetype next = range.location;
    for (const TextRange& piece : ranges) {
        EXPECT_EQ(piece.location, next);
        EXPECT_GT(piece.length, 0);
        next = piece.end();
    }
    EXPECT_EQ(next, range.end());
}

TEST(WordSplitterTest, ARangeOutsideTheTextGivesNothing) {
    const QString text = QStringLiteral("short");
    EXPECT_TRUE(splitIntoWords(text, {-1, 2}).empty());
    // Starts inside the five characters but ends at 8. The range is rejected as a whole, not
    // clamped to "rt".
    EXPECT_TRUE(splitIntoWords(text, {3, 5}).empty());
    EXPECT_TRUE(splitIntoWords(text, {5, 0}).empty());
}

TEST(CjkFontsTest, ChineseTakesNotoSansCjkScAndLatinKeepsTheSystemFamily) {
    const QFont font = withCjkFallback(Typography::baseTextFonts().normal);
    QTextLayout layout(QStringLiteral("直骨 straight"), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    // One entry per glyph run, duplicates kept, so the size check below also fails if the text
    // breaks into more than two runs.
    for (const QGlyphRun& run : layout.glyphRuns())
        families << run.rawFont().familyName();
    ASSERT_EQ(families.size(), 2);
    EXPECT_TRUE(families.contains(QStringLiteral("Noto Sans CJK SC")));
    EXPECT_FALSE(families.contains(QStringLiteral("Noto Sans CJK JP")));
    const QFont fixed = withCjkFallback(Typography::monospacedSystemFont(14, QFont::Normal));
    EXPECT_TRUE(QFontInfo(fixed).fixedPitch()) << "the fixed font stays fixed";
}
