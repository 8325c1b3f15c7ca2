/*
 * Declares an atom with a base and optional parts over and under it, together with the type of
 * those parts. The parts are held through pointers to const and can be shared between stacks,
 * while the base list is the stack's own to copy. The atom therefore overrides the copy and
 * finalize hooks, which exchange these pointers.
 */
#pragma once

#include "math/lib/MTMathAtom.h"

namespace vontel::math {

class MTMathStackConstruction;
using MTMathStackConstructionPtr = std::shared_ptr<const MTMathStackConstruction>;

// What goes over or under a stack. Immutable once made.
class MTMathStackConstruction {
public:
    // The kind decides which of the glyph, list and thickness fields has meaning; the others keep
    // their defaults.
    enum class Kind : quint64 { ExtensibleGlyph = 0, MathList = 1, Rule = 2 };

    static MTMathStackConstructionPtr extensibleWithGlyph(const QString& glyph);
    static MTMathStackConstructionPtr mathListWithList(const MTMathListPtr& list);
    static MTMathStackConstructionPtr ruleWithThickness(double thickness);

    Kind kind() const { return m_kind; }
    const QString& glyph() const { return m_glyph; }
    // Shared, never to be changed: copy before changing.
    const MTMathListPtr& list() const { return m_list; }
    double ruleThickness() const { return m_ruleThickness; }

    MTMathStackConstructionPtr copy() const;

private:
    // Private, so objects come only from the factories, which set the kind together with its
    // field.
    MTMathStackConstruction() = default;

    Kind m_kind = Kind::ExtensibleGlyph;
    QString m_glyph;
    MTMathListPtr m_list;
    double m_ruleThickness = 0;
};

class MTMathStack : public MTMathAtom {
public:
    MTMathStack();
    MTMathStack(MTMathAtomType type, const QString& value);

    MTMathListPtr innerList; // the base
    // Null when nothing goes on that side; the same holds for under.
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
