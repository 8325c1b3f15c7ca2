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

void MTInner::setLeftBoundary(const MTMathAtomPtr& boundary) {
    if (boundary && boundary->type() != MTMathAtomType::Boundary)
        mtRaise(kMTErrorException, QStringLiteral("Left boundary must be of type kMTMathAtomBoundary"));
    leftBoundary_ = boundary;
}

void MTInner::setRightBoundary(const MTMathAtomPtr& boundary) {
    if (boundary && boundary->type() != MTMathAtomType::Boundary)
        mtRaise(kMTErrorException, QStringLiteral("Right boundary must be of type kMTMathAtomBoundary"));
    rightBoundary_ = boundary;
}

void MTInner::deepCopyOwnLists() {
    innerList = copyOf(innerList);
    leftBoundary_ = leftBoundary_ ? leftBoundary_->copy() : nullptr;
    rightBoundary_ = rightBoundary_ ? rightBoundary_->copy() : nullptr;
}

void MTInner::finalizeOwnLists() {
    innerList = finalizedOf(innerList);
    leftBoundary_ = leftBoundary_ ? leftBoundary_->copy() : nullptr;
    rightBoundary_ = rightBoundary_ ? rightBoundary_->copy() : nullptr;
}

QString MTInner::stringValue() const {
    QString str = QStringLiteral("\\inner");
    if (leftBoundary_)
        str += QStringLiteral("[%1]").arg(leftBoundary_->nucleus());
    str += QStringLiteral("{%1}").arg(innerList ? innerList->stringValue() : QString());
    if (rightBoundary_)
        str += QStringLiteral("[%1]").arg(rightBoundary_->nucleus());
    return str + scriptsStringValue();
}

namespace {

// The shape the factory gives a cases environment: "{" on the left, nothing on the right,
// a thin space and the table. Written as the environment so that it parses back the same.
const MTMathTable* casesTable(const MTInner& inner) {
    const auto& left = inner.leftBoundary();
    const auto& right = inner.rightBoundary();
    if (!left || !right || left->nucleus() != u"{" || !right->nucleus().isEmpty() || !inner.innerList)
        return nullptr;
    const auto& atoms = inner.innerList->atoms();
    if (atoms.size() != 2 || inner.superScript() || inner.subScript())
        return nullptr;
    const auto* space = dynamic_cast<const MTMathSpace*>(atoms[0].get());
    const auto* table = dynamic_cast<const MTMathTable*>(atoms[1].get());
    if (!space || space->space() != 3 || !table || table->environment != u"cases")
        return nullptr;
    if (atoms[0]->superScript() || atoms[0]->subScript() || atoms[0]->fontStyle() != 0 || atoms[1]->fontStyle() != 0)
        return nullptr;
    return table;
}

} // namespace

void MTInner::appendLaTeXToString(QString& str) const {
    if (const MTMathTable* table = casesTable(*this)) {
        table->appendLaTeXToString(str);
        return;
    }
    if (!leftBoundary_ && !rightBoundary_) {
        str += QStringLiteral("{%1}").arg(latex::fromList(innerList));
        return;
    }
    str += leftBoundary_ ? QStringLiteral("\\left%1 ").arg(latex::fromDelimiter(leftBoundary_))
                         : QStringLiteral("\\left. ");
    str += latex::fromList(innerList);
    str += rightBoundary_ ? QStringLiteral("\\right%1 ").arg(latex::fromDelimiter(rightBoundary_))
                          : QStringLiteral("\\right. ");
}

} // namespace vontel::math
