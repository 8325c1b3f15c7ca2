#pragma once

#include "math/lib/MTMathAtom.h"

#include <initializer_list>

namespace vontel::math {

// An ordered list of atoms; nested lists hang off the atoms (scripts, numerators, cells, ...).
class MTMathList {
public:
    MTMathList() = default;
    virtual ~MTMathList() = default;

    static MTMathListPtr make() { return std::make_shared<MTMathList>(); }
    // Each atom added with addAtom (so with its checks).
    static MTMathListPtr mathListWithAtoms(std::initializer_list<MTMathAtomPtr> atoms);
    // The atoms taken unchanged, without the checks of addAtom.
    static MTMathListPtr mathListWithAtomsArray(std::vector<MTMathAtomPtr> atoms);

    const std::vector<MTMathAtomPtr>& atoms() const { return m_atoms; }

    bool isAtomAllowed(const MTMathAtomPtr& atom) const;
    void addAtom(const MTMathAtomPtr& atom);
    void insertAtom(const MTMathAtomPtr& atom, std::size_t index);
    void append(const MTMathList& list);
    void removeLastAtom();
    void removeAtomAtIndex(std::size_t index);
    void removeAtomsInRange(MTRange range);

    MTMathListPtr copy() const;
    MTMathListPtr finalized() const;

    QString stringValue() const;
    QString description() const;

private:
    std::vector<MTMathAtomPtr> m_atoms;
};

} // namespace vontel::math
