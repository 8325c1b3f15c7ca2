/*
 * Declares two atoms that pair a colour, kept as a string, with an inner list of atoms. Each
 * overrides the hooks for cloning, deep-copying and finalizing, so that the inner list goes along
 * in those steps.
 */
#pragma once

#include "math/lib/MTMathAtom.h"

namespace vontel::math {

class MTMathColor : public MTMathAtom {
public:
    MTMathColor();
    MTMathColor(MTMathAtomType type, const QString& value);

    QString colorString; // as written
    MTMathListPtr innerList;

    QString stringValue() const override;
    void appendLaTeXToString(QString& str) const override;

protected:
    MTMathColor(const MTMathColor&) = default;
    // The clone shares innerList with its source until deepCopyOwnLists gives it a list of its
    // own. Plain new is needed because make_shared cannot reach the protected constructor.
    MTMathAtomPtr cloneShallow() const override { return MTMathAtomPtr(new MTMathColor(*this)); }
    void deepCopyOwnLists() override { innerList = copyOf(innerList); }
    void finalizeOwnLists() override { innerList = finalizedOf(innerList); }
};

class MTMathColorbox : public MTMathAtom {
public:
    MTMathColorbox();
    MTMathColorbox(MTMathAtomType type, const QString& value);

    QString colorString;
    MTMathListPtr innerList;

    QString stringValue() const override;
    void appendLaTeXToString(QString& str) const override;

protected:
    MTMathColorbox(const MTMathColorbox&) = default;
    MTMathAtomPtr cloneShallow() const override { return MTMathAtomPtr(new MTMathColorbox(*this)); }
    void deepCopyOwnLists() override { innerList = copyOf(innerList); }
    void finalizeOwnLists() override { innerList = finalizedOf(innerList); }
};

} // namespace vontel::math
