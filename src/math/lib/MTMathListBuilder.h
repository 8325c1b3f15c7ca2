#pragma once

// LaTeX math → math list: a recursive-descent reader over UTF-16 code units, one builder
// per parse. Parse errors are values; nothing thrown inside the engine leaves the class
// methods. Also the way back, math list → LaTeX.

#include "math/lib/MTMathAtom.h"
#include "math/lib/MTParseError.h"

#include <QHash>

#include <map>
#include <optional>

namespace vontel::math {

class MTInner;

struct MTFractionMacro {
    bool hasRule = true;
    quint64 style = 0; // MTFraction::styleOverride
    QString leftDelim;
    QString rightDelim;
    bool acceptsAlign = false;
    bool continued = false;
};

struct MTLargeDelimiterCommand {
    MTMathAtomType mathClass = MTMathAtomType::Ordinary;
    quint64 size = 1;
};

class MTMathListBuilder {
public:
    // List readers active at once; deeper input is refused with code 15.
    static constexpr qint64 kMaxNestingDepth = 150;

    explicit MTMathListBuilder(const QString& string);
    ~MTMathListBuilder();
    MTMathListBuilder(const MTMathListBuilder&) = delete;
    MTMathListBuilder& operator=(const MTMathListBuilder&) = delete;

    // Null on failure, with error() set. May throw the engine's internal exceptions; the
    // class methods below do not.
    MTMathListPtr build();
    const std::optional<MTParseError>& error() const { return m_error; }

    static MTMathListPtr buildFromString(const QString& string);
    // On failure null, and *error (when given) receives the first error; untouched on success.
    static MTMathListPtr buildFromString(const QString& string, MTParseError* error);

    static const QHash<QString, MTLargeDelimiterCommand>& largeDelimiterCommands();
    static const QHash<QString, MTFractionMacro>& fractionMacroCommands();

    // LaTeX of a list; empty for a list that cannot be written (only hand-made atoms).
    static QString mathListToString(const MTMathListPtr& list);
    static QString delimToString(const MTMathAtomPtr& boundary);
    static const std::map<double, QString>& spaceToCommands();
    static const std::map<MTLineStyle, QString>& styleToCommands();

private:
    struct EnvProperties;

    bool hasCharacters() const;
    char16_t getNextCharacter();
    void unlookCharacter();
    void skipSpaces();
    bool expectCharacter(char16_t ch);
    QString readString();
    QString readCommand();
    std::optional<QString> readDelimiter();
    std::optional<QString> readEnvironment();
    MTMathAtomPtr getBoundaryAtom(const QString& delimiterType);
    std::optional<QString> readColor();
    bool readOptionalAlignment(quint64* alignment);
    std::optional<QString> readTextArgument();
    std::optional<QString> readUnbracedTextToken(char16_t first);

    MTMathListPtr buildInternal(bool oneCharOnly, char16_t stopChar = 0);
    MTMathAtomPtr atomForCommand(const QString& command);
    MTMathListPtr stopCommand(const QString& command, const MTMathListPtr& list, char16_t stopChar, bool oneCharOnly);
    bool applyModifier(const QString& modifier, const MTMathAtomPtr& atom);
    MTMathListPtr implicitTable(const MTMathListPtr& firstList, bool isRow, char16_t stopChar);
    void reportMissingStop(char16_t stopChar);
    MTMathAtomPtr buildTable(const std::optional<QString>& environment, const MTMathListPtr& firstList, bool isRow);
    void setError(MTParseErrorCode code, const QString& message);

    QString m_chars;
    qint32 m_currentChar = 0;
    quint64 m_length = 0;
    std::shared_ptr<MTInner> m_currentInnerAtom;
    std::shared_ptr<EnvProperties> m_currentEnv;
    MTFontStyle m_currentFontStyle = 0;
    qint64 m_recursionDepth = 0;
    std::optional<MTParseError> m_error;
};

} // namespace vontel::math
