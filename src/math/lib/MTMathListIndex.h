#pragma once

// A position inside a math list and its nested sub-lists, as a chain of levels. Values:
// every operation answers a new index.

#include <QString>

#include <memory>

namespace vontel::math {

class MTMathListIndex;
using MTMathListIndexPtr = std::shared_ptr<const MTMathListIndex>;

class MTMathListIndex {
public:
    // 0 ends the chain at this level; 1 has a rule of its own in next().
    static constexpr quint32 kNone = 0;
    static constexpr quint32 kSubIndexTypeWithNextAtomRule = 1;

    MTMathListIndex(quint64 atomIndex, MTMathListIndexPtr subIndex, quint32 subIndexType);

    static MTMathListIndexPtr level0Index(quint64 index);
    static MTMathListIndexPtr indexAtLocation(quint64 location, MTMathListIndexPtr subIndex, quint32 type);

    quint64 atomIndex = 0;
    quint32 subIndexType = kNone;
    MTMathListIndexPtr subIndex;

    MTMathListIndexPtr levelUpWithSubIndex(const MTMathListIndexPtr& subIndex, quint32 type) const;
    MTMathListIndexPtr levelDown() const;
    MTMathListIndexPtr previous() const;
    MTMathListIndexPtr next() const;
    bool hasSubIndexOfType(quint32 type) const;
    bool isAtBeginningOfLine() const;
    bool isAtSameLevel(const MTMathListIndex& other) const;
    quint64 finalIndex() const;
    quint32 finalSubIndexType() const;
    QString description() const;
    bool isEqualToIndex(const MTMathListIndex& other) const;
    quint64 hash() const;

    friend bool operator==(const MTMathListIndex& a, const MTMathListIndex& b) { return a.isEqualToIndex(b); }
};

} // namespace vontel::math
