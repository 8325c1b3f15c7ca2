/*
 * Checks how the atom factory turns rows of cells into a table atom for a named environment.
 * Depending on the environment the result is the table itself or an MTInner that holds the table
 * between two boundaries, and tableIn() hides that difference from the tests. Besides alignment
 * and spacing, the tests pin the extra atoms that the factory puts at the front of cells. The last
 * test covers unknown names and wrong column counts.
 */
#include "math/lib/MTMathAtomFactory.h"
#include "math/lib/MTMathAtoms.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

using namespace vontel::math;

namespace {

// The letter tells the column and not the row: rows(2, 3) gives a, b, c twice. Each cell starts
// with exactly one atom, which is what the atom counts in the tests are measured against.
MTMathTableRows rows(std::size_t rowCount, std::size_t columns) {
    MTMathTableRows result(rowCount);
    for (auto& row : result)
        for (std::size_t c = 0; c < columns; ++c)
            row.push_back(MTMathAtomFactory::mathListForCharacters(QString(QChar(static_cast<char16_t>(u'a' + c)))));
    return result;
}

// Gives null for a null atom or one without a table, since a dynamic_cast of a null pointer is
// null. The pointer returned is borrowed, so the atom has to outlive it.
const MTMathTable* tableIn(const MTMathAtomPtr& atom) {
    if (const auto* table = dynamic_cast<const MTMathTable*>(atom.get()))
        return table;
    // The table is the last atom of the inner list: for cases a space comes before it. The inner
    // list must not be empty here, because back() needs an element.
    if (const auto* inner = dynamic_cast<const MTInner*>(atom.get()))
        return dynamic_cast<const MTMathTable*>(inner->innerList->atoms().back().get());
    return nullptr;
}

} // namespace

// The six names differ only in their delimiters. The table inside is expected to be the same for
// all of them.
TEST(MathTableEnvironment, MatrixFamily) {
    struct Case {
        const char* env;
        const char* left; // boundary nucleus, or null for a bare table
        const char* right;
    };
    const Case cases[] = {
        {"matrix", nullptr, nullptr}, {"pmatrix", "(", ")"},   {"bmatrix", "[", "]"},
        {"Bmatrix", "{", "}"},        {"vmatrix", "|", "|"},   {"Vmatrix", "\u2016", "\u2016"},
    };
    for (const auto& c : cases) {
        // Names the environment in the message of a failure raised in this pass.
        SCOPED_TRACE(c.env);
        MTParseError error;
        const auto atom = MTMathAtomFactory::tableWithEnvironment(QString(c.env), rows(2, 2), &error);
        ASSERT_TRUE(atom);
        const auto* inner = dynamic_cast<const MTInner*>(atom.get());
        // A null left delimiter in the case marks the bare matrix, where the factory returns the
        // table without an MTInner around it.
        if (c.left) {
            ASSERT_TRUE(inner);
            EXPECT_EQ(inner->leftBoundary()->nucleus(), QString::fromUtf8(c.left));
            EXPECT_EQ(inner->rightBoundary()->nucleus(), QString::fromUtf8(c.right));
            EXPECT_EQ(inner->innerList->atoms().size(), 1u);
        } else {
            EXPECT_FALSE(inner);
        }
        const auto* table = tableIn(atom);
        ASSERT_TRUE(table);
        // The table is called "matrix" for pmatrix and the others too, because the delimiters are
        // held by the MTInner. That is why such a formula is written back as \left(
        // \begin{matrix}.
        EXPECT_EQ(table->environment, "matrix");
        EXPECT_EQ(table->interColumnSpacing, 18);
        EXPECT_EQ(table->interRowAdditionalSpacing, 0);
        EXPECT_TRUE(table->alignments.empty());
        for (const auto& row : table->cells)
            for (const auto& cell : row) {
                // One atom is the letter from rows(), the other was added in front by the factory.
                // The ASSERT also protects the access to index 0 below.
                ASSERT_EQ(cell->atoms().size(), 2u);
                const auto* style = dynamic_cast<const MTMathStyle*>(cell->atoms()[0].get());
                ASSERT_TRUE(style);
                EXPECT_EQ(style->style(), MTLineStyle::Text);
            }
    }
}

