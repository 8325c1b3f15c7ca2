/*
 * Keeps a sequence of atoms and derives from it a finalized list, ready for spacing. addAtom and
 * insertAtom reject null and Boundary atoms, and finalized() builds its result through addAtom, so
 * the rule holds there too. That method makes one pass from left to right, merging numbers,
 * filling in index ranges and turning binary operators that lack an operand into unary ones. Atoms
 * are held by shared pointer: append shares them with the other list, while copy() copies each
 * one.
 */
#include "math/lib/MTMathList.h"

#include "math/lib/MTException.h"
#include "math/lib/MTMathStack.h"

#include <QStringList>

namespace vontel::math {

MTMathListPtr MTMathList::mathListWithAtoms(std::initializer_list<MTMathAtomPtr> atoms) {
    auto list = make();
    for (const auto& atom : atoms)
        list->addAtom(atom);
    return list;
}

MTMathListPtr MTMathList::mathListWithAtomsArray(std::vector<MTMathAtomPtr> atoms) {
    auto list = make();
    // Takes the vector over without the checks of addAtom, so the caller has to make sure that it
    // holds no null and no Boundary atom.
    list->m_atoms = std::move(atoms);
    return list;
}

bool MTMathList::isAtomAllowed(const MTMathAtomPtr& atom) const {
    return atom->type() != MTMathAtomType::Boundary;
}

void MTMathList::addAtom(const MTMathAtomPtr& atom) {
    // Has to come first, because isAtomAllowed dereferences the pointer.
    mtAssert(atom != nullptr, QStringLiteral("Invalid parameter not satisfying: atom"));
    if (!isAtomAllowed(atom))
        mtRaise(kMTErrorException,
                QStringLiteral("Cannot add atom of type %1 in a mathlist").arg(typeToText(atom->type())));
    m_atoms.push_back(atom);
}

void MTMathList::insertAtom(const MTMathAtomPtr& atom, std::size_t index) {
    mtAssert(index <= m_atoms.size(), [&] { return QStringLiteral("Index %1 out of bounds").arg(index); });
    mtAssert(atom != nullptr, QStringLiteral("Invalid parameter not satisfying: atom"));
    if (!isAtomAllowed(atom))
        mtRaise(kMTErrorException,
                QStringLiteral("Cannot add atom of type %1 in a mathlist").arg(typeToText(atom->type())));
    m_atoms.insert(m_atoms.begin() + static_cast<std::ptrdiff_t>(index), atom);
}

void MTMathList::append(const MTMathList& list) {
    m_atoms.insert(m_atoms.end(), list.m_atoms.begin(), list.m_atoms.end());
}

void MTMathList::removeLastAtom() {
    if (!m_atoms.empty())
        m_atoms.pop_back();
}

void MTMathList::removeAtomAtIndex(std::size_t index) {
    mtAssert(index < m_atoms.size(), [&] { return QStringLiteral("Index %1 out of bounds").arg(index); });
    m_atoms.erase(m_atoms.begin() + static_cast<std::ptrdiff_t>(index));
}

void MTMathList::removeAtomsInRange(MTRange range) {
    // Subtracting the location avoids a sum that could wrap for a huge length. With five atoms and
    // location 3, the length may be at most 2.
    mtAssert(range.location <= m_atoms.size() && range.length <= m_atoms.size() - range.location,
             QStringLiteral("Range out of bounds"));
    const auto first = m_atoms.begin() + static_cast<std::ptrdiff_t>(range.location);
    m_atoms.erase(first, first + static_cast<std::ptrdiff_t>(range.length));
}

MTMathListPtr MTMathList::copy() const {
    auto list = make();
    list->m_atoms.reserve(m_atoms.size());
    for (const auto& atom : m_atoms)
        list->m_atoms.push_back(atom->copy());
    return list;
}

namespace {

// The class an atom takes part in the binary-operator rules with: a stack is spaced as its
// display class, so it has to be treated as one here too.
MTMathAtomType ruleClass(const MTMathAtom& atom) {
    if (atom.type() == MTMathAtomType::Stack)
        return static_cast<const MTMathStack&>(atom).displayClass;
    return atom.type();
}

// Style changes and spaces are no neighbours in the operator rules, as in TeX (they are not noads),
// and the typesetter spaces across them too: a minus after the style change that opens a matrix
// cell is a sign.
bool isTransparent(const MTMathAtom& atom) {
    return atom.type() == MTMathAtomType::Style || atom.type() == MTMathAtomType::Space;
}

// A stack must keep its Stack type, on which the casts here and in ruleClass depend, so only its
// display class changes.
void makeUnary(MTMathAtom& atom) {
    if (atom.type() == MTMathAtomType::Stack)
        static_cast<MTMathStack&>(atom).displayClass = MTMathAtomType::UnaryOperator;
    else
        atom.setType(MTMathAtomType::UnaryOperator);
}

} // namespace

MTMathListPtr MTMathList::finalized() const {
    auto result = make();
    MTMathAtomPtr prev;
    // The last atom that takes part in the operator rules.
    MTMathAtomPtr neighbour;
    for (const auto& source : m_atoms) {
        MTMathAtomPtr atom = source->finalized();
        // An atom that still has the default range gets one slot right after its predecessor:
        // behind {3, 2} comes {5, 1}.
        if (source->indexRange() == MTRange{})
            atom->setIndexRange(prev ? MTRange{prev->indexRange().location + prev->indexRange().length, 1}
                                     : MTRange{0, 1});
        switch (ruleClass(*atom)) {
        case MTMathAtomType::BinaryOperator:
            if (!neighbour) {
                makeUnary(*atom);
            } else {
                // After these classes there is no left operand: in a = - b the minus follows a
                // Relation and becomes unary. In a - - b the first minus stays binary, since a
                // precedes it, and the second becomes unary.
                switch (ruleClass(*neighbour)) {
                case MTMathAtomType::BinaryOperator:
                case MTMathAtomType::Relation:
                case MTMathAtomType::Open:
                case MTMathAtomType::Punctuation:
                case MTMathAtomType::LargeOperator: makeUnary(*atom); break;
                default: break;
                }
            }
            break;
        case MTMathAtomType::Relation:
        case MTMathAtomType::Close:
        case MTMathAtomType::Punctuation:
            // Here the preceding operator lacks its right operand, like the minus in ( a - ). It
            // is already in the result, and changing it through the shared pointer updates it
            // there.
            if (neighbour && ruleClass(*neighbour) == MTMathAtomType::BinaryOperator)
                makeUnary(*neighbour);
            break;
        case MTMathAtomType::Number:
            // Tests prev and not neighbour, so a space between two numbers keeps them apart, as
            // does a script on the first. For 1, 2, 3 the continue leaves prev on the first atom,
            // which takes in 2 and then 3.
            if (prev && prev->type() == MTMathAtomType::Number && !prev->subScript() && !prev->superScript()) {
                prev->fuse(atom);
                continue;
            }
            break;
        default: break;
        }
        result->addAtom(atom);
        prev = atom;
        if (!isTransparent(*atom))
            neighbour = atom;
    }
    // A trailing operator has no right operand either, and no later atom came to settle it inside
    // the loop.
    if (neighbour && ruleClass(*neighbour) == MTMathAtomType::BinaryOperator)
        makeUnary(*neighbour);
    return result;
}

QString MTMathList::stringValue() const {
    QString str;
    for (const auto& atom : m_atoms)
        str += atom->stringValue();
    return str;
}

QString MTMathList::description() const {
    QStringList parts;
    for (const auto& atom : m_atoms)
        parts << atom->description();
    return QStringLiteral("(\n    %1\n)").arg(parts.join(QStringLiteral(",\n    ")));
}

} // namespace vontel::math
