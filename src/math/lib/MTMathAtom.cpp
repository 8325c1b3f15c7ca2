/*
 * Implements the behaviour shared by the atoms: creation by type, script rules, copying,
 * finalizing, fusing and text output. Copying and finalizing follow one path: clone the object
 * through a virtual call, replace the scripts, then let the subclass replace its own lists. Fusing
 * changes the receiver in place and records the atoms it was made from. LaTeX output covers the
 * nucleus alone and asks the factory for a symbol name before falling back to the raw text.
 */
#include "math/lib/MTMathAtom.h"

#include "math/lib/MTException.h"
#include "math/lib/MTMathAtomFactory.h"
#include "math/lib/MTMathAtoms.h"
#include "math/lib/MTMathList.h"

#include <QList>

namespace vontel::math {

QString typeToText(MTMathAtomType type) {
    switch (type) {
    case MTMathAtomType::Ordinary: return QStringLiteral("Ordinary");
    case MTMathAtomType::Number: return QStringLiteral("Number");
    case MTMathAtomType::Variable: return QStringLiteral("Variable");
    case MTMathAtomType::LargeOperator: return QStringLiteral("Large Operator");
    case MTMathAtomType::BinaryOperator: return QStringLiteral("Binary Operator");
    case MTMathAtomType::UnaryOperator: return QStringLiteral("Unary Operator");
    case MTMathAtomType::Relation: return QStringLiteral("Relation");
    case MTMathAtomType::Open: return QStringLiteral("Open");
    case MTMathAtomType::Close: return QStringLiteral("Close");
    case MTMathAtomType::Fraction: return QStringLiteral("Fraction");
    case MTMathAtomType::Radical: return QStringLiteral("Radical");
    case MTMathAtomType::Punctuation: return QStringLiteral("Punctuation");
    case MTMathAtomType::Placeholder: return QStringLiteral("Placeholder");
    case MTMathAtomType::Inner: return QStringLiteral("Inner");
    case MTMathAtomType::Underline: return QStringLiteral("Underline");
    case MTMathAtomType::Overline: return QStringLiteral("Overline");
    case MTMathAtomType::Accent: return QStringLiteral("Accent");
    case MTMathAtomType::Stack: return QStringLiteral("Stack");
    case MTMathAtomType::Text: return QStringLiteral("Text");
    case MTMathAtomType::Boundary: return QStringLiteral("Boundary");
    case MTMathAtomType::Space: return QStringLiteral("Space");
    case MTMathAtomType::Style: return QStringLiteral("Style");
    case MTMathAtomType::Color: return QStringLiteral("Color");
    case MTMathAtomType::Colorbox: return QStringLiteral("Colorbox");
    case MTMathAtomType::Table: return QStringLiteral("Table");
    }
    // Reached by a value cast from outside the enumeration. With no default label, compilers can
    // warn when a new type lacks a case.
    return QStringLiteral("Ordinary");
}

qsizetype unicodeLength(const QString& string) {
    // Surrogate pairs join into one value, so U+1D400 counts as 1 although the string holds 2
    // units.
    return string.toUcs4().size();
}

MTMathListPtr copyOf(const MTMathListPtr& list) {
    return list ? list->copy() : nullptr;
}

MTMathListPtr finalizedOf(const MTMathListPtr& list) {
    return list ? list->finalized() : nullptr;
}

QString invalidInitReason(const char* className, const char* designated) {
    return QStringLiteral("[%1 initWithType:value:] cannot be called. Use [%1 %2] instead.")
        .arg(QLatin1String(className), QLatin1String(designated));
}

MTMathAtom::MTMathAtom(MTMathAtomType type, const QString& value) : m_type(type), m_nucleus(value) {}

MTMathAtom::~MTMathAtom() = default;

// The value is ignored for types whose class has no use for it, and a placeholder gets its fixed
// nucleus. Boundary, Style and Table fall to the default and yield a plain MTMathAtom, so code
// that needs a table or style object must construct that class directly.
MTMathAtomPtr MTMathAtom::atomWithType(MTMathAtomType type, const QString& value) {
    switch (type) {
    case MTMathAtomType::LargeOperator: return std::make_shared<MTLargeOperator>(value, true);
    case MTMathAtomType::Fraction: return std::make_shared<MTFraction>(true);
    case MTMathAtomType::Radical: return std::make_shared<MTRadical>();
    case MTMathAtomType::Placeholder:
        return std::make_shared<MTMathAtom>(MTMathAtomType::Placeholder, kMTPlaceholderNucleus);
    case MTMathAtomType::Inner: return std::make_shared<MTInner>();
    case MTMathAtomType::Underline: return std::make_shared<MTUnderLine>();
    case MTMathAtomType::Overline: return std::make_shared<MTOverLine>();
    case MTMathAtomType::Accent: return std::make_shared<MTAccent>(value);
    case MTMathAtomType::Stack: return std::make_shared<MTMathStack>();
    case MTMathAtomType::Text: return std::make_shared<MTTextAtom>(value, MTTextStyle::Plain);
    case MTMathAtomType::Space: return std::make_shared<MTMathSpace>(0.0);
    case MTMathAtomType::Color: return std::make_shared<MTMathColor>();
    case MTMathAtomType::Colorbox: return std::make_shared<MTMathColorbox>();
    default: return std::make_shared<MTMathAtom>(type, value);
    }
}

void MTMathAtom::setNucleus(const QString& nucleus) {
    m_nucleus = nucleus;
}

bool MTMathAtom::scriptsAllowed() const {
    // Relies on the numbering of the enumeration: Text at 19 may carry scripts, Boundary at 101
    // may not. A new type must be numbered on the proper side.
    return static_cast<quint64>(m_type) < static_cast<quint64>(MTMathAtomType::Boundary);
}

// Null passes for every type, so scripts can be cleared on any atom. The list is stored as given
// and stays shared with the caller.
void MTMathAtom::setSuperScript(const MTMathListPtr& list) {
    if (list && !scriptsAllowed())
        mtRaise(kMTErrorException,
                QStringLiteral("Superscripts not allowed for atom of type %1").arg(typeToText(m_type)));
    m_superScript = list;
}

void MTMathAtom::setSubScript(const MTMathListPtr& list) {
    if (list && !scriptsAllowed())
        mtRaise(kMTErrorException,
                QStringLiteral("Subscripts not allowed for atom of type %1").arg(typeToText(m_type)));
    m_subScript = list;
}

MTMathAtomPtr MTMathAtom::cloneShallow() const {
    return MTMathAtomPtr(new MTMathAtom(*this));
}

// After the clone both atoms point at the same lists, so each pointer has to be replaced before
// the result is returned. The virtual clone keeps the subclass and its plain fields.
MTMathAtomPtr MTMathAtom::copy() const {
    MTMathAtomPtr atom = cloneShallow();
    atom->m_fusedAtoms.clear();
    atom->m_superScript = copyOf(m_superScript);
    atom->m_subScript = copyOf(m_subScript);
    atom->deepCopyOwnLists();
    return atom;
}

MTMathAtomPtr MTMathAtom::finalized() const {
    MTMathAtomPtr atom = cloneShallow();
    // A finalized atom starts with no record of fusing; fuse fills it afterwards when neighbours
    // are merged into it.
    atom->m_fusedAtoms.clear();
    atom->m_superScript = finalizedOf(m_superScript);
    atom->m_subScript = finalizedOf(m_subScript);
    atom->finalizeOwnLists();
    return atom;
}

void MTMathAtom::fuse(const MTMathAtomPtr& other) {
    // Scripts belong after the whole merged nucleus, so the receiver must have none yet. The other
    // atom may have them, and they move to the end of the result.
    mtAssert(!m_subScript,
             [&] { return QStringLiteral("Cannot fuse into an atom which has a subscript: %1").arg(description()); });
    mtAssert(!m_superScript,
             [&] { return QStringLiteral("Cannot fuse into an atom which has a superscript: %1").arg(description()); });
    mtAssert(other && other->m_type == m_type, [&] {
        return QStringLiteral("Only atoms of the same type can be fused. %1, %2")
            .arg(description(), other ? other->description() : QString());
    });
    // The snapshot has to be taken before the nucleus grows, and just on the first fuse. Fusing
    // "1" with "2" and then "3" records the three single digits while the nucleus becomes "123".
    if (m_fusedAtoms.empty())
        m_fusedAtoms.push_back(copy());
    // An atom that was itself fused contributes its parts, which keeps the record flat.
    if (!other->m_fusedAtoms.empty())
        m_fusedAtoms.insert(m_fusedAtoms.end(), other->m_fusedAtoms.begin(), other->m_fusedAtoms.end());
    else
        m_fusedAtoms.push_back(other);
    // Appended in place: a long run of digits fuses in linear time.
    m_nucleus += other->m_nucleus;
    // The location stays the receiver's: a range of 0 and length 1 fused with 1 and length 1
    // becomes 0 and length 2. The atoms are taken to be adjacent.
    m_indexRange.length += other->m_indexRange.length;
    // With "1" and a "2" that has a superscript, the result is 12 with that superscript, and a
    // further fuse into it would fail the checks above.
    m_subScript = other->m_subScript;
    m_superScript = other->m_superScript;
}

QString MTMathAtom::scriptsStringValue() const {
    QString str;
    if (m_superScript)
        str += QStringLiteral("^{%1}").arg(m_superScript->stringValue());
    if (m_subScript)
        str += QStringLiteral("_{%1}").arg(m_subScript->stringValue());
    return str;
}

QString MTMathAtom::stringValue() const {
    return m_nucleus + scriptsStringValue();
}

QString MTMathAtom::description() const {
    return typeToText(m_type) + QStringLiteral(": ") + stringValue();
}

void MTMathAtom::appendLaTeXToString(QString& str) const {
    // The empty group keeps a base in the output; without it a script written next would attach to
    // the preceding atom.
    if (m_nucleus.isEmpty()) {
        str += QStringLiteral("{}");
        return;
    }
    // The characters the factory makes for ':' and '-' go back as those characters.
    if (m_nucleus == QChar(0x2236)) {
        str += u':';
        return;
    }
    if (m_nucleus == QChar(0x2212)) {
        str += u'-';
        return;
    }
    // The space after a command ends its name, so a following letter x is not read as part of it.
    const QString name = MTMathAtomFactory::latexSymbolNameForAtom(*this);
    if (!name.isEmpty())
        str += QStringLiteral("\\%1 ").arg(name);
    else
        str += m_nucleus;
}

} // namespace vontel::math