// Each environment here fixes its number of columns, except the table without a name, which takes
// as many as its rows have.
TEST(MathTableEnvironment, AlignedFamiliesAndCases) {
    MTParseError error;
    const auto aligned = MTMathAtomFactory::tableWithEnvironment(QString("aligned"), rows(2, 2), &error);
    const auto* table = tableIn(aligned);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->alignments, (std::vector{MTColumnAlignment::Right, MTColumnAlignment::Left}));
    EXPECT_EQ(table->interRowAdditionalSpacing, 1);
    for (const auto& row : table->cells) {
        // The right-aligned column keeps its single atom; only the second column gets one in
        // front.
        EXPECT_EQ(row[0]->atoms().size(), 1u);
        ASSERT_EQ(row[1]->atoms().size(), 2u);
        EXPECT_EQ(row[1]->atoms()[0]->type(), MTMathAtomType::Ordinary);
        // The empty ordinary atom gives a relation at the start of the second column something on
        // its left. For a cell such as "= b" the equals sign is then spaced as it would be after a
        // letter.
        EXPECT_TRUE(row[1]->atoms()[0]->nucleus().isEmpty());
    }

    // With one column, three rows are valid: only the column count is limited.
    const auto gather = MTMathAtomFactory::tableWithEnvironment(QString("gather"), rows(3, 1), &error);
    ASSERT_TRUE(tableIn(gather));
    EXPECT_EQ(tableIn(gather)->getAlignmentForColumn(0), MTColumnAlignment::Center);

    const auto eqnarray = MTMathAtomFactory::tableWithEnvironment(QString("eqnarray"), rows(1, 3), &error);
    ASSERT_TRUE(tableIn(eqnarray));
    EXPECT_EQ(tableIn(eqnarray)->alignments,
              (std::vector{MTColumnAlignment::Right, MTColumnAlignment::Center, MTColumnAlignment::Left}));
    EXPECT_EQ(tableIn(eqnarray)->interColumnSpacing, 18);

    const auto cases = MTMathAtomFactory::tableWithEnvironment(QString("cases"), rows(2, 2), &error);
    const auto* inner = dynamic_cast<const MTInner*>(cases.get());
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->leftBoundary()->nucleus(), "{");
    EXPECT_TRUE(inner->rightBoundary()->nucleus().isEmpty());
    // The two atoms are the space checked below and the table, in that order.
    ASSERT_EQ(inner->innerList->atoms().size(), 2u);
    const auto* space = dynamic_cast<const MTMathSpace*>(inner->innerList->atoms()[0].get());
    ASSERT_TRUE(space);
    EXPECT_EQ(space->space(), 3);
    EXPECT_EQ(tableIn(cases)->alignments, (std::vector{MTColumnAlignment::Left, MTColumnAlignment::Left}));
    // The last cell stands for the others: the style atom has to be in front in later rows and
    // columns too.
    EXPECT_EQ(tableIn(cases)->cells[1][1]->atoms()[0]->type(), MTMathAtomType::Style);

    const auto bare = MTMathAtomFactory::tableWithEnvironment(std::nullopt, rows(2, 3), &error);
    ASSERT_TRUE(tableIn(bare));
    EXPECT_EQ(tableIn(bare)->alignments, std::vector<MTColumnAlignment>(3, MTColumnAlignment::Left));
    EXPECT_EQ(tableIn(bare)->interRowAdditionalSpacing, 1);
    EXPECT_TRUE(tableIn(bare)->environment.isEmpty());
}

// Each call has to give a null atom, and the error has to name the environment as it was passed
// in.
TEST(MathTableEnvironment, Errors) {
    struct Case {
        const char* env;
        // For a known name this is a count that it does not accept; for an unknown one the count
        // does not matter, because the name is what gets reported.
        std::size_t columns;
        MTParseErrorCode code;
        const char* message;
    };
    // "Matrix" is rejected although "matrix" exists, so the lookup of names depends on case.
    const Case cases[] = {
        {"aligned", 3, MTParseErrorCode::InvalidNumColumns, "aligned environment can only have 2 columns"},
        {"split", 1, MTParseErrorCode::InvalidNumColumns, "split environment can only have 2 columns"},
        {"gather", 2, MTParseErrorCode::InvalidNumColumns, "gather environment can only have 1 column"},
        {"displaylines", 2, MTParseErrorCode::InvalidNumColumns, "displaylines environment can only have 1 column"},
        {"eqnarray", 2, MTParseErrorCode::InvalidNumColumns, "eqnarray environment can only have 3 columns"},
        {"cases", 3, MTParseErrorCode::InvalidNumColumns, "cases environment can only have 2 columns"},
        {"foo", 1, MTParseErrorCode::InvalidEnv, "Unknown environment: foo"},
        {"Matrix", 1, MTParseErrorCode::InvalidEnv, "Unknown environment: Matrix"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env);
        // A new error object for each pass, so that a code left by the case before cannot satisfy
        // the checks.
        MTParseError error;
        EXPECT_FALSE(MTMathAtomFactory::tableWithEnvironment(QString(c.env), rows(1, c.columns), &error));
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.localizedDescription, c.message);
        // Callers may pass no error object; the call then has to fail in the same way without
        // writing through the null pointer.
        EXPECT_FALSE(MTMathAtomFactory::tableWithEnvironment(QString(c.env), rows(1, c.columns), nullptr));
    }
}
