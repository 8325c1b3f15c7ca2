#include "math/lib/MTMathListRange.h"

#include "math/lib/MTException.h"

#include <algorithm>

namespace vontel::math {

MTMathListRange::MTMathListRange(MTMathListIndexPtr start, quint64 length)
    : start_(std::move(start)), length_(length) {}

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
    return QStringLiteral("(%1, %2)").arg(start_->description(), QString::number(length_));
}

MTMathListRangePtr MTMathListRange::subIndexRange() const {
    if (start_->subIndexType == MTMathListIndex::kNone || !start_->subIndex)
        return nullptr;
    return makeRange(start_->subIndex, length_);
}

MTRange MTMathListRange::finalRange() const {
    return {start_->finalIndex(), length_};
}

MTMathListRangePtr MTMathListRange::unionRange(const MTMathListRange& other) const {
    mtAssert(start_->isAtSameLevel(*other.start_), [&] {
        return QStringLiteral("Cannot union ranges at different levels: %1, %2")
            .arg(description(), other.description());
    });
    const MTRange mine = finalRange();
    const MTRange theirs = other.finalRange();
    const quint64 location = std::min(mine.location, theirs.location);
    const quint64 end = std::max(mine.location + mine.length, theirs.location + theirs.length);
    const MTMathListIndexPtr& start = theirs.location < mine.location ? other.start_ : start_;
    return makeRange(start, end - location);
}

MTMathListRangePtr MTMathListRange::unionRanges(const std::vector<MTMathListRangePtr>& ranges) {
    mtAssert(!ranges.empty(), QStringLiteral("Need to union at least one range"));
    MTMathListRangePtr result = ranges.front();
    for (std::size_t i = 1; i < ranges.size(); ++i)
        result = result->unionRange(*ranges[i]);
    return result;
}

} // namespace vontel::math
