#pragma once

#include <QString>

namespace vontel::math {

enum class MTParseErrorCode : int {
    MismatchBraces = 1,
    InvalidCommand = 2,
    CharacterNotFound = 3,
    MissingDelimiter = 4,
    InvalidDelimiter = 5,
    MissingRight = 6,
    MissingLeft = 7,
    InvalidEnv = 8,
    MissingEnv = 9, // never raised
    MissingBegin = 10,
    MissingEnd = 11,
    InvalidNumColumns = 12,
    InternalError = 13,
    InvalidLimits = 14,
    NestingTooDeep = 15,
};

// A parse error of the domain "ParseError": its code and its message.
struct MTParseError {
    static QString domain() { return QStringLiteral("ParseError"); }

    MTParseErrorCode code = MTParseErrorCode::InternalError;
    QString localizedDescription;
};

} // namespace vontel::math
