#pragma once

// The data model of the math engine: atoms in the sense of TeX's appendix G and the lists
// that hold them. Pure QtCore; atoms and lists belong to the thread that builds them.

#include <QString>

#include <memory>
#include <vector>

namespace vontel::math {

class MTMathAtom;
class MTMathList;
using MTMathAtomPtr = std::shared_ptr<MTMathAtom>;
using MTMathListPtr = std::shared_ptr<MTMathList>;

// Types below 101 may carry scripts; 101 and above are structural.
enum class MTMathAtomType : quint64 {
    Ordinary = 1,
    Number = 2,
    Variable = 3,
    LargeOperator = 4,
    BinaryOperator = 5,
    UnaryOperator = 6,
    Relation = 7,
    Open = 8,
    Close = 9,
    Fraction = 10,
    Radical = 11,
    Punctuation = 12,
    Placeholder = 13,
    Inner = 14,
    Underline = 15,
    Overline = 16,
    Accent = 17,
    Stack = 18,
    Text = 19,
    Boundary = 101,
    Space = 201,
    Style = 202,
    Color = 203,
    Colorbox = 204,
    Table = 1001,
};

// Display name of a type; any value outside the enumeration is "Ordinary".
QString typeToText(MTMathAtomType type);

using MTFontStyle = quint64;

enum class MTTextStyle : quint64 { Plain = 0, Bold = 1, Italic = 2, SansSerif = 3, Typewriter = 4 };
enum class MTLineStyle : quint32 { Display = 0, Text = 1, Script = 2, ScriptScript = 3 };
enum class MTColumnAlignment : quint64 { Left = 0, Center = 1, Right = 2 };

struct MTRange {
    quint64 location = 0;
    quint64 length = 0;
    friend bool operator==(const MTRange&, const MTRange&) = default;
};

// Number of Unicode scalar values (not UTF-16 units) of a string.
qsizetype unicodeLength(const QString& string);

inline const QString kMTPlaceholderNucleus = QString(QChar(0x25A1));

class MTMathAtom {
public:
    // Any type, the nucleus copied. Subclasses accept only their own type(s) here.
    MTMathAtom(MTMathAtomType type, const QString& value);
    virtual ~MTMathAtom();
    MTMathAtom& operator=(const MTMathAtom&) = delete;

    // The right class for a type (large operators with limits, fractions with a rule, ...).
    static MTMathAtomPtr atomWithType(MTMathAtomType type, const QString& value);

    MTMathAtomType type() const { return m_type; }
    void setType(MTMathAtomType type) { m_type = type; }
    const QString& nucleus() const { return m_nucleus; }
    virtual void setNucleus(const QString& nucleus);
    const MTMathListPtr& superScript() const { return m_superScript; }
    void setSuperScript(const MTMathListPtr& list);
    const MTMathListPtr& subScript() const { return m_subScript; }
    void setSubScript(const MTMathListPtr& list);
    MTFontStyle fontStyle() const { return m_fontStyle; }
    void setFontStyle(MTFontStyle style) { m_fontStyle = style; }
    const std::vector<MTMathAtomPtr>& fusedAtoms() const { return m_fusedAtoms; }
    MTRange indexRange() const { return m_indexRange; }
    void setIndexRange(MTRange range) { m_indexRange = range; }

    bool scriptsAllowed() const;

    // Deep copy: never shares a math list with the receiver; fusedAtoms are not carried.
    MTMathAtomPtr copy() const;
    // A new finalized copy; the receiver is unchanged.
    MTMathAtomPtr finalized() const;
    // Merges the next atom into the receiver (used by finalizing for adjacent numbers).
    void fuse(const MTMathAtomPtr& other);

    virtual QString stringValue() const;
    QString description() const;

    // Appends the atom's own LaTeX body: no scripts, no font-style wrapper.
    virtual void appendLaTeXToString(QString& str) const;

protected:
    MTMathAtom(const MTMathAtom&) = default;

    virtual MTMathAtomPtr cloneShallow() const;
    // Replace the subclass's own lists by copies, respectively finalized copies.
    virtual void deepCopyOwnLists() {}
    virtual void finalizeOwnLists() {}

    QString scriptsStringValue() const;

    MTMathAtomType m_type;
    QString m_nucleus;

private:
    MTMathListPtr m_superScript;
    MTMathListPtr m_subScript;
    MTFontStyle m_fontStyle = 0;
    std::vector<MTMathAtomPtr> m_fusedAtoms;
    MTRange m_indexRange;
};

// Helpers for the subclasses' copies.
MTMathListPtr copyOf(const MTMathListPtr& list);
MTMathListPtr finalizedOf(const MTMathListPtr& list);
QString invalidInitReason(const char* className, const char* designated);

} // namespace vontel::math
