#pragma once

// The engine's LaTeX vocabulary, forward (name → atom) and back (atom → name). The tables
// are built once on first use and then only read, except that addLatexSymbol writes into
// the symbol tables without a lock: it must not overlap with parsing or writing elsewhere.

#include "math/lib/MTMathAtom.h"
#include "math/lib/MTMathStackCommandSpec.h"
#include "math/lib/MTParseError.h"

#include <QHash>

#include <limits>
#include <optional>

namespace vontel::math {

class MTAccent;
class MTFraction;
class MTLargeOperator;
class MTMathStack;
class MTRadical;

// A table environment's rows: each a list of cells.
using MTMathTableRows = std::vector<std::vector<MTMathListPtr>>;

class MTMathAtomFactory {
public:
    MTMathAtomFactory() = delete;

    // What a failed style lookup answers.
    static constexpr quint64 kNotFound = static_cast<quint64>(std::numeric_limits<qint64>::max());

    static MTMathAtomPtr times();
    static MTMathAtomPtr divide();
    static MTMathAtomPtr placeholder();
    static std::shared_ptr<MTFraction> placeholderFraction();
    static std::shared_ptr<MTRadical> placeholderRadical();
    static std::shared_ptr<MTRadical> placeholderSquareRoot();
    static std::shared_ptr<MTLargeOperator> operatorWithName(const QString& name, bool limits);

    // Null for a character that makes no atom.
    static MTMathAtomPtr atomForCharacter(QChar ch);
    static MTMathListPtr mathListForCharacters(const QString& chars);

    // A fresh copy of the table's atom, after alias resolution; null when unknown.
    static MTMathAtomPtr atomForLatexSymbolName(const QString& symbolName);
    // Empty when the atom has no name.
    static QString latexSymbolNameForAtom(const MTMathAtom& atom);
    static void addLatexSymbol(const QString& name, const MTMathAtomPtr& atom);
    static QStringList supportedLatexSymbolNames();

    static std::shared_ptr<MTAccent> accentWithName(const QString& accentName);
    static QString accentName(const MTAccent& accent);

    static MTMathAtomPtr boundaryAtomForDelimiterName(const QString& delimiterName);
    static QString delimiterNameForBoundaryAtom(const MTMathAtom& boundary);

    static quint64 fontStyleWithName(const QString& fontName);
    static QString fontNameForStyle(MTFontStyle fontStyle);
    static quint64 textStyleWithName(const QString& styleName);
    static QString commandNameForTextStyle(MTTextStyle style);

    static std::shared_ptr<MTFraction> fractionWithNumerator(const MTMathListPtr& numerator,
                                                              const MTMathListPtr& denominator);
    static std::shared_ptr<MTFraction> fractionWithNumeratorStr(const QString& numerator, const QString& denominator);

    // A table atom, or an inner atom around it (delimited matrices, cases); null with an error.
    static MTMathAtomPtr tableWithEnvironment(const std::optional<QString>& environment, const MTMathTableRows& rows,
                                              MTParseError* error);

    static std::shared_ptr<MTMathStack> stackAtomForCommand(const QString& name);
    static MTMathStackCommandSpecPtr stackCommandSpec(const QString& name);
    static MTMathAtomType inheritedDisplayClassForBase(const MTMathListPtr& base);
    // Empty when no command writes the stack back.
    static QString stackCommandForStack(const MTMathStack& stack);

    static const QHash<QString, MTMathAtomPtr>& supportedLatexSymbols();
    static const QHash<QString, QString>& aliases();
    static const QHash<QString, QString>& accents();
    static const QHash<QString, QString>& delimiters();
    static const QHash<QString, MTFontStyle>& fontStyles();
    static const QHash<QString, MTTextStyle>& textStyles();
    static const QHash<QString, MTMathStackCommandSpecPtr>& stackCommands();
    // nucleus → (atom type → symbol name)
    static const QHash<QString, QHash<quint64, QString>>& textToLatexSymbolNames();
    static const QHash<QString, QString>& accentValueToName();
    static const QHash<QString, QString>& delimValueToName();
    static const QHash<QString, QString>& stackCommandReverseTable();

    // "over glyph|under glyph|display class"
    static QString stackCommandKey(const MTMathStackConstructionPtr& over, const MTMathStackConstructionPtr& under,
                                   MTMathAtomType displayClass);
};

} // namespace vontel::math
