#pragma once

#include "math/lib/MTMathAtom.h"

namespace vontel::math {

// Text from \text and its relatives; the text and the nucleus are always equal.
class MTTextAtom : public MTMathAtom {
public:
    MTTextAtom(const QString& text, MTTextStyle style);
    MTTextAtom(MTMathAtomType type, const QString& value);

    const QString& text() const { return m_nucleus; }
    void setText(const QString& text) { setNucleus(text); }
    MTTextStyle textStyle = MTTextStyle::Plain;

    // The nine characters a \text body escapes with a backslash.
    static const QString& latexEscapableCharacterSet();

    void appendLaTeXToString(QString& str) const override;

protected:
    MTTextAtom(const MTTextAtom&) = default;
    MTMathAtomPtr cloneShallow() const override { return MTMathAtomPtr(new MTTextAtom(*this)); }
};

} // namespace vontel::math
