/*
 * Declares a delimiter whose size is set at construction and has no setter. It adds no lists of
 * its own, so the base copy hooks are enough and cloneShallow carries the size across.
 */
#pragma once

#include "math/lib/MTMathAtom.h"

namespace vontel::math {

// A \big-family delimiter; its type is the delimiter's math class.
class MTLargeDelimiter : public MTMathAtom {
public:
    static constexpr quint64 kMinSize = 1;
    static constexpr quint64 kMaxSize = 4;

    MTLargeDelimiter(const QString& nucleus, MTMathAtomType mathClass, quint64 size);
    MTLargeDelimiter(MTMathAtomType type, const QString& value);

    quint64 delimiterSize() const { return m_delimiterSize; }

    void appendLaTeXToString(QString& str) const override;

protected:
    MTLargeDelimiter(const MTLargeDelimiter&) = default;
    MTMathAtomPtr cloneShallow() const override { return MTMathAtomPtr(new MTLargeDelimiter(*this)); }

private:
    quint64 m_delimiterSize = 1;
};

} // namespace vontel::math
