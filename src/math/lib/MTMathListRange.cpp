/*
 * Creates ranges over math lists, narrows them to a nested list and merges them. The length always
 * counts atoms at the innermost level of the start, so dropping outer levels leaves it unchanged.
 * Merging works on plain location and length pairs taken from that level, then attaches the result
 * to the full start index again.
 */
#include "math/lib/MTMathListRange.h"

#include "math/lib/MTException.h"

#include <algorithm>

namespace vontel::math {

MTMathListRange::MTMathListRange(MTMathListIndexPtr start, quint64 length)
    : m_start(std::move(start)), m_length(length) {}

MTMathListRangePtr MTMathListRange::makeRange(const MTMathListIndexPtr& start, quint64 length) {
    return std::make_shared<const MTMathListRange>(start, length);
}

MTMathListRangePtr MTMathListRange::makeRange(const MTMathListIndexPtr& start) {
    return makeRange(start, 1);
}

MTMathListRangePtr MTMathListRange::makeRangeForIndex(quint64 index) {
    return makeRange(MTMathListIndex::level0Index(index), 1);
}

MTMathListRangePtr MTMathListRange::makeRangeForRange(MTRange range) {
    return makeRange(MTMathListIndex::level0Index(range.location), range.length);
}

QString MTMathListRange::description() const {
    return QStringLiteral("(%1, %2)").arg(m_start->description(), QString::number(m_length));
}

// Strips the outermost level only; null means that the start has no deeper level.
MTMathListRangePtr MTMathListRange::subIndexRange() const {
    if (m_start->subIndexType == MTMathListIndex::kNone || !m_start->subIndex)
        return nullptr;
    return makeRange(m_start->subIndex, m_length);
}

MTRange MTMathListRange::finalRange() const {
    return {m_start->finalIndex(), m_length};
}

// The result spans both ranges and any gap between them. Location 2 with length 1 and location 5
// with length 2 end at 3 and 7, so the union starts at 2 and has length 5.
MTMathListRangePtr MTMathListRange::unionRange(const MTMathListRange& other) const {
    mtAssert(m_start->isAtSameLevel(*other.m_start), [&] {
        return QStringLiteral("Cannot union ranges at different levels: %1, %2")
            .arg(description(), other.description());
    });
    const MTRange mine = finalRange();
    const MTRange theirs = other.finalRange();
    const quint64 location = std::min(mine.location, theirs.location);
    const quint64 end = std::max(mine.location + mine.length, theirs.location + theirs.length);
    // The earlier start is reused whole, because it carries the outer levels that the plain
    // location lacks.
    const MTMathListIndexPtr& start = theirs.location < mine.location ? other.m_start : m_start;
    return makeRange(start, end - location);
}

MTMathListRangePtr MTMathListRange::unionRanges(const std::vector<MTMathListRangePtr>& ranges) {
    // front() below must not be called on an empty vector.
    mtAssert(!ranges.empty(), QStringLiteral("Need to union at least one range"));
    MTMathListRangePtr result = ranges.front();
    for (std::size_t i = 1; i < ranges.size(); ++i)
        result = result->unionRange(*ranges[i]);
    return result;
}

} // namespace vontel::math
