/*
 * Declares two atoms that carry a setting instead of a symbol: an amount of space, and a line
 * style. Both fix their value at construction and offer only a getter for it.
 */
#pragma once

#include "math/lib/MTMathAtom.h"

namespace vontel::math {

class MTMathSpace : public MTMathAtom {
public:
    explicit MTMathSpace(double space);
    MTMathSpace(MTMathAtomType type, const QString& value);

    double space() const { return m_space; } // in mu

    void appendLaTeXToString(QString& str) const override;

protected:
    MTMathSpace(const MTMathSpace&) = default;
    // The copy constructor is protected, so std::make_shared could not call it; new inside the
    // class can.
    MTMathAtomPtr cloneShallow() const override { return MTMathAtomPtr(new MTMathSpace(*this)); }

private:
    double m_space = 0;
};

class MTMathStyle : public MTMathAtom {
public:
    explicit MTMathStyle(MTLineStyle style);
    // Starts from the display style and accepts only the Style type.
    MTMathStyle(MTMathAtomType type, const QString& value);

    MTLineStyle style() const { return m_style; }

    void appendLaTeXToString(QString& str) const override;

protected:
    MTMathStyle(const MTMathStyle&) = default;
    MTMathAtomPtr cloneShallow() const override { return MTMathAtomPtr(new MTMathStyle(*this)); }

private:
    MTLineStyle m_style = MTLineStyle::Display;
};

} // namespace vontel::math
