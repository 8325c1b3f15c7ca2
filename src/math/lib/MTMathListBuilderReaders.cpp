// The builder's small readers: characters, command names, delimiters, environment names,
// colours, the \cfrac alignment and \text arguments.
#include "math/lib/MTMathListBuilder.h"

#include "math/lib/MTException.h"
#include "math/lib/MTMathAtomFactory.h"
#include "math/lib/MTTextAtom.h"

namespace vontel::math {

namespace {

// Both lengths count the leading '#', because readColor() compares them with the size of the whole
// string: "#fff" has 4 characters and "#ff00aa" has 7.
constexpr qsizetype kShortColorLength = 4; // #rgb
constexpr qsizetype kLongColorLength = 7;  // #rrggbb

bool isSingleCharCommand(char16_t ch) {
    static const QString kSingleCharCommands = QStringLiteral("{}$#%_| ,>;!\\");
    return kSingleCharCommands.contains(QChar(ch));
}

// Deliberately ASCII only: a wider letter test such as QChar::isLetter() would pull characters
// like é into a command or environment name.
bool isAsciiLetter(char16_t ch) {
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
}

bool isHexDigit(QChar ch) {
    const char16_t c = ch.unicode();
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

bool MTMathListBuilder::hasCharacters() const {
    return static_cast<quint64>(m_currentChar) < m_length;
}

// Hands out one UTF-16 unit and moves past it, so a character outside the basic plane takes two
// calls. Call it only while hasCharacters() is true.
char16_t MTMathListBuilder::getNextCharacter() {
    mtAssert(hasCharacters(), [&] { return QStringLiteral("Retrieving character at index %1 beyond length %2")
                                  .arg(QString::number(m_currentChar), QString::number(m_length)); });
    return m_chars.at(m_currentChar++).unicode();
}

// Moves the position back by one unit, which lets a reader look at a character and leave it for
// the next reader. It undoes one getNextCharacter() per call.
void MTMathListBuilder::unlookCharacter() {
    mtAssert(m_currentChar > 0, QStringLiteral("Unlooking when at the first character."));
    --m_currentChar;
}

// Passes over everything outside 0x21 to 0x7E, which covers control characters and non-ASCII text
// as well as blanks. The position ends on the first printable ASCII character or at the end of the
// input.
void MTMathListBuilder::skipSpaces() {
    while (hasCharacters()) {
        const char16_t ch = getNextCharacter();
        if (ch >= 0x21 && ch <= 0x7E) {
            unlookCharacter();
            return;
        }
    }
}

// Consumes ch only when it matches. On a mismatch the character stays unread, but the spaces
// before it remain skipped. ch must lie in the range at which skipSpaces() stops, otherwise it
// could never be found.
bool MTMathListBuilder::expectCharacter(char16_t ch) {
    mtAssert(ch >= 0x21 && ch <= 0x7E,
             [&] { return QStringLiteral("Expected non space character %1").arg(QChar(ch)); });
    skipSpaces();
    if (!hasCharacters())
        return false;
    if (getNextCharacter() == ch)
        return true;
    unlookCharacter();
    return false;
}

// Takes the longest run of letters and leaves the position on the first other character: "alpha2"
// gives "alpha" with "2" still to read. The result is empty when no letter comes next.
QString MTMathListBuilder::readString() {
    QString str;
    while (hasCharacters()) {
        const char16_t ch = getNextCharacter();
        if (!isAsciiLetter(ch)) {
            unlookCharacter();
            break;
        }
        str += QChar(ch);
    }
    return str;
}

// Expects the backslash to be consumed already. If the next character is neither a one-character
// command nor a letter, the result is empty and nothing is consumed, so callers have to cope with
// an empty name.
QString MTMathListBuilder::readCommand() {
    if (hasCharacters()) {
        const char16_t ch = getNextCharacter();
        if (isSingleCharCommand(ch))
            return QString(QChar(ch));
        unlookCharacter();
    }
    return readString();
}

// Gives nullopt only at the end of the input and sets no error itself. The name is not checked
// here; getBoundaryAtom() does that through the factory.
std::optional<QString> MTMathListBuilder::readDelimiter() {
    skipSpaces();
    if (!hasCharacters())
        return std::nullopt;
    const char16_t ch = getNextCharacter();
    if (ch == u'\\') {
        const QString command = readCommand();
        // "\|" gets the name "||" to keep the double bar apart from a plain "|", which is returned
        // below as it stands.
        return command == u"|" ? QStringLiteral("||") : command;
    }
    return QString(QChar(ch));
}

std::optional<QString> MTMathListBuilder::readEnvironment() {
    if (!expectCharacter(u'{')) {
        setError(MTParseErrorCode::CharacterNotFound, QStringLiteral("Missing {"));
        return std::nullopt;
    }
    skipSpaces();
    const QString name = readString();
    if (!expectCharacter(u'}')) {
        // A name with more than letters (align*) is named in full, as an environment we do not know.
        const qsizetype close = m_chars.indexOf(u'}', m_currentChar);
        // For "{align*}" readString() stops after "align", so the rest is "*" and the message
        // names "align*".
        const QString rest = close < 0 ? QString() : m_chars.mid(m_currentChar, close - m_currentChar);
        // A '{' or a backslash before the next '}' means that brace closes something else. In
        // "{matrix \frac{1}" the name itself was never closed, so this is reported as a missing
        // brace.
        if (close >= 0 && !rest.contains(u'{') && !rest.contains(u'\\'))
            setError(MTParseErrorCode::InvalidEnv, QStringLiteral("Unknown environment: %1").arg(name + rest.trimmed()));
        else
            setError(MTParseErrorCode::CharacterNotFound, QStringLiteral("Missing }"));
        return std::nullopt;
    }
    return name;
}

// Returns null for both failures, with a different error code for each: no delimiter left to read,
// or a name the factory does not know. delimiterType only serves the messages.
MTMathAtomPtr MTMathListBuilder::getBoundaryAtom(const QString& delimiterType) {
    const auto delimiter = readDelimiter();
    if (!delimiter) {
        setError(MTParseErrorCode::MissingDelimiter, QStringLiteral("Missing delimiter for \\%1").arg(delimiterType));
        return nullptr;
    }
    auto boundary = MTMathAtomFactory::boundaryAtomForDelimiterName(*delimiter);
    if (!boundary)
        setError(MTParseErrorCode::InvalidDelimiter,
                 QStringLiteral("Invalid delimiter for \\%1: %2").arg(delimiterType, *delimiter));
    return boundary;
}

std::optional<QString> MTMathListBuilder::readColor() {
    if (!expectCharacter(u'{')) {
        setError(MTParseErrorCode::CharacterNotFound, QStringLiteral("Missing {"));
        return std::nullopt;
    }
    skipSpaces();
    QString color;
    // Collects everything up to the brace, spaces included. Leading spaces were skipped above, but
    // "{#fff }" yields a string of 5 characters and fails the length check.
    while (hasCharacters()) {
        const char16_t ch = getNextCharacter();
        if (ch == u'}') {
            unlookCharacter();
            break;
        }
        color += QChar(ch);
    }
    if (!expectCharacter(u'}')) {
        setError(MTParseErrorCode::CharacterNotFound, QStringLiteral("Missing }"));
        return std::nullopt;
    }
    // The length test has to come first: it rejects an empty string before front() and begin() + 1
    // are used.
    const bool valid = (color.size() == kShortColorLength || color.size() == kLongColorLength)
                       && color.front() == u'#'
                       && std::all_of(color.begin() + 1, color.end(), isHexDigit);
    if (!valid) {
        setError(MTParseErrorCode::InvalidCommand, QStringLiteral("Invalid color: %1").arg(color));
        return std::nullopt;
    }
    return color;
}

// True means that a '[' was consumed, even if an error followed, so the caller must look at the
// error as well. False leaves the position unchanged. *alignment is written only after the closing
// ']', so on false or on an error it keeps the caller's value.
bool MTMathListBuilder::readOptionalAlignment(quint64* alignment) {
    if (!hasCharacters())
        return false;
    if (getNextCharacter() != u'[') {
        unlookCharacter();
        return false;
    }
    const QString unterminated = QStringLiteral("Unterminated optional alignment for \\cfrac");
    if (!hasCharacters()) {
        setError(MTParseErrorCode::InvalidCommand, unterminated);
        return true;
    }
    const char16_t letter = getNextCharacter();
    quint64 value = 0;
    // The value is held back until ']' has been seen: "[r]" stores 2, while "[r" reports an error
    // and stores nothing. Spaces inside the brackets are not accepted.
    switch (letter) {
    case u'l': value = 1; break;
    case u'c': value = 0; break;
    case u'r': value = 2; break;
    default:
        setError(MTParseErrorCode::InvalidCommand,
                 QStringLiteral("Invalid alignment for \\cfrac: '%1' (expected l, c, or r)").arg(QChar(letter)));
        return true;
    }
    if (!hasCharacters()) {
        setError(MTParseErrorCode::InvalidCommand, unterminated);
        return true;
    }
    const char16_t close = getNextCharacter();
    if (close != u']') {
        setError(MTParseErrorCode::InvalidCommand,
                 QStringLiteral("Expected ']' to close \\cfrac alignment, got '%1'").arg(QChar(close)));
        return true;
    }
    *alignment = value;
    return true;
}

std::optional<QString> MTMathListBuilder::readTextArgument() {
    // skipSpaces() would not do here, since it also drops non-ASCII characters: the é in "\text é"
    // would be lost. Only real white space is skipped.
    while (hasCharacters()) {
        if (!QChar(getNextCharacter()).isSpace()) {
            unlookCharacter();
            break;
        }
    }
    if (!hasCharacters()) {
        setError(MTParseErrorCode::CharacterNotFound, QStringLiteral("Missing argument for \\text*"));
        return std::nullopt;
    }
    const char16_t first = getNextCharacter();
    if (first != u'{')
        return readUnbracedTextToken(first);

    const QString& escapable = MTTextAtom::latexEscapableCharacterSet();
    QString text;
    // Counts the inner braces that are open; the outer one is not included. Inner braces group but
    // are not kept: "{a{b}c}" goes from depth 0 to 1 and back, and returns "abc" at the last
    // brace.
    int depth = 0;
    while (hasCharacters()) {
        const char16_t ch = getNextCharacter();
        if (ch == u'{') {
            ++depth;
        } else if (ch == u'}') {
            if (depth == 0)
                return text;
            --depth;
        } else if (ch == u'$') {
            setError(MTParseErrorCode::InvalidCommand, QStringLiteral("$ is not allowed inside \\text*"));
            return std::nullopt;
        } else if (ch == u'\\') {
            if (!hasCharacters()) {
                setError(MTParseErrorCode::MismatchBraces, QStringLiteral("Trailing \\ inside \\text*"));
                return std::nullopt;
            }
            // The character after a backslash is taken here and never reaches the brace branches,
            // so an escaped brace cannot change the depth.
            const char16_t escaped = getNextCharacter();
            if (escaped == u' ' || escapable.contains(QChar(escaped))) {
                text += QChar(escaped);
            } else {
                setError(MTParseErrorCode::InvalidCommand,
                         QStringLiteral("Unsupported escape \\%1 in \\text* body").arg(QChar(escaped)));
                return std::nullopt;
            }
        } else {
            text += QChar(ch);
        }
    }
    setError(MTParseErrorCode::MismatchBraces, QStringLiteral("Unmatched { in \\text* body"));
    return std::nullopt;
}

// Handles an argument of one character or one command, as in "\text x". The caller has already
// consumed first.
std::optional<QString> MTMathListBuilder::readUnbracedTextToken(char16_t first) {
    switch (first) {
    case u'$':
        setError(MTParseErrorCode::InvalidCommand, QStringLiteral("$ is not allowed inside \\text*"));
        return std::nullopt;
    case u'&': case u'^': case u'_': case u'}':
        // These characters belong to the surrounding formula, so the one already read is put back
        // before the error is set.
        unlookCharacter();
        setError(MTParseErrorCode::CharacterNotFound, QStringLiteral("Missing argument for \\text*"));
        return std::nullopt;
    case u'\\': {
        if (!hasCharacters()) {
            setError(MTParseErrorCode::MismatchBraces, QStringLiteral("Trailing \\ after \\text*"));
            return std::nullopt;
        }
        const QString command = readCommand();
        if (command == u" ")
            return command;
        // The size test also protects front(), because readCommand() can return an empty name.
        if (command.size() == 1 && MTTextAtom::latexEscapableCharacterSet().contains(command.front()))
            return command;
        // A symbol command contributes its nucleus as text, so "\alpha" yields the letter itself.
        // An atom with an empty nucleus has no text to offer and ends in the error below.
        if (const auto atom = MTMathAtomFactory::atomForLatexSymbolName(command); atom && !atom->nucleus().isEmpty())
            return atom->nucleus();
        setError(MTParseErrorCode::InvalidCommand,
                 QStringLiteral("Unsupported command \\%1 as \\text* argument").arg(command));
        return std::nullopt;
    }
    default:
        break;
    }
    QString text{QChar(first)};
    // A character outside the basic plane arrives as two units, for example U+1D49C as D835 DC9C.
    // Both are taken together, so the token is not cut in half; a unit that is no low surrogate is
    // put back.
    if (QChar::isHighSurrogate(first) && hasCharacters()) {
        const char16_t next = getNextCharacter();
        if (QChar::isLowSurrogate(next))
            text += QChar(next);
        else
            unlookCharacter();
    }
    return text;
}

// The first error wins. Callers further up may report a follow-on failure, and that must not hide
// the original cause.
void MTMathListBuilder::setError(MTParseErrorCode code, const QString& message) {
    if (!m_error)
        m_error = MTParseError{code, message};
}

} // namespace vontel::math
