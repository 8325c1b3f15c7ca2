/*
 * Supplies the engine's atoms from characters, LaTeX names and environments, and maps atoms back
 * to names for the serialiser. Forward tables are turned into reverse ones on first use, with a
 * fixed preference where names collide. Symbols can be added at run time, which updates both
 * directions, so the symbol tables are mutable statics without a lock; registering must not
 * overlap lookups on another thread. Lookups signal an unknown name with null, an empty string or
 * kNotFound, while broken internal assumptions raise an assertion failure.
 */
#include "math/lib/MTMathAtomFactory.h"

#include "math/lib/MTException.h"
#include "math/lib/MTMathAtoms.h"
#include "math/lib/MTMathSymbolTable.h"

#include <utility>

namespace vontel::math {

namespace {

// Where several names share a value, the shortest name, then the first in character order, wins.
bool preferredName(const QString& candidate, const QString& existing) {
    // QHash iterates in no fixed order, so without a strict rule the name written for a value
    // could differ between runs. Given "le" and "leq" for one value, "le" wins by length.
    if (candidate.size() != existing.size())
        return candidate.size() < existing.size();
    return candidate < existing;
}

void putPreferred(QHash<QString, QString>& reverse, const QString& value, const QString& name) {
    auto it = reverse.find(value);
    if (it == reverse.end())
        reverse.insert(value, name);
    else if (preferredName(name, it.value()))
        it.value() = name;
}

QHash<QString, QString> reversed(const QHash<QString, QString>& forward) {
    QHash<QString, QString> reverse;
    for (auto it = forward.begin(); it != forward.end(); ++it)
        putPreferred(reverse, it.value(), it.key());
    return reverse;
}

QHash<QString, MTMathAtomPtr>& mutableSymbolTable() {
    // Built on the first call, and kept mutable because addLatexSymbol inserts into it.
    static QHash<QString, MTMathAtomPtr> table = makeSymbolTable();
    return table;
}

void addReverseSymbol(QHash<QString, QHash<quint64, QString>>& reverse, const QString& name, const MTMathAtom& atom) {
    if (atom.nucleus().isEmpty())
        return;
    // Keyed by nucleus and then by type, since one character can have different names as, say, a
    // relation and an ordinary symbol. Atoms without a nucleus were skipped above because they
    // cannot be found by text.
    auto& byType = reverse[atom.nucleus()];
    const auto type = static_cast<quint64>(atom.type());
    auto it = byType.find(type);
    if (it == byType.end())
        byType.insert(type, name);
    else if (preferredName(name, it.value()))
        it.value() = name;
}

QHash<QString, QHash<quint64, QString>>& mutableReverseSymbolTable() {
    static QHash<QString, QHash<quint64, QString>> reverse = [] {
        QHash<QString, QHash<quint64, QString>> table;
        const auto& symbols = mutableSymbolTable();
        for (auto it = symbols.begin(); it != symbols.end(); ++it)
            addReverseSymbol(table, it.key(), *it.value());
        return table;
    }();
    return reverse;
}

QString character(char32_t codePoint) {
    // A code point above U+FFFF becomes a surrogate pair, so the string may be two units long.
    return QString::fromUcs4(&codePoint, 1);
}

struct MatrixDelimiters {
    QString left;
    QString right;
};

const QHash<QString, MatrixDelimiters>& matrixEnvironments() {
    // The entries are delimiter names for boundaryAtomForDelimiterName, not characters to print.
    // The empty pair for matrix means that no enclosing group is made.
    static const QHash<QString, MatrixDelimiters> table = {
        {QStringLiteral("matrix"), {}},
        {QStringLiteral("pmatrix"), {QStringLiteral("("), QStringLiteral(")")}},
        {QStringLiteral("bmatrix"), {QStringLiteral("["), QStringLiteral("]")}},
        {QStringLiteral("Bmatrix"), {QStringLiteral("{"), QStringLiteral("}")}},
        {QStringLiteral("vmatrix"), {QStringLiteral("vert"), QStringLiteral("vert")}},
        {QStringLiteral("Vmatrix"), {QStringLiteral("Vert"), QStringLiteral("Vert")}},
    };
    return table;
}

constexpr double kMatrixColumnSpacing = 18;

MTParseError columnError(const QString& message) {
    return {MTParseErrorCode::InvalidNumColumns, message};
}

// Index 0 places the atom before the cell's content, which a style atom needs in order to govern
// the whole cell. Cells are dereferenced unchecked and must not be null.
void insertAtHeadOfEveryCell(MTMathTable& table, const MTMathAtomPtr& atom) {
    for (auto& row : table.cells)
        for (auto& cell : row)
            cell->insertAtom(atom, 0);
}

} // namespace

MTMathAtomPtr MTMathAtomFactory::times() {
    return MTMathAtom::atomWithType(MTMathAtomType::BinaryOperator, character(0x00D7));
}

MTMathAtomPtr MTMathAtomFactory::divide() {
    return MTMathAtom::atomWithType(MTMathAtomType::BinaryOperator, character(0x00F7));
}

MTMathAtomPtr MTMathAtomFactory::placeholder() {
    return MTMathAtom::atomWithType(MTMathAtomType::Placeholder, kMTPlaceholderNucleus);
}

std::shared_ptr<MTFraction> MTMathAtomFactory::placeholderFraction() {
    auto fraction = std::make_shared<MTFraction>(true);
    // Each slot gets its own placeholder atom, so editing one leaves the other alone.
    fraction->numerator = MTMathList::mathListWithAtoms({placeholder()});
    fraction->denominator = MTMathList::mathListWithAtoms({placeholder()});
    return fraction;
}

std::shared_ptr<MTRadical> MTMathAtomFactory::placeholderRadical() {
    auto radical = std::make_shared<MTRadical>();
    radical->degree = MTMathList::mathListWithAtoms({placeholder()});
    radical->radicand = MTMathList::mathListWithAtoms({placeholder()});
    return radical;
}

// Leaves the degree unset, which is the difference from placeholderRadical.
std::shared_ptr<MTRadical> MTMathAtomFactory::placeholderSquareRoot() {
    auto radical = std::make_shared<MTRadical>();
    radical->radicand = MTMathList::mathListWithAtoms({placeholder()});
    return radical;
}

std::shared_ptr<MTLargeOperator> MTMathAtomFactory::operatorWithName(const QString& name, bool limits) {
    return std::make_shared<MTLargeOperator>(name, limits);
}

// Returns null for characters that stand for no atom by themselves: spaces, controls, anything
// beyond ASCII, and those with special meaning in TeX. The remaining printable characters are all
// covered by the switch or the two range checks, so the closing assertion fires just when a case
// has been removed.
MTMathAtomPtr MTMathAtomFactory::atomForCharacter(QChar ch) {
    const char16_t c = ch.unicode();
    if (c < 0x21 || c > 0x7E)
        return nullptr;
    switch (c) {
    case u'$': case u'%': case u'#': case u'&': case u'~': case u'\'':
    case u'^': case u'_': case u'{': case u'}': case u'\\':
        return nullptr;
    case u'(': case u'[':
        return MTMathAtom::atomWithType(MTMathAtomType::Open, QString(ch));
    case u')': case u']': case u'!': case u'?':
        return MTMathAtom::atomWithType(MTMathAtomType::Close, QString(ch));
    case u',': case u';':
        return MTMathAtom::atomWithType(MTMathAtomType::Punctuation, QString(ch));
    case u'=': case u'>': case u'<':
        return MTMathAtom::atomWithType(MTMathAtomType::Relation, QString(ch));
    // The ratio sign and, below, the minus sign replace the typed characters; appendLaTeXToString
    // turns both back.
    case u':':
        return MTMathAtom::atomWithType(MTMathAtomType::Relation, character(0x2236));
    case u'-':
        return MTMathAtom::atomWithType(MTMathAtomType::BinaryOperator, character(0x2212));
    case u'+': case u'*':
        return MTMathAtom::atomWithType(MTMathAtomType::BinaryOperator, QString(ch));
    // Typed as a number so that finalizing can fuse "3", "." and "14" into one number.
    case u'.':
        return MTMathAtom::atomWithType(MTMathAtomType::Number, QString(ch));
    case u'"': case u'/': case u'@': case u'`': case u'|':
        return MTMathAtom::atomWithType(MTMathAtomType::Ordinary, QString(ch));
    default:
        break;
    }
    if (c >= u'0' && c <= u'9')
        return MTMathAtom::atomWithType(MTMathAtomType::Number, QString(ch));
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
        return MTMathAtom::atomWithType(MTMathAtomType::Variable, QString(ch));
    mtAssert(false,
             [&] { return QStringLiteral("Unknown ascii character %1. Should have been accounted for.").arg(ch); });
    return nullptr;
}

// Characters without an atom are dropped silently, so "a b" yields two atoms.
MTMathListPtr MTMathAtomFactory::mathListForCharacters(const QString& chars) {
    auto list = MTMathList::make();
    for (QChar ch : chars)
        if (auto atom = atomForCharacter(ch))
            list->addAtom(atom);
    return list;
}

MTMathAtomPtr MTMathAtomFactory::atomForLatexSymbolName(const QString& symbolName) {
    // An alias is resolved first; a name that is no alias passes through unchanged.
    const QString name = aliases().value(symbolName, symbolName);
    const auto& symbols = supportedLatexSymbols();
    const auto it = symbols.find(name);
    // Callers get a copy because they may set scripts or styles, which would otherwise alter the
    // table's entry.
    return it == symbols.end() ? nullptr : it.value()->copy();
}

QString MTMathAtomFactory::latexSymbolNameForAtom(const MTMathAtom& atom) {
    if (atom.nucleus().isEmpty())
        return {};
    const auto& reverse = textToLatexSymbolNames();
    const auto it = reverse.find(atom.nucleus());
    if (it == reverse.end())
        return {};
    // Nucleus and type must both match. An atom whose text is known but whose type is not yields
    // no name, apart from the unary case below.
    const auto named = it->find(static_cast<quint64>(atom.type()));
    if (named != it->end())
        return named.value();
    // A binary operator that finalizing turned unary keeps its name.
    if (atom.type() == MTMathAtomType::UnaryOperator)
        return it->value(static_cast<quint64>(MTMathAtomType::BinaryOperator));
    return {};
}

void MTMathAtomFactory::addLatexSymbol(const QString& name, const MTMathAtomPtr& atom) {
    mtAssert(atom != nullptr, QStringLiteral("Invalid parameter not satisfying: atom"));
    // Fetched before the insert, so a first build sees the table as it was and the new symbol is
    // then added the same way as in a later call.
    auto& reverse = mutableReverseSymbolTable();
    // An existing entry of that name is replaced. Storing a copy shields the table from later
    // changes to the caller's atom.
    mutableSymbolTable().insert(name, atom->copy());
    // The new name is used for writing only if it beats the current one for the same nucleus and
    // type; a longer synonym can be parsed but does not appear in output.
    addReverseSymbol(reverse, name, *atom);
}

QStringList MTMathAtomFactory::supportedLatexSymbolNames() {
    return supportedLatexSymbols().keys();
}

std::shared_ptr<MTAccent> MTMathAtomFactory::accentWithName(const QString& accentName) {
    const auto it = accents().find(accentName);
    return it == accents().end() ? nullptr : std::make_shared<MTAccent>(it.value());
}

QString MTMathAtomFactory::accentName(const MTAccent& accent) {
    // A nucleus that is no known accent gives an empty string.
    return accentValueToName().value(accent.nucleus());
}

// Null means an unknown name. The boundary setters accept null as "no boundary", so a caller that
// has to report the error must test the result first.
MTMathAtomPtr MTMathAtomFactory::boundaryAtomForDelimiterName(const QString& delimiterName) {
    const auto it = delimiters().find(delimiterName);
    return it == delimiters().end() ? nullptr : MTMathAtom::atomWithType(MTMathAtomType::Boundary, it.value());
}

QString MTMathAtomFactory::delimiterNameForBoundaryAtom(const MTMathAtom& boundary) {
    // The type check keeps an ordinary "(" from being taken for a delimiter.
    if (boundary.type() != MTMathAtomType::Boundary)
        return {};
    return delimValueToName().value(boundary.nucleus());
}

quint64 MTMathAtomFactory::fontStyleWithName(const QString& fontName) {
    const auto it = fontStyles().find(fontName);
    // Zero is a valid style, mathnormal, so a miss needs its own value.
    return it == fontStyles().end() ? kNotFound : it.value();
}

QString MTMathAtomFactory::fontNameForStyle(MTFontStyle fontStyle) {
    // The order is the numbering of the font styles: 2 is mathbf, 9 is bm. A style of 10 or more
    // falls back to mathnormal, whereas an unknown text style raises an assertion failure.
    static const char* const kNames[] = {"mathnormal", "mathrm", "mathbf", "mathcal", "mathtt",
                                         "mathit",     "mathsf", "mathfrak", "mathbb", "bm"};
    return QLatin1String(fontStyle < std::size(kNames) ? kNames[fontStyle] : kNames[0]);
}

quint64 MTMathAtomFactory::textStyleWithName(const QString& styleName) {
    const auto it = textStyles().find(styleName);
    return it == textStyles().end() ? kNotFound : static_cast<quint64>(it.value());
}

QString MTMathAtomFactory::commandNameForTextStyle(MTTextStyle style) {
    static const char* const kNames[] = {"text", "textbf", "textit", "textsf", "texttt"};
    const auto index = static_cast<quint64>(style);
    mtAssert(index < std::size(kNames), [&] { return QStringLiteral("Unknown MTTextStyle %1").arg(index); });
    return QLatin1String(kNames[index]);
}

std::shared_ptr<MTFraction> MTMathAtomFactory::fractionWithNumerator(const MTMathListPtr& numerator,
                                                                      const MTMathListPtr& denominator) {
    auto fraction = std::make_shared<MTFraction>(true);
    // The lists are stored as passed, not copied, so the caller still shares them with the
    // fraction.
    fraction->numerator = numerator;
    fraction->denominator = denominator;
    return fraction;
}

std::shared_ptr<MTFraction> MTMathAtomFactory::fractionWithNumeratorStr(const QString& numerator,
                                                                         const QString& denominator) {
    return fractionWithNumerator(mathListForCharacters(numerator), mathListForCharacters(denominator));
}

// Fills a table from the rows, then sets spacing and alignment by environment name. The result is
// the bare table, or an MTInner around it where the environment brings delimiters. A wrong column
// count or an unknown name returns null and fills the error if one was given. Without an
// environment, any number of columns is accepted.
MTMathAtomPtr MTMathAtomFactory::tableWithEnvironment(const std::optional<QString>& environment,
                                                      const MTMathTableRows& rows, MTParseError* error) {
    auto table = std::make_shared<MTMathTable>(environment.value_or(QString()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            table->setCell(rows[r][c], r, c);

    // Callers may pass a null error pointer when they need no details; the null result still tells
    // them of the failure.
    auto fail = [&](MTParseError parseError) -> MTMathAtomPtr {
        if (error)
            *error = std::move(parseError);
        return nullptr;
    };

    if (!environment) {
        table->interRowAdditionalSpacing = 1;
        table->interColumnSpacing = 0;
        // Counted once: the count walks every row.
        const std::size_t columns = table->numColumns();
        for (std::size_t c = 0; c < columns; ++c)
            table->setAlignment(MTColumnAlignment::Left, c);
        return table;
    }

    const QString& name = *environment;
    const auto matrix = matrixEnvironments().find(name);
    if (matrix != matrixEnvironments().end()) {
        // All matrix variants share this name. What sets pmatrix apart from bmatrix is held by the
        // surrounding group alone.
        table->environment = QStringLiteral("matrix");
        table->interRowAdditionalSpacing = 0;
        table->interColumnSpacing = kMatrixColumnSpacing;
        // Inserted before the table is wrapped or returned, so that matrix cells are set in text
        // style even inside a display formula.
        insertAtHeadOfEveryCell(*table, std::make_shared<MTMathStyle>(MTLineStyle::Text));
        if (matrix->left.isEmpty())
            return table;
        auto inner = std::make_shared<MTInner>();
        inner->setLeftBoundary(boundaryAtomForDelimiterName(matrix->left));
        inner->setRightBoundary(boundaryAtomForDelimiterName(matrix->right));
        inner->innerList = MTMathList::mathListWithAtoms({table});
        return inner;
    }
    if (name == u"eqalign" || name == u"split" || name == u"aligned") {
        if (table->numColumns() != 2)
            return fail(columnError(QStringLiteral("%1 environment can only have 2 columns").arg(name)));
        // An empty ordinary atom gives a leading operator a left neighbour: in "x &= y" the second
        // cell begins with "=", which then gets the usual spacing of a relation.
        const auto spacer = MTMathAtom::atomWithType(MTMathAtomType::Ordinary, QString());
        for (auto& row : table->cells)
            if (row.size() >= 2)
                row[1]->insertAtom(spacer, 0);
        table->interRowAdditionalSpacing = 1;
        table->interColumnSpacing = 0;
        // Right then left alignment makes the two columns meet at the alignment point.
        table->setAlignment(MTColumnAlignment::Right, 0);
        table->setAlignment(MTColumnAlignment::Left, 1);
        return table;
    }
    if (name == u"displaylines" || name == u"gather") {
        if (table->numColumns() != 1)
            return fail(columnError(QStringLiteral("%1 environment can only have 1 column").arg(name)));
        table->interRowAdditionalSpacing = 1;
        table->interColumnSpacing = 0;
        table->setAlignment(MTColumnAlignment::Center, 0);
        return table;
    }
    if (name == u"eqnarray") {
        if (table->numColumns() != 3)
            return fail(columnError(QStringLiteral("eqnarray environment can only have 3 columns")));
        table->interRowAdditionalSpacing = 1;
        table->interColumnSpacing = kMatrixColumnSpacing;
        table->setAlignment(MTColumnAlignment::Right, 0);
        // The middle column holds the relation, centred between a right-aligned and a left-aligned
        // side.
        table->setAlignment(MTColumnAlignment::Center, 1);
        table->setAlignment(MTColumnAlignment::Left, 2);
        return table;
    }
    if (name == u"cases") {
        if (table->numColumns() != 2)
            return fail(columnError(QStringLiteral("cases environment can only have 2 columns")));
        table->interRowAdditionalSpacing = 0;
        table->interColumnSpacing = kMatrixColumnSpacing;
        table->setAlignment(MTColumnAlignment::Left, 0);
        table->setAlignment(MTColumnAlignment::Left, 1);
        insertAtHeadOfEveryCell(*table, std::make_shared<MTMathStyle>(MTLineStyle::Text));
        auto inner = std::make_shared<MTInner>();
        // The shape built from here on is what casesTable in MTInner.cpp recognises: the brace, an
        // empty right boundary, then a space and the table. Change the two together, or the group
        // will no longer be written back as a cases environment.
        inner->setLeftBoundary(boundaryAtomForDelimiterName(QStringLiteral("{")));
        inner->setRightBoundary(boundaryAtomForDelimiterName(QStringLiteral(".")));
        inner->innerList = MTMathList::mathListWithAtoms({atomForLatexSymbolName(QStringLiteral(",")), table});
        return inner;
    }
    // Reached by a name that matched none of the branches above, so a new environment needs its
    // branch before this point.
    return fail({MTParseErrorCode::InvalidEnv, QStringLiteral("Unknown environment: %1").arg(name)});
}

std::shared_ptr<MTMathStack> MTMathAtomFactory::stackAtomForCommand(const QString& name) {
    const auto spec = stackCommandSpec(name);
    if (!spec)
        return nullptr;
    // The spec describes the command and is looked up by name; each call builds a new stack from
    // it, with the material over and under and the class used for spacing.
    auto stack = std::make_shared<MTMathStack>();
    stack->over = spec->overConstruction();
    stack->under = spec->underConstruction();
    stack->displayClass = spec->displayClass();
    return stack;
}

MTMathStackCommandSpecPtr MTMathAtomFactory::stackCommandSpec(const QString& name) {
    // A missing name gives a null pointer, which stackAtomForCommand relies on.
    return stackCommands().value(name);
}

MTMathAtomType MTMathAtomFactory::inheritedDisplayClassForBase(const MTMathListPtr& base) {
    // A base of exactly one operator or relation passes its class on, so a stack over "=" is
    // spaced as a relation. Two atoms, an empty list or a null base count as ordinary.
    if (base && base->atoms().size() == 1) {
        const auto type = base->atoms().front()->type();
        if (type == MTMathAtomType::BinaryOperator || type == MTMathAtomType::Relation)
            return type;
    }
    return MTMathAtomType::Ordinary;
}

QString MTMathAtomFactory::stackCommandForStack(const MTMathStack& stack) {
    using Kind = MTMathStackConstruction::Kind;
    const bool overList = stack.over && stack.over->kind() == Kind::MathList;
    const bool underList = stack.under && stack.under->kind() == Kind::MathList;
    // No single command takes lists both above and below, so the empty result tells the caller
    // there is none.
    if (overList && underList)
        return {};
    if (underList)
        return QStringLiteral("underset");
    if (overList) {
        // The display class decides between commands that look alike: a relation was made by
        // stackrel, a binary operator by stackbin, and other classes use the general overset.
        switch (stack.displayClass) {
        case MTMathAtomType::Relation: return QStringLiteral("stackrel");
        case MTMathAtomType::BinaryOperator: return QStringLiteral("stackbin");
        default: return QStringLiteral("overset");
        }
    }
    // From here on each side present must be an extensible glyph, because the key below consists
    // of glyphs and would say nothing of another kind.
    if ((stack.over && stack.over->kind() != Kind::ExtensibleGlyph)
        || (stack.under && stack.under->kind() != Kind::ExtensibleGlyph))
        return {};
    return stackCommandReverseTable().value(stackCommandKey(stack.over, stack.under, stack.displayClass));
}

QString MTMathAtomFactory::stackCommandKey(const MTMathStackConstructionPtr& over,
                                           const MTMathStackConstructionPtr& under, MTMathAtomType displayClass) {
    // An absent side leaves its field empty but keeps the separator, so over and under cannot be
    // confused. An arrow "→" above a relation gives "→||7", and the same arrow below gives "|→|7".
    // The reverse table has to use this same format.
    return QStringLiteral("%1|%2|%3")
        .arg(over ? over->glyph() : QString(), under ? under->glyph() : QString(),
             QString::number(static_cast<quint64>(displayClass)));
}

const QHash<QString, MTMathAtomPtr>& MTMathAtomFactory::supportedLatexSymbols() {
    // The reference shows symbols added later, but iterators taken from it may not survive an
    // addLatexSymbol call.
    return mutableSymbolTable();
}

const QHash<QString, QHash<quint64, QString>>& MTMathAtomFactory::textToLatexSymbolNames() {
    return mutableReverseSymbolTable();
}

const QHash<QString, QString>& MTMathAtomFactory::accentValueToName() {
    // Built once from the accent table, so an accent with several names is written with the
    // preferred one.
    static const QHash<QString, QString> table = reversed(accents());
    return table;
}

const QHash<QString, QString>& MTMathAtomFactory::delimValueToName() {
    static const QHash<QString, QString> table = reversed(delimiters());
    return table;
}

} // namespace vontel::math
