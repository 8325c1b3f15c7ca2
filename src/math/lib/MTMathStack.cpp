/*
 * Builds, copies, finalizes and writes atoms that stack something over or under a base. A
 * construction is made by one of three factories and is not altered afterwards, so copying or
 * finalizing a stack replaces its pointers and leaves the old constructions alone. Only
 * constructions that hold a math list take part in finalizing and appear as an argument in the
 * LaTeX; the others are expressed by the command name.
 */
#include "math/lib/MTMathStack.h"

#include "math/lib/MTException.h"
#include "math/lib/MTLatexWriter.h"
#include "math/lib/MTMathAtomFactory.h"
#include "math/lib/MTMathList.h"

namespace vontel::math {

MTMathStackConstructionPtr MTMathStackConstruction::extensibleWithGlyph(const QString& glyph) {
    auto construction = std::shared_ptr<MTMathStackConstruction>(new MTMathStackConstruction);
    construction->m_kind = Kind::ExtensibleGlyph;
    construction->m_glyph = glyph;
    return construction;
}

MTMathStackConstructionPtr MTMathStackConstruction::mathListWithList(const MTMathListPtr& list) {
    // The list is dereferenced below, so null is not allowed.
    mtAssert(list != nullptr, QStringLiteral("Invalid parameter not satisfying: list"));
    auto construction = std::shared_ptr<MTMathStackConstruction>(new MTMathStackConstruction);
    construction->m_kind = Kind::MathList;
    // Keeps its own copy, so later edits to the caller's list cannot reach a construction that may
    // be shared.
    construction->m_list = list->copy();
    return construction;
}

MTMathStackConstructionPtr MTMathStackConstruction::ruleWithThickness(double thickness) {
    auto construction = std::shared_ptr<MTMathStackConstruction>(new MTMathStackConstruction);
    construction->m_kind = Kind::Rule;
    construction->m_ruleThickness = thickness;
    return construction;
}

MTMathStackConstructionPtr MTMathStackConstruction::copy() const {
    // The copy constructor duplicates only the list pointer; the next line replaces it with a list
    // of its own.
    auto construction = std::shared_ptr<MTMathStackConstruction>(new MTMathStackConstruction(*this));
    construction->m_list = copyOf(m_list);
    return construction;
}

MTMathStack::MTMathStack() : MTMathAtom(MTMathAtomType::Stack, QString()) {}

MTMathStack::MTMathStack(MTMathAtomType type, const QString&) : MTMathStack() {
    if (type != MTMathAtomType::Stack)
        mtRaise(kMTInvalidMethodException, invalidInitReason("MTMathStack", "init"));
}

// The member-wise copy made by cloneShallow() still shares these three with the source. Replacing
// them here separates the two stacks, and missing parts stay null.
void MTMathStack::deepCopyOwnLists() {
    innerList = copyOf(innerList);
    over = over ? over->copy() : nullptr;
    under = under ? under->copy() : nullptr;
}

namespace {

MTMathStackConstructionPtr finalizedConstruction(const MTMathStackConstructionPtr& construction) {
    // Glyphs and rules have nothing to finalize, so the same object is handed back. Null passes
    // through as well.
    if (!construction || construction->kind() != MTMathStackConstruction::Kind::MathList)
        return construction;
    return MTMathStackConstruction::mathListWithList(construction->list()->finalized());
}

// Yields null for a missing part and also for a glyph or rule, so the caller needs only one test.
MTMathListPtr listOf(const MTMathStackConstructionPtr& construction) {
    return construction && construction->kind() == MTMathStackConstruction::Kind::MathList ? construction->list()
                                                                                         : nullptr;
}

} // namespace

void MTMathStack::finalizeOwnLists() {
    innerList = finalizedOf(innerList);
    over = finalizedConstruction(over);
    under = finalizedConstruction(under);
}

void MTMathStack::appendLaTeXToString(QString& str) const {
    const MTMathListPtr overList = listOf(over);
    const MTMathListPtr underList = listOf(under);
    const QString base = latex::fromList(innerList);
    if (overList && underList) {
        str += QStringLiteral("\\underset{%1}{\\overset{%2}{%3}}")
                   .arg(latex::fromList(underList), latex::fromList(overList), base);
        return;
    }
    const QString command = MTMathAtomFactory::stackCommandForStack(*this);
    // With no command to express the stack, only the base is written and the decoration is left
    // out.
    if (command.isEmpty()) {
        str += base;
        return;
    }
    // At most one list is set at this point. If there is none, the command itself stands for the
    // glyph or rule and takes just the base.
    const MTMathListPtr& list = overList ? overList : underList;
    if (list)
        str += QStringLiteral("\\%1{%2}{%3}").arg(command, latex::fromList(list), base);
    else
        str += QStringLiteral("\\%1{%2}").arg(command, base);
}

} // namespace vontel::math
