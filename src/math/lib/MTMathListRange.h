#pragma once

#include "math/lib/MTMathAtom.h"
#include "math/lib/MTMathListIndex.h"

#include <vector>

namespace vontel::math {

class MTMathListRange;
using MTMathListRangePtr = std::shared_ptr<const MTMathListRange>;

// A start position and a number of atoms at the start's innermost level.
class MTMathListRange {
public:
    MTMathListRange(MTMathListIndexPtr start, quint64 length);

    static MTMathListRangePtr makeRange(const MTMathListIndexPtr& start, quint64 length);
    static MTMathListRangePtr makeRange(const MTMathListIndexPtr& start);
    static MTMathListRangePtr makeRangeForIndex(quint64 index);
    static MTMathListRangePtr makeRangeForRange(MTRange range);
    // Needs at least one range, all at the same level.
    static MTMathListRangePtr unionRanges(const std::vector<MTMathListRangePtr>& ranges);

    const MTMathListIndexPtr& start() const { return m_start; }
    quint64 length() const { return m_length; }

    QString description() const;
    MTMathListRangePtr subIndexRange() const;
    MTRange finalRange() const;
    MTMathListRangePtr unionRange(const MTMathListRange& other) const;

private:
    MTMathListIndexPtr m_start;
    quint64 m_length;
};

} // namespace vontel::math
