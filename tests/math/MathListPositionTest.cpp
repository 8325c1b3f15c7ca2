/*
 * Checks the arithmetic of nested positions and ranges in a math list: stepping, adding and
 * removing levels, comparing, hashing and merging. Positions are built from the innermost level
 * outwards, then read back through their fields or through description(), whose text shows each
 * level at once. The range tests build on the same indexes, since a range is a start index plus a
 * length counted at the innermost level.
 */
#include "math/lib/MTException.h"
#include "math/lib/MTMathListIndex.h"
#include "math/lib/MTMathListRange.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

using namespace vontel::math;

namespace {

// The type is the middle argument here but the last one of indexAtLocation, so chain(4, 3, 2)
// reads in the same order as its description, "[4, 3:[2]]".
MTMathListIndexPtr chain(quint64 atom, quint32 type, quint64 subAtom) {
    return MTMathListIndex::indexAtLocation(atom, MTMathListIndex::level0Index(subAtom), type);
}

} // namespace

TEST(MathListIndex, NextAndPrevious) {
    // Type 1 makes next() step the outer atom, 2 to 3, and keep the sub-index at 0.
    const auto typeOne = chain(2, 1, 0)->next();
    EXPECT_EQ(typeOne->atomIndex, 3u);
    EXPECT_EQ(typeOne->subIndexType, 1u);
    EXPECT_EQ(typeOne->subIndex->atomIndex, 0u);

    // With type 3 the step happens inside instead: the outer atom stays 2 and the sub-index goes
    // from 0 to 1.
    const auto typeThree = chain(2, 3, 0)->next();
    EXPECT_EQ(typeThree->atomIndex, 2u);
    EXPECT_EQ(typeThree->subIndex->atomIndex, 1u);

    // At 0 there is nothing before, and a nested index does not borrow from its outer level: [4,
    // 3:[0]] gives null, not an index at atom 3 or 4.
    EXPECT_FALSE(MTMathListIndex::level0Index(0)->previous());
    EXPECT_FALSE(chain(4, 3, 0)->previous());
    EXPECT_EQ(chain(4, 3, 2)->previous()->description(), "[4, 3:[1]]");
    EXPECT_EQ(MTMathListIndex::level0Index(5)->previous()->atomIndex, 4u);
    EXPECT_EQ(MTMathListIndex::level0Index(5)->next()->atomIndex, 6u);
}

// The fields are writable, so a level may name a sub-list type without a sub-index.
TEST(MathListIndex, LevelWithTypeButNoSubIndex) {
    const auto open = MTMathListIndex::indexAtLocation(2, nullptr, 3);
    EXPECT_FALSE(open->next());
    EXPECT_FALSE(open->previous());
    EXPECT_EQ(open->levelDown()->description(), "[2]");
    EXPECT_EQ(open->levelUpWithSubIndex(MTMathListIndex::level0Index(5), 4)->description(), "[2, 4:[5]]");
    EXPECT_EQ(open->finalIndex(), 2u);
}

TEST(MathListIndex, LevelsAndEquality) {
    const auto top = MTMathListIndex::level0Index(3);
    EXPECT_FALSE(top->levelDown());
    // The new level goes below the innermost one: [1, 2:[5]] gains type 4 and sub-index 7 at the
    // 5, not at the 1.
    const auto deep = chain(1, 2, 5)->levelUpWithSubIndex(MTMathListIndex::level0Index(7), 4);
    EXPECT_EQ(deep->description(), "[1, 2:[5, 4:[7]]]");
    EXPECT_EQ(deep->finalIndex(), 7u);
    EXPECT_EQ(deep->finalSubIndexType(), 4u);
    EXPECT_TRUE(deep->hasSubIndexOfType(4));
    EXPECT_TRUE(deep->hasSubIndexOfType(2));
    EXPECT_FALSE(deep->hasSubIndexOfType(9));
    EXPECT_EQ(top->finalSubIndexType(), 0u);

    const auto back = deep->levelDown();
    EXPECT_TRUE(back->isEqualToIndex(*chain(1, 2, 5)));
    EXPECT_EQ(back->hash(), chain(1, 2, 5)->hash());
    // Pins the exact value, 2883, so a change in how the fields are mixed shows up here even if
    // equal indexes still hash alike.
    EXPECT_EQ(top->hash(), 31u * 31u * 3u);
    EXPECT_FALSE(*back == *chain(1, 2, 6));
    EXPECT_FALSE(*top == *chain(3, 1, 0));

    EXPECT_TRUE(chain(9, 3, 0)->isAtBeginningOfLine());
    EXPECT_FALSE(chain(0, 3, 1)->isAtBeginningOfLine());
    // Atoms 0 and 8 below atom 1 share a level; the same position below atoms 1 and 2 does not.
    EXPECT_TRUE(chain(1, 2, 0)->isAtSameLevel(*chain(1, 2, 8)));
    EXPECT_FALSE(chain(1, 2, 0)->isAtSameLevel(*chain(2, 2, 0)));
    EXPECT_TRUE(MTMathListIndex::level0Index(1)->isAtSameLevel(*MTMathListIndex::level0Index(8)));
}

TEST(MathListRange, Unions) {
    const auto a = MTMathListRange::makeRange(MTMathListIndex::level0Index(4), 2);
    const auto b = MTMathListRange::makeRange(MTMathListIndex::level0Index(2), 1);
    // The ranges cover 2 and 4 to 5. Their union runs from 2 up to 6, exclusive, so its length is
    // 4 and the gap at 3 is included.
    const auto u = a->unionRange(*b);
    EXPECT_EQ(u->start()->atomIndex, 2u);
    EXPECT_EQ(u->length(), 4u);
    EXPECT_EQ(u->description(), "([2], 4)");
    EXPECT_EQ(MTMathListRange::unionRanges({a})->length(), 2u);
    EXPECT_EQ(MTMathListRange::unionRanges({a, b, MTMathListRange::makeRangeForIndex(9)})->finalRange(),
              (MTRange{2, 8}));

    // Ranges at different levels have no common start, and an empty set has no range to return;
    // both throw.
    const auto nested = MTMathListRange::makeRange(chain(1, 2, 3), 2);
    EXPECT_THROW(a->unionRange(*nested), MTException);
    EXPECT_THROW(MTMathListRange::unionRanges({}), MTException);
    EXPECT_EQ(nested->subIndexRange()->start()->atomIndex, 3u);
    EXPECT_EQ(nested->finalRange(), (MTRange{3, 2}));
    EXPECT_FALSE(a->subIndexRange());
    EXPECT_EQ(MTMathListRange::makeRangeForRange({6, 3})->description(), "([6], 3)");
}
