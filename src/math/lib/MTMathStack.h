#pragma once

#include "math/lib/MTMathAtom.h"

namespace vontel::math {

class MTMathStackConstruction;
using MTMathStackConstructionPtr = std::shared_ptr<const MTMathStackConstruction>;

// What goes over or under a stack. Immutable once made.
class MTMathStackConstruction {
public:
    enum class Kind : quint64 { ExtensibleGlyph = 0, MathList = 1, Rule = 2 };

    static MTMathStackConstructionPtr extensibleWithGlyph(const QString& glyph);
    static MTMathStackConstructionPtr mathListWithList(const MTMathListPtr& list);
    static MTMathStackConstructionPtr ruleWithThickness(double thickness);

    Kind kind() const { return kind_; }
    const QString& glyph() const { return glyph_; }
    // Shared, never to be changed: copy before changing.
    const MTMathListPtr& list() const { return list_; }
    double ruleThickness() const { return ruleThickness_; }

    MTMathStackConstructionPtr copy() const;

private:
    MTMathStackConstruction() = default;

    Kind kind_ = Kind::ExtensibleGlyph;
    QString glyph_;
    MTMathListPtr list_;
    double ruleThickness_ = 0;
};

class MTMathStack : public MTMathAtom {
public:
    MTMathStack();
    MTMathStack(MTMathAtomType type, const QString& value);

    MTMathListPtr innerList; // the base
    MTMathStackConstructionPtr over;
    MTMathStackConstructionPtr under;
    // The class under which the whole stack is spaced.
    MTMathAtomType displayClass = MTMathAtomType::Ordinary;

    void appendLaTeXToString(QString& str) const override;

protected:
    MTMathStack(const MTMathStack&) = default;
    MTMathAtomPtr cloneShallow() const override { return MTMathAtomPtr(new MTMathStack(*this)); }
    void deepCopyOwnLists() override;
    void finalizeOwnLists() override;
};

} // namespace vontel::math
