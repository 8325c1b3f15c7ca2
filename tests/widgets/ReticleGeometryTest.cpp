/*
 * Checks the layout arithmetic for scanned text on plain numbers, without creating a widget. Text
 * is first parsed into lines of words, word sizes are then flowed into rows, and a mark rectangle
 * with corner brackets is derived from a word's frame. Expected positions are written out by hand,
 * with 4 points between words and between rows.
 */
#include "widgets/scanning/ReticleGeometry.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace vontel::widgets;
using namespace vontel::widgets::ReticleGeometry;

namespace {

QList<QStringList> words(const QString& text) {
    QList<QStringList> result;
    for (const QList<Word>& line : parsedLines(text)) {
        QStringList texts;
        for (const Word& word : line)
            texts << word.text;
        result << texts;
    }
    return result;
}

} // namespace

TEST(ReticleGeometryTest, WordsSplitAtSpacesAndLinesAtLineFeeds) {
    struct Case {
        const char* name;
        QString text;
        QList<QStringList> lines;
    };
    const Case cases[] = {
        {"empty", QString(), {{}}},
        {"two spaces", QStringLiteral("a  b"), {{QStringLiteral("a"), QStringLiteral("b")}}},
        {"tab", QStringLiteral("a\tb"), {{QStringLiteral("a\tb")}}},
        {"blank line", QStringLiteral("a\n\nb"), {{QStringLiteral("a")}, {}, {QStringLiteral("b")}}},
        {"edges", QStringLiteral(" a b \n"), {{QStringLiteral("a"), QStringLiteral("b")}, {}}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(words(item.text), item.lines);
    }
    const QList<QList<Word>> lines = parsedLines(QStringLiteral("one two\nthree"));
    EXPECT_EQ(lines[1][0].id, 2) << "numbered across lines";
    EXPECT_EQ(totalWordCount(lines), 3);
}

TEST(ReticleGeometryTest, RowsOfOneLine) {
    const QList<QSizeF> sizes{{30, 16}, {40, 16}, {20, 16}};
    EXPECT_EQ(flowSizeThatFits(std::nullopt, sizes), QSizeF(30 + 4 + 40 + 4 + 20, 16));
    // 30 + 4 + 40 is 74 and fits in 80; adding 4 + 20 gives 98, so the third word wraps. The width
    // returned is that of the widest row, not the 80 offered.
    EXPECT_EQ(flowSizeThatFits(80, sizes), QSizeF(74, 16 + 4 + 16));
    EXPECT_EQ(flowPlace(QRectF(0, 0, 74, 36), sizes), (QList<QPointF>{{0, 0}, {34, 0}, {0, 20}}));

    const QList<QSizeF> wide{{10, 16}, {200, 16}, {10, 16}};
    EXPECT_EQ(flowSizeThatFits(80, wide), QSizeF(80, 3 * 16 + 2 * 4)) << "never wider than offered";
    EXPECT_EQ(flowPlace(QRectF(0, 0, 80, 56), wide), (QList<QPointF>{{0, 0}, {0, 20}, {0, 40}}))
        << "a word wider than the line has a row of its own";
    EXPECT_EQ(flowSizeThatFits(80, {}), QSizeF(0, 0));
}

TEST(ReticleGeometryTest, TheMarkOverhangsItsWordAndItsCornersStayBetweenThreeAndFive) {
    const QRectF mark = markRect(QRectF(10, 20, 30, 16));
    EXPECT_EQ(mark, QRectF(7, 19, 36, 18));
    EXPECT_EQ(cornerLength(mark), 5) << "0.32 × 18 is 5.76";
    EXPECT_EQ(cornerLength(markRect(QRectF(0, 0, 10, 6))), 3) << "0.32 × 8 is 2.56";
    // The mark is 12 high here, and 0.32 × 12 = 3.84 lies within the limits, so it is returned
    // unclamped.
    EXPECT_NEAR(cornerLength(markRect(QRectF(0, 0, 10, 10))), 0.32 * 12, 1e-12);

    const QPainterPath path = brackets(QRectF(0, 0, 20, 10), 3);
    // Three path elements for each of the four corners; element 3 therefore opens the second
    // corner, at 20 − 3 = 17.
    EXPECT_EQ(path.elementCount(), 12);
    EXPECT_EQ(QPointF(path.elementAt(3)), QPointF(17, 0));
    EXPECT_EQ(QPointF(path.elementAt(11)), QPointF(17, 10));
}
