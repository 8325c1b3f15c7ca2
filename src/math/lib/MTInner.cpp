/*
 * Implements a group enclosed by two optional boundary atoms. The setters check the boundary type,
 * and the copy hooks replace the boundaries along with the inner list so that nothing stays shared
 * with the source atom. When writing LaTeX, a group shaped like a cases environment is handed to
 * its table; other groups become plain braces or a \left and \right pair.
 */
#include "math/lib/MTInner.h"

#include "math/lib/MTException.h"
#include "math/lib/MTLatexWriter.h"
#include "math/lib/MTMathList.h"
#include "math/lib/MTMathSpace.h"
#include "math/lib/MTMathTable.h"

namespace vontel::math {

MTInner::MTInner() : MTMathAtom(MTMathAtomType::Inner, QString()) {}

MTInner::MTInner(MTMathAtomType type, const QString&) : MTInner() {
    if (type != MTMathAtomType::Inner)
        mtRaise(kMTInvalidMethodException, invalidInitReason("MTInner", "init"));
}

// Null is accepted and removes the boundary. The check comes before the assignment, so a rejected
// atom leaves the old boundary in place.
void MTInner::setLeftBoundary(const MTMathAtomPtr& boundary) {
    if (boundary && boundary->type() != MTMathAtomType::Boundary)
        mtRaise(kMTErrorException, QStringLiteral("Left boundary must be of type kMTMathAtomBoundary"));
    m_leftBoundary = boundary;
}

void MTInner::setRightBoundary(const MTMathAtomPtr& boundary) {
    if (boundary && boundary->type() != MTMathAtomType::Boundary)
        mtRaise(kMTErrorException, QStringLiteral("Right boundary must be of type kMTMathAtomBoundary"));
    m_rightBoundary = boundary;
}

void MTInner::deepCopyOwnLists() {
    innerList = copyOf(innerList);
    m_leftBoundary = m_leftBoundary ? m_leftBoundary->copy() : nullptr;
    m_rightBoundary = m_rightBoundary ? m_rightBoundary->copy() : nullptr;
}

void MTInner::finalizeOwnLists() {
    innerList = finalizedOf(innerList);
    // Boundaries are copied here, not finalized; leaving the cloned pointers would let a change to
    // the finalized group reach the receiver.
    m_leftBoundary = m_leftBoundary ? m_leftBoundary->copy() : nullptr;
    m_rightBoundary = m_rightBoundary ? m_rightBoundary->copy() : nullptr;
}

QString MTInner::stringValue() const {
    QString str = QStringLiteral("\\inner");
    if (m_leftBoundary)
        str += QStringLiteral("[%1]").arg(m_leftBoundary->nucleus());
    str += QStringLiteral("{%1}").arg(innerList ? innerList->stringValue() : QString());
    if (m_rightBoundary)
        str += QStringLiteral("[%1]").arg(m_rightBoundary->nucleus());
    return str + scriptsStringValue();
}

namespace {

// The shape the factory gives a cases environment: "{" on the left, nothing on the right,
// a thin space and the table. Written as the environment so that it parses back the same.
const MTMathTable* casesTable(const MTInner& inner) {
    const auto& left = inner.leftBoundary();
    const auto& right = inner.rightBoundary();
    // A null right boundary does not match: the factory sets a boundary atom whose nucleus must be
    // empty here.
    if (!left || !right || left->nucleus() != u"{" || !right->nucleus().isEmpty() || !inner.innerList)
        return nullptr;
    const auto& atoms = inner.innerList->atoms();
    if (atoms.size() != 2 || inner.superScript() || inner.subScript())
        return nullptr;
    const auto* space = dynamic_cast<const MTMathSpace*>(atoms[0].get());
    const auto* table = dynamic_cast<const MTMathTable*>(atoms[1].get());
    if (!space || space->space() != 3 || !table || table->environment != u"cases")
        return nullptr;
    // Handing over to the table writes neither the space atom nor any font wrapper, so scripts or
    // styles on these atoms would be lost. Such a group takes the \left form instead.
    if (atoms[0]->superScript() || atoms[0]->subScript() || atoms[0]->fontStyle() != 0 || atoms[1]->fontStyle() != 0)
        return nullptr;
    return table;
}

} // namespace

void MTInner::appendLaTeXToString(QString& str) const {
    // This must come first, because a cases group has both boundaries and would otherwise be
    // written as \left and \right around its table.
    if (const MTMathTable* table = casesTable(*this)) {
        table->appendLaTeXToString(str);
        return;
    }
    if (!m_leftBoundary && !m_rightBoundary) {
        str += QStringLiteral("{%1}").arg(latex::fromList(innerList));
        return;
    }
    // TeX needs \left and \right in pairs, so a missing side is written as the null delimiter ".".
    // The trailing space ends a delimiter that is itself a command before the next letter.
    str += m_leftBoundary ? QStringLiteral("\\left%1 ").arg(latex::fromDelimiter(m_leftBoundary))
                         : QStringLiteral("\\left. ");
    str += latex::fromList(innerList);
    str += m_rightBoundary ? QStringLiteral("\\right%1 ").arg(latex::fromDelimiter(m_rightBoundary))
                          : QStringLiteral("\\right. ");
}

} // namespace vontel::math
