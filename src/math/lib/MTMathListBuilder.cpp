/*
 * Parses LaTeX math into a list of atoms by recursive descent. The central reader, buildInternal,
 * walks the characters and calls itself for groups, scripts, command arguments and table cells,
 * while atomForCommand turns a command into an atom and stopCommand handles commands that end the
 * current list. The readers share one cursor, the current font style, the open \left group and the
 * open table, so code that changes one of the last three for a nested part puts it back once that
 * part succeeds. A failure is recorded in m_error, and build() gives no result when it is set,
 * even if a reader handed back a list.
 */
#include "math/lib/MTMathListBuilder.h"

#include "math/lib/MTException.h"
#include "math/lib/MTMathAtomFactory.h"
#include "math/lib/MTMathAtoms.h"

namespace vontel::math {

// State of the innermost open table, shared through m_currentEnv. Readers of a cell change it in
// stopCommand, and buildTable looks at it after each cell to learn why the cell ended.
struct MTMathListBuilder::EnvProperties {
    explicit EnvProperties(std::optional<QString> name) : envName(std::move(name)) {}

    const std::optional<QString> envName; // none for a table opened by & or \\ outside any environment
    bool ended = false;
    // Counts the row breaks met so far, which makes it the index of the row that the next cell
    // belongs to.
    qint64 numRows = 0;
};

namespace {

struct FractionCommand {
    bool hasRule;
    QString leftDelim;
    QString rightDelim;
};

// Everything read so far in the current list becomes the numerator.
const QHash<QString, FractionCommand>& fractionCommands() {
    static const QHash<QString, FractionCommand> table = {
        {QStringLiteral("over"), {true, {}, {}}},
        {QStringLiteral("atop"), {false, {}, {}}},
        {QStringLiteral("choose"), {false, QStringLiteral("("), QStringLiteral(")")}},
        {QStringLiteral("brack"), {false, QStringLiteral("["), QStringLiteral("]")}},
        {QStringLiteral("brace"), {false, QStringLiteral("{"), QStringLiteral("}")}},
    };
    return table;
}

// Counts one active list reader for as long as it lives. buildInternal leaves through many returns
// and possibly exceptions, and the destructor lowers the count on all of them. Copying is deleted
// because a copy would lower the count without having raised it.
class DepthGuard {
public:
    explicit DepthGuard(qint64& depth) : m_depth(depth) { ++m_depth; }
    ~DepthGuard() { --m_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    qint64& m_depth;
};

} // namespace

MTMathListBuilder::MTMathListBuilder(const QString& string)
    : m_chars(string), m_length(static_cast<quint64>(string.size())) {}

MTMathListBuilder::~MTMathListBuilder() = default;

// Combines four size names with four class suffixes into 16 commands. For example, "bigg" is at
// index 2, so "biggl" maps to an Open delimiter of size 3, while plain "Big" is Ordinary with size
// 2. The keys are case-sensitive, which keeps "big" and "Big" apart.
const QHash<QString, MTLargeDelimiterCommand>& MTMathListBuilder::largeDelimiterCommands() {
    static const QHash<QString, MTLargeDelimiterCommand> table = [] {
        QHash<QString, MTLargeDelimiterCommand> commands;
        const char* const sizes[] = {"big", "Big", "bigg", "Bigg"};
        const std::pair<const char*, MTMathAtomType> classes[] = {
            {"", MTMathAtomType::Ordinary},
            {"l", MTMathAtomType::Open},
            {"r", MTMathAtomType::Close},
            {"m", MTMathAtomType::Relation},
        };
        for (const auto& [suffix, mathClass] : classes)
            for (quint64 size = 1; size <= 4; ++size)
                commands.insert(QLatin1String(sizes[size - 1]) + QLatin1String(suffix), {mathClass, size});
        return commands;
    }();
    return table;
}

// Fractions that take their two arguments after the command, unlike those in fractionCommands.
// \dfrac and \tfrac differ from \frac only in the style value, and \cfrac alone accepts an
// optional alignment.
const QHash<QString, MTFractionMacro>& MTMathListBuilder::fractionMacroCommands() {
    static const QHash<QString, MTFractionMacro> table = {
        {QStringLiteral("frac"), {true, 0, {}, {}, false, false}},
        {QStringLiteral("dfrac"), {true, 1, {}, {}, false, false}},
        {QStringLiteral("tfrac"), {true, 2, {}, {}, false, false}},
        {QStringLiteral("cfrac"), {true, 1, {}, {}, true, true}},
        {QStringLiteral("binom"), {false, 0, QStringLiteral("("), QStringLiteral(")"), false, false}},
        {QStringLiteral("dbinom"), {false, 1, QStringLiteral("("), QStringLiteral(")"), false, false}},
        {QStringLiteral("tbinom"), {false, 2, QStringLiteral("("), QStringLiteral(")"), false, false}},
    };
    return table;
}

MTMathListPtr MTMathListBuilder::buildFromString(const QString& string) {
    return buildFromString(string, nullptr);
}

MTMathListPtr MTMathListBuilder::buildFromString(const QString& string, MTParseError* error) {
    try {
        MTMathListBuilder builder(string);
        MTMathListPtr list = builder.build();
        // The error lives in the builder, which is destroyed on return, so it has to be copied out
        // here.
        if (!list && error && builder.error())
            *error = *builder.error();
        return list;
    } catch (const std::exception&) {
        // Internal checks failed or memory ran out: report, never let it reach the caller's loop.
        if (error)
            *error = MTParseError{MTParseErrorCode::InternalError, QStringLiteral("Internal error")};
        return nullptr;
    }
}

// Runs the outermost reader, which has no stop character. Characters left after it returns mean
// that the list ended too early, which is an error unless a more specific one is already set.
MTMathListPtr MTMathListBuilder::build() {
    MTMathListPtr list = buildInternal(false);
    if (hasCharacters() && !m_error)
        setError(MTParseErrorCode::MismatchBraces, QStringLiteral("Mismatched braces: %1").arg(m_chars));
    // A reader that reaches the end of the input returns its list even when an error is set, so a
    // non-null list alone does not prove success.
    return m_error ? nullptr : list;
}

// Reads one list from the cursor onwards. With oneCharOnly it stops after a single argument, such
// as the 2 in x^23 or a braced group. With a stopChar it reads up to that character and consumes
// it. With neither, it runs until the input ends or a cell or stop command finishes the list. Null
// means failure, but a returned list may also come with m_error set.
MTMathListPtr MTMathListBuilder::buildInternal(bool oneCharOnly, char16_t stopChar) {
    mtAssert(!(oneCharOnly && stopChar != 0), QStringLiteral("Cannot set both oneCharOnly and stopChar."));
    // Tested before the guard raises the count, so 150 nested readers are accepted and the next
    // one is refused. Without a limit, deeply nested input could exhaust the call stack.
    if (m_recursionDepth >= kMaxNestingDepth) {
        setError(MTParseErrorCode::NestingTooDeep, QStringLiteral("LaTeX nesting too deep"));
        return nullptr;
    }
    DepthGuard depth(m_recursionDepth);

    auto list = MTMathList::make();
    MTMathAtomPtr prev;

    // The atom a script attaches to: the previous one, or a new empty Ordinary atom.
    const auto scriptBase = [&](bool superScript) {
        // A second script of the same kind cannot replace the first: in x^2^3 the 3 goes on a new
        // empty atom after x. A script with nothing before it, as in ^2, gets an empty base in the
        // same way.
        if (!prev || !prev->scriptsAllowed() || (superScript ? prev->superScript() : prev->subScript())) {
            prev = MTMathAtom::atomWithType(MTMathAtomType::Ordinary, QString());
            list->addAtom(prev);
        }
        return prev;
    };
    const auto prime = [&] {
        auto atom = MTMathAtomFactory::atomForLatexSymbolName(QStringLiteral("prime"));
        mtAssert(atom != nullptr, QStringLiteral("\\prime must be registered"));
        atom->setFontStyle(m_currentFontStyle);
        return atom;
    };
    // Appends an atom made here; with oneCharOnly it is the whole argument.
    const auto addMade = [&](const MTMathAtomPtr& atom) {
        mtAssert(atom != nullptr, QStringLiteral("Atom shouldn't be nil"));
        list->addAtom(atom);
        prev = atom;
        return oneCharOnly;
    };

    while (true) {
        // Comes before the error test, so missing input is not a failure for an argument: x^ at
        // the very end gives x an empty superscript. Only a reader waiting for a stop character
        // reports an error here.
        if (!hasCharacters()) {
            reportMissingStop(stopChar);
            return list;
        }
        if (m_error)
            return nullptr;

        const char16_t ch = getNextCharacter();
        // These characters belong to the enclosing reader, so the cursor steps back and the
        // argument is empty. In {x^} the brace must still be there to close the group.
        if (oneCharOnly && (ch == u'^' || ch == u'_' || ch == u'}' || ch == u'&')) {
            unlookCharacter();
            return list;
        }
        if (stopChar != 0 && ch == stopChar)
            return list;

        switch (ch) {
        case u'\'': {
            if (oneCharOnly) {
                list->addAtom(prime());
                return list;
            }
            // Primes are collected into one superscript, and a ^ directly after them joins it:
            // x''^2 gives x a superscript of prime, prime, 2. Handling the ^ separately would find
            // the superscript taken and put the 2 on an empty atom.
            const MTMathAtomPtr base = scriptBase(true);
            auto superScript = MTMathList::mathListWithAtoms({prime()});
            while (hasCharacters()) {
                const char16_t next = getNextCharacter();
                if (next == u'\'') {
                    superScript->addAtom(prime());
                    continue;
                }
                if (next == u'^') {
                    const MTMathListPtr argument = buildInternal(true);
                    if (!argument)
                        return nullptr;
                    superScript->append(*argument);
                } else {
                    unlookCharacter();
                }
                break;
            }
            base->setSuperScript(superScript);
            continue;
        }
        case u'^':
        case u'_': {
            const bool superScript = ch == u'^';
            const MTMathAtomPtr base = scriptBase(superScript);
            const MTMathListPtr argument = buildInternal(true);
            if (!argument)
                return nullptr;
            if (superScript)
                base->setSuperScript(argument);
            else
                base->setSubScript(argument);
            continue;
        }
        case u'{': {
            const MTMathListPtr group = buildInternal(false, u'}');
            if (!group)
                return nullptr;
            // The group dissolves into the surrounding list, so a script that follows goes on its
            // last atom: in {ab}^2 the base is b. After an empty group there is no such atom, and
            // scriptBase makes a new one.
            prev = group->atoms().empty() ? nullptr : group->atoms().back();
            list->append(*group);
            if (oneCharOnly)
                return list;
            continue;
        }
        case u'}':
            setError(MTParseErrorCode::MismatchBraces, QStringLiteral("Mismatched braces."));
            return nullptr;
        // Inside a table this ends the cell, and buildTable moves to the next column. Outside one,
        // what has been read so far becomes the first cell of a new table, and that table replaces
        // the list.
        case u'&': {
            if (m_currentEnv)
                return list;
            return implicitTable(list, false, stopChar);
        }
        case u'\\': {
            const QString command = readCommand();
            // Null has two meanings here: with m_error set the command failed, and without it the
            // command does not end a list and is tried as something else below. The error test
            // must therefore follow directly.
            if (MTMathListPtr done = stopCommand(command, list, stopChar, oneCharOnly))
                return done;
            if (m_error)
                return nullptr;
            // True also when the modifier was misplaced. The error is then in m_error and stops
            // the loop on its next pass, or build() if the input has ended.
            if (applyModifier(command, prev))
                continue;
            if (const quint64 textStyle = MTMathAtomFactory::textStyleWithName(command);
                textStyle != MTMathAtomFactory::kNotFound) {
                const auto text = readTextArgument();
                if (!text)
                    return nullptr;
                if (addMade(std::make_shared<MTTextAtom>(*text, static_cast<MTTextStyle>(textStyle))))
                    return list;
                continue;
            }
            if (const quint64 fontStyle = MTMathAtomFactory::fontStyleWithName(command);
                fontStyle != MTMathAtomFactory::kNotFound) {
                // The style applies only to the argument. It is restored before the null test, so
                // the old style is back on both paths, and a nested font command overrides the
                // outer one just for its own argument.
                const MTFontStyle saved = m_currentFontStyle;
                m_currentFontStyle = fontStyle;
                const MTMathListPtr argument = buildInternal(true);
                m_currentFontStyle = saved;
                if (!argument)
                    return nullptr;
                prev = argument->atoms().empty() ? nullptr : argument->atoms().back();
                list->append(*argument);
                if (oneCharOnly)
                    return list;
                continue;
            }
            const MTMathAtomPtr atom = atomForCommand(command);
            if (!atom) {
                // Covers a null atom for which no error was recorded, so that a failed parse does
                // not end without a reason.
                setError(MTParseErrorCode::InternalError, QStringLiteral("Internal error"));
                return nullptr;
            }
            atom->setFontStyle(m_currentFontStyle);
            if (addMade(atom))
                return list;
            continue;
        }
        default: {
            const MTMathAtomPtr atom = MTMathAtomFactory::atomForCharacter(QChar(ch));
            // A character for which the factory has no atom is skipped, and an argument reader
            // goes on to the next character instead of taking it as its argument.
            if (!atom)
                continue;
            atom->setFontStyle(m_currentFontStyle);
            if (addMade(atom))
                return list;
            continue;
        }
        }
    }
}

// Does nothing for a reader without a stop character, because the end of the input is a normal end
// there. The second message shows the character as a number: a missing ] is reported as 93.
void MTMathListBuilder::reportMissingStop(char16_t stopChar) {
    if (stopChar == u'}')
        setError(MTParseErrorCode::MismatchBraces, QStringLiteral("Missing closing brace"));
    else if (stopChar != 0)
        setError(MTParseErrorCode::CharacterNotFound,
                 QStringLiteral("Expected character not found: %1").arg(int(stopChar)));
}

MTMathListPtr MTMathListBuilder::implicitTable(const MTMathListPtr& firstList, bool isRow, char16_t stopChar) {
    const MTMathAtomPtr table = buildTable(std::nullopt, firstList, isRow);
    // The table ends with the input or with the \right of its \left, and either way a group
    // it was opened in was not closed before: the same error as running out of input there.
    reportMissingStop(stopChar);
    // A failed table yields an empty list and not null, since stopCommand's caller would take null
    // for a command that ends no list. The failure is carried by m_error.
    return table ? MTMathList::mathListWithAtoms({table}) : MTMathList::make();
}

// Tries the command as a symbol first, then as the constructs below, which read their own
// arguments from the cursor. The order matters if a name is known to more than one of them. Null
// means failure.
MTMathAtomPtr MTMathListBuilder::atomForCommand(const QString& command) {
    if (MTMathAtomPtr atom = MTMathAtomFactory::atomForLatexSymbolName(command))
        return atom;

    if (const auto it = largeDelimiterCommands().find(command); it != largeDelimiterCommands().end()) {
        const MTMathAtomPtr boundary = getBoundaryAtom(command);
        if (!boundary)
            return nullptr;
        return std::make_shared<MTLargeDelimiter>(boundary->nucleus(), it->mathClass, it->size);
    }

    if (const auto it = fractionMacroCommands().find(command); it != fractionMacroCommands().end()) {
        auto fraction = std::make_shared<MTFraction>(it->hasRule);
        fraction->styleOverride = it->style;
        if (it->acceptsAlign) {
            quint64 alignment = 0;
            if (readOptionalAlignment(&alignment)) {
                if (m_error)
                    return nullptr;
                fraction->numeratorAlignment = alignment;
            }
        }
        fraction->isContinuedFraction = it->continued;
        // Numerator and denominator are two separate one-argument reads, so \frac12 gives 1 over
        // 2, and \frac123 leaves the 3 to the surrounding list. The denominator must be read
        // second, as both advance the same cursor.
        fraction->numerator = buildInternal(true);
        if (!fraction->numerator)
            return nullptr;
        fraction->denominator = buildInternal(true);
        if (!fraction->denominator)
            return nullptr;
        fraction->leftDelimiter = it->leftDelim;
        fraction->rightDelimiter = it->rightDelim;
        return fraction;
    }

    if (auto accent = MTMathAtomFactory::accentWithName(command)) {
        accent->innerList = buildInternal(true);
        return accent->innerList ? accent : nullptr;
    }

    if (command == u"sqrt") {
        auto radical = std::make_shared<MTRadical>();
        if (hasCharacters()) {
            // In \sqrt[3]{x} the bracket starts the degree, which is read up to and including the
            // ]. Any other character is put back, because it begins the radicand.
            if (getNextCharacter() == u'[') {
                radical->degree = buildInternal(false, u']');
                if (!radical->degree)
                    return nullptr;
            } else {
                unlookCharacter();
            }
        }
        radical->radicand = buildInternal(true);
        return radical->radicand ? radical : nullptr;
    }

    if (command == u"left") {
        const std::shared_ptr<MTInner> saved = m_currentInnerAtom;
        auto inner = std::make_shared<MTInner>();
        // Has to be set before the contents are read: stopCommand stores the boundary of a \right
        // on whichever group is current. The saved one is restored at the end so that a later
        // \right closes the outer group.
        m_currentInnerAtom = inner;
        const MTMathAtomPtr left = getBoundaryAtom(QStringLiteral("left"));
        if (!left)
            return nullptr;
        inner->setLeftBoundary(left);
        inner->innerList = buildInternal(false);
        // The contents can end without a \right, at the end of the input or at a cell separator.
        // Inside a table, \left( a & b \right) fails here because the & ends the list first.
        if (!inner->rightBoundary()) {
            setError(MTParseErrorCode::MissingRight, QStringLiteral("Missing \\right"));
            return nullptr;
        }
        if (!inner->innerList)
            return nullptr;
        m_currentInnerAtom = saved;
        return inner;
    }

    if (command == u"overline" || command == u"underline") {
        const MTMathListPtr argument = buildInternal(true);
        if (!argument)
            return nullptr;
        if (command == u"overline") {
            auto over = std::make_shared<MTOverLine>();
            over->innerList = argument;
            return over;
        }
        auto under = std::make_shared<MTUnderLine>();
        under->innerList = argument;
        return under;
    }

    if (const MTMathStackCommandSpecPtr spec = MTMathAtomFactory::stackCommandSpec(command)) {
        auto stack = std::make_shared<MTMathStack>();
        // Start with the constructions that the specification supplies. An argument with the over
        // or under role replaces the matching one in the loop below.
        stack->over = spec->overConstruction();
        stack->under = spec->underConstruction();
        MTMathListPtr base;
        for (const quint64 role : spec->argRoles()) {
            const MTMathListPtr argument = buildInternal(true);
            // The error is tested too, because an argument with an unclosed brace at the end of
            // the input comes back as a list.
            if (!argument || m_error)
                return nullptr;
            switch (role) {
            case MTMathStackCommandSpec::kBase:
                stack->innerList = argument;
                base = argument;
                break;
            case MTMathStackCommandSpec::kOver:
                stack->over = MTMathStackConstruction::mathListWithList(argument);
                break;
            case MTMathStackCommandSpec::kUnder:
                stack->under = MTMathStackConstruction::mathListWithList(argument);
                break;
            default: break;
            }
        }
        // Computed after the loop because an inherited class depends on the base, which may not be
        // the first argument.
        stack->displayClass =
            spec->inheritsClass() ? MTMathAtomFactory::inheritedDisplayClassForBase(base) : spec->displayClass();
        return stack;
    }

    if (command == u"begin") {
        const auto environment = readEnvironment();
        if (!environment)
            return nullptr;
        return buildTable(environment, nullptr, false);
    }

    if (command == u"color" || command == u"colorbox") {
        const auto color = readColor();
        if (!color)
            return nullptr;
        const MTMathListPtr argument = buildInternal(true);
        if (!argument)
            return nullptr;
        if (command == u"color") {
            auto atom = std::make_shared<MTMathColor>();
            atom->colorString = *color;
            atom->innerList = argument;
            return atom;
        }
        auto atom = std::make_shared<MTMathColorbox>();
        atom->colorString = *color;
        atom->innerList = argument;
        return atom;
    }

    // A backslash before a character that is no command name (\: or \&) names that character.
    QString name = command;
    if (name.isEmpty() && hasCharacters()) {
        // A character beyond the 16-bit range takes two code units, and cutting it in half would
        // garble the message.
        const qsizetype length = m_chars.at(m_currentChar).isHighSurrogate() ? 2 : 1;
        name = m_chars.mid(m_currentChar, length);
    }
    setError(MTParseErrorCode::InvalidCommand, QStringLiteral("Invalid command \\%1").arg(name));
    return nullptr;
}

// Handles commands that finish the list being read. Returns the list that the reader must return
// in turn, or null either with m_error set or, for a command of another kind, without it.
MTMathListPtr MTMathListBuilder::stopCommand(const QString& command, const MTMathListPtr& list, char16_t stopChar,
                                             bool oneCharOnly) {
    if (command == u"right") {
        if (!m_currentInnerAtom) {
            setError(MTParseErrorCode::MissingLeft, QStringLiteral("Missing \\left"));
            return nullptr;
        }
        const MTMathAtomPtr right = getBoundaryAtom(QStringLiteral("right"));
        if (!right)
            return nullptr;
        m_currentInnerAtom->setRightBoundary(right);
        return list;
    }

    if (const auto it = fractionCommands().find(command); it != fractionCommands().end()) {
        if (oneCharOnly) {
            setError(MTParseErrorCode::InvalidCommand,
                     QStringLiteral("\\%1 cannot be used in a one-character argument; wrap it in braces, e.g. "
                                    "x^{a \\%1 b}")
                         .arg(command));
            return nullptr;
        }
        auto fraction = std::make_shared<MTFraction>(it->hasRule);
        fraction->leftDelimiter = it->leftDelim;
        fraction->rightDelimiter = it->rightDelim;
        fraction->numerator = list;
        // The denominator takes over the stop character and consumes it, so the calling reader can
        // return at once. In {a \over b} the list holding a becomes the numerator, b is read up to
        // the brace, and the group consists of just the fraction.
        fraction->denominator = buildInternal(false, stopChar);
        if (m_error || !fraction->denominator)
            return nullptr;
        return MTMathList::mathListWithAtoms({fraction});
    }

    if (command == u"\\" || command == u"cr") {
        if (m_currentEnv) {
            // Ending the list is not enough, because & does the same. The raised count is what
            // tells buildTable to start a new row.
            ++m_currentEnv->numRows;
            return list;
        }
        return implicitTable(list, true, stopChar);
    }

    if (command == u"end") {
        if (!m_currentEnv) {
            setError(MTParseErrorCode::MissingBegin, QStringLiteral("Missing \\begin"));
            return nullptr;
        }
        const auto environment = readEnvironment();
        if (!environment)
            return nullptr;
        // A table opened without a name never equals a name that was read, so \end cannot close it
        // and gives the mismatch error.
        if (m_currentEnv->envName == environment) {
            m_currentEnv->ended = true;
            return list;
        }
        // An implicit table has no name: the message shows an empty one.
        setError(MTParseErrorCode::InvalidEnv,
                 QStringLiteral("Begin environment name %1 does not match end name: %2")
                     .arg(m_currentEnv->envName.value_or(QString()), *environment));
        return nullptr;
    }
    return nullptr;
}

// Returns whether the command was a modifier, not whether it could be applied. A null atom, as for
// \limits at the start of a list, fails the cast and leads to the error.
bool MTMathListBuilder::applyModifier(const QString& modifier, const MTMathAtomPtr& atom) {
    const bool limits = modifier == u"limits";
    if (!limits && modifier != u"nolimits")
        return false;
    if (auto op = std::dynamic_pointer_cast<MTLargeOperator>(atom); op && op->type() == MTMathAtomType::LargeOperator)
        op->limits = limits;
    else
        setError(MTParseErrorCode::InvalidLimits,
                 QStringLiteral("%1 can only be applied to an operator.").arg(modifier));
    return true;
}

MTMathAtomPtr MTMathListBuilder::buildTable(const std::optional<QString>& environment, const MTMathListPtr& firstList,
                                            bool isRow) {
    const std::shared_ptr<EnvProperties> saved = m_currentEnv;
    m_currentEnv = std::make_shared<EnvProperties>(environment);

    MTMathTableRows rows(1);
    std::size_t row = 0;
    std::size_t column = 0;
    if (firstList) {
        rows[0].push_back(firstList);
        // A list ended by a row break is a whole first row, so reading goes on in row 1. The
        // counter starts at 1 to match, or the next break would not exceed the row index and would
        // be missed. If nothing follows, row 1 stays without cells.
        if (isRow) {
            m_currentEnv->numRows = 1;
            rows.emplace_back();
            row = 1;
        } else {
            column = 1;
        }
    }
    // A table opened by & or \\ inside \left ... \right ends with the group, not with the input.
    const std::shared_ptr<MTInner> enclosingInner = environment ? nullptr : m_currentInnerAtom;
    const auto innerClosed = [&] { return enclosingInner && enclosingInner->rightBoundary(); };
    while (!m_currentEnv->ended && hasCharacters() && !innerClosed()) {
        const MTMathListPtr cell = buildInternal(false);
        if (!cell)
            return nullptr;
        if (rows[row].size() <= column)
            rows[row].resize(column + 1);
        rows[row][column] = cell;
        if (m_currentEnv->numRows > static_cast<qint64>(row)) {
            // A row break inside a script of the cell counts too, so rows may be skipped:
            // they stay empty rather than being written past the end.
            row = static_cast<std::size_t>(m_currentEnv->numRows);
            rows.resize(row + 1);
            column = 0;
        } else {
            ++column;
        }
    }
    // Only a named environment needs its \end. A table opened by a separator may end with the
    // input.
    if (environment && !m_currentEnv->ended) {
        setError(MTParseErrorCode::MissingEnd, QStringLiteral("Missing \\end"));
        return nullptr;
    }
    MTParseError tableError;
    MTMathAtomPtr table = MTMathAtomFactory::tableWithEnvironment(environment, rows, &tableError);
    if (!table) {
        if (!m_error)
            m_error = tableError;
        return nullptr;
    }
    // Gives later separators back to the enclosing table, or to none. Without this, an & after a
    // nested table would count for the finished one.
    m_currentEnv = saved;
    return table;
}

} // namespace vontel::math
