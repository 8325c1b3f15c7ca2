/*
 * Moves, nests and compares list positions by recursion along the subIndex chain. Each method
 * deals with its own level, hands the rest to subIndex and wraps the answer in a new outer level.
 * Unchanged inner parts are shared between indexes, which works because they are held as pointers
 * to const. Moving and levelling down answer null when there is no such position, so callers must
 * test the result.
 */
#include "math/lib/MTMathListIndex.h"

namespace vontel::math {

namespace {

constexpr quint64 kHashFactor = 31;

} // namespace

// Inside the parentheses the names mean the parameters, not the fields.
MTMathListIndex::MTMathListIndex(quint64 atomIndex, MTMathListIndexPtr subIndex, quint32 subIndexType)
    : atomIndex(atomIndex), subIndexType(subIndexType), subIndex(std::move(subIndex)) {}

MTMathListIndexPtr MTMathListIndex::level0Index(quint64 index) {
    return std::make_shared<const MTMathListIndex>(index, nullptr, kNone);
}

MTMathListIndexPtr MTMathListIndex::indexAtLocation(quint64 location, MTMathListIndexPtr subIndex, quint32 type) {
    return std::make_shared<const MTMathListIndex>(location, std::move(subIndex), type);
}

MTMathListIndexPtr MTMathListIndex::levelUpWithSubIndex(const MTMathListIndexPtr& newSubIndex, quint32 type) const {
    // A level that names a sub-list without an index into it is the innermost one too.
    if (subIndexType == kNone || !subIndex)
        return indexAtLocation(atomIndex, newSubIndex, type);
    // The new level is appended at the innermost end: [2] with sub-index [0] and type 3 becomes
    // [2, 3:[0]].
    return indexAtLocation(atomIndex, subIndex->levelUpWithSubIndex(newSubIndex, type), subIndexType);
}

MTMathListIndexPtr MTMathListIndex::levelDown() const {
    if (subIndexType == kNone)
        return nullptr;
    if (!subIndex)
        return level0Index(atomIndex);
    // Null from below means that the sub-index was the innermost level, so it is dropped here: [2,
    // 3:[0]] becomes [2], and [2, 3:[1, 4:[0]]] becomes [2, 3:[1]].
    if (const MTMathListIndexPtr subDown = subIndex->levelDown())
        return indexAtLocation(atomIndex, subDown, subIndexType);
    return level0Index(atomIndex);
}

MTMathListIndexPtr MTMathListIndex::previous() const {
    // The test keeps the unsigned index from wrapping below 0. A nested index at 0 answers null
    // too and does not step out to its parent.
    if (subIndexType == kNone)
        return atomIndex > 0 ? level0Index(atomIndex - 1) : nullptr;
    if (!subIndex)
        return nullptr;
    if (const MTMathListIndexPtr subPrevious = subIndex->previous())
        return indexAtLocation(atomIndex, subPrevious, subIndexType);
    return nullptr;
}

MTMathListIndexPtr MTMathListIndex::next() const {
    if (subIndexType == kNone)
        return level0Index(atomIndex + 1);
    // For this type the outer atom advances and the sub-index stays: [2, 1:[0]] goes to [3,
    // 1:[0]], whereas [2, 3:[0]] goes to [2, 3:[1]].
    if (subIndexType == kSubIndexTypeWithNextAtomRule)
        return indexAtLocation(atomIndex + 1, subIndex, subIndexType);
    if (!subIndex)
        return nullptr;
    return indexAtLocation(atomIndex, subIndex->next(), subIndexType);
}

bool MTMathListIndex::hasSubIndexOfType(quint32 type) const {
    if (subIndexType == type)
        return true;
    return subIndex && subIndex->hasSubIndexOfType(type);
}

bool MTMathListIndex::isAtBeginningOfLine() const {
    return finalIndex() == 0;
}

bool MTMathListIndex::isAtSameLevel(const MTMathListIndex& other) const {
    if (subIndexType != other.subIndexType)
        return false;
    if (subIndexType == kNone)
        return true;
    // Every level but the innermost must agree: [2, 3:[0]] and [2, 3:[5]] are at the same level,
    // [1, 3:[0]] is not.
    return atomIndex == other.atomIndex && subIndex && other.subIndex && subIndex->isAtSameLevel(*other.subIndex);
}

quint64 MTMathListIndex::finalIndex() const {
    return subIndexType == kNone || !subIndex ? atomIndex : subIndex->finalIndex();
}

quint32 MTMathListIndex::finalSubIndexType() const {
    // Stops one level above the innermost, since that level's type tells how the innermost list
    // was entered.
    if (subIndex && subIndex->subIndex)
        return subIndex->finalSubIndexType();
    return subIndexType;
}

QString MTMathListIndex::description() const {
    if (subIndex)
        return QStringLiteral("[%1, %2:%3]")
            .arg(QString::number(atomIndex), QString::number(subIndexType), subIndex->description());
    return QStringLiteral("[%1]").arg(atomIndex);
}

bool MTMathListIndex::isEqualToIndex(const MTMathListIndex& other) const {
    if (atomIndex != other.atomIndex || subIndexType != other.subIndexType)
        return false;
    if (!subIndex || !other.subIndex)
        return !subIndex && !other.subIndex;
    return subIndex->isEqualToIndex(*other.subIndex);
}

quint64 MTMathListIndex::hash() const {
    // Uses the same fields as isEqualToIndex(), so equal indexes hash alike. Index [2] gives 31 *
    // (31 * 2 + 0) = 1922; unsigned overflow simply wraps.
    return kHashFactor * (kHashFactor * atomIndex + subIndexType) + (subIndex ? subIndex->hash() : 0);
}

} // namespace vontel::math
