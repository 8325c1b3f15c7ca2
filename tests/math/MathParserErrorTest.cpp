/*
 * Pins the error code and the exact message that the LaTeX parser reports for malformed input. The
 * rows at the end of the code supply the inputs, and one parameterized body parses each of them,
 * expects no list, and compares the code and the message. GoogleTest turns every row into a test
 * of its own, so one failing row does not hide the others. Covering another error needs only a new
 * row, while rewording a parser message means changing the rows that quote it.
 */
#include "math/lib/MTMathListBuilder.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

using namespace vontel::math;

namespace {

struct ErrorCase {
    // Becomes the last part of the test's name, as in
    // Cases/MathParserError.ReportsCodeAndMessage/UnclosedGroup. GoogleTest requires these names
    // to be unique within the suite and free of spaces and punctuation.
    const char* name;
    // The input after C++ escaping: the parser sees one backslash for two in the source, so a
    // LaTeX row break is written with four.
    const char* latex;
    // Several causes share one code. CharacterNotFound, for example, covers a missing brace after
    // \begin, an unclosed \sqrt degree and a \text without an argument, so the code alone does not
    // tell which check fired.
    MTParseErrorCode code;
    // The whole text, including what the parser quotes from the input. A character can also appear
    // as its decimal code: the 93 reported for an unclosed \sqrt[3 is the missing ].
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ErrorCase. Without it, a failing test would show the struct as raw bytes instead of the LaTeX
// input.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.latex;
}

// Has no members because the rows share no set-up: the parser is entered through a static function
// and the error is local to the test body. TEST_P and INSTANTIATE_TEST_SUITE_P both refer to the
// class by this name, so renaming it means changing all three places.
class MathParserError : public ::testing::TestWithParam<ErrorCase> {};

} // namespace

TEST_P(MathParserError, ReportsCodeAndMessage) {
    const auto& c = GetParam();
    MTParseError error;
    // Failure is signalled by the null list; the error object only explains it.
    EXPECT_FALSE(MTMathListBuilder::buildFromString(QString::fromUtf8(c.latex), &error));
    // These are EXPECT checks, so the message is still compared after a wrong code and helps to
    // show which path the parser took.
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.localizedDescription, QString::fromUtf8(c.message));
}

// Neighbouring rows often differ in one detail that selects another error. In \sqrt[}]{x} the
// stray brace is met before the ], which gives MismatchBraces, while \sqrt[3 reaches the end of
// the input and gives CharacterNotFound. A table opened inside braces reports "Mismatched braces."
// when the } is there and "Missing closing brace" when it is not. FirstErrorWins holds three
// faults, an unknown command, a bad delimiter and a stray brace, and expects only the first to be
// reported. The lambda at the end takes the test name from the row.
INSTANTIATE_TEST_SUITE_P(
    Cases, MathParserError,
    ::testing::Values(
        ErrorCase{"UnclosedGroup", "{a", MTParseErrorCode::MismatchBraces, "Missing closing brace"},
        ErrorCase{"StrayClose", "a}", MTParseErrorCode::MismatchBraces, "Mismatched braces."},
        ErrorCase{"CloseInDegree", "\\sqrt[}]{x}", MTParseErrorCode::MismatchBraces, "Mismatched braces."},
        ErrorCase{"ImplicitTableInGroup", "{a & b}", MTParseErrorCode::MismatchBraces, "Mismatched braces."},
        ErrorCase{"LeftInsideGroup", "{\\left( a }", MTParseErrorCode::MismatchBraces, "Mismatched braces."},
        ErrorCase{"UnclosedDegree", "\\sqrt[3", MTParseErrorCode::CharacterNotFound,
                  "Expected character not found: 93"},
        ErrorCase{"OverInScript", "x^\\over", MTParseErrorCode::InvalidCommand,
                  "\\over cannot be used in a one-character argument; wrap it in braces, e.g. x^{a \\over b}"},
        ErrorCase{"UnknownCommand", "\\foo", MTParseErrorCode::InvalidCommand, "Invalid command \\foo"},
        ErrorCase{"LoneBackslash", "x\\", MTParseErrorCode::InvalidCommand, "Invalid command \\"},
        // A backslash before a character that names no command is reported with that character.
        ErrorCase{"ColonSpace", "a\\:b", MTParseErrorCode::InvalidCommand, "Invalid command \\:"},
        ErrorCase{"Ampersand", "a \\& b", MTParseErrorCode::InvalidCommand, "Invalid command \\&"},
        ErrorCase{"Digit", "\\1", MTParseErrorCode::InvalidCommand, "Invalid command \\1"},
        ErrorCase{"NamedColor", "\\color{red}{x}", MTParseErrorCode::InvalidCommand, "Invalid color: red"},
        ErrorCase{"FiveDigitColor", "\\color{#ff000}{x}", MTParseErrorCode::InvalidCommand, "Invalid color: #ff000"},
        ErrorCase{"ColorTrailingSpace", "\\color{#fff }{x}", MTParseErrorCode::InvalidCommand, "Invalid color: #fff "},
        ErrorCase{"ColorWithoutBrace", "\\color #fff", MTParseErrorCode::CharacterNotFound, "Missing {"},
        ErrorCase{"ColorUnclosed", "\\colorbox{#fff", MTParseErrorCode::CharacterNotFound, "Missing }"},
        ErrorCase{"BadAlignment", "\\cfrac[x]{1}{2}", MTParseErrorCode::InvalidCommand,
                  "Invalid alignment for \\cfrac: 'x' (expected l, c, or r)"},
        ErrorCase{"UnclosedAlignment", "\\cfrac[l{1}{2}", MTParseErrorCode::InvalidCommand,
                  "Expected ']' to close \\cfrac alignment, got '{'"},
        ErrorCase{"UnterminatedAlignment", "\\cfrac[", MTParseErrorCode::InvalidCommand,
                  "Unterminated optional alignment for \\cfrac"},
        ErrorCase{"UnterminatedAfterLetter", "\\cfrac[r", MTParseErrorCode::InvalidCommand,
                  "Unterminated optional alignment for \\cfrac"},
        ErrorCase{"DollarInText", "\\text{$x$}", MTParseErrorCode::InvalidCommand, "$ is not allowed inside \\text*"},
        ErrorCase{"UnbracedDollar", "\\text$", MTParseErrorCode::InvalidCommand, "$ is not allowed inside \\text*"},
        ErrorCase{"TextAtEnd", "\\text", MTParseErrorCode::CharacterNotFound, "Missing argument for \\text*"},
        ErrorCase{"TextBeforeScript", "\\text^2", MTParseErrorCode::CharacterNotFound, "Missing argument for \\text*"},
        ErrorCase{"TextUnclosed", "\\text{ab", MTParseErrorCode::MismatchBraces, "Unmatched { in \\text* body"},
        ErrorCase{"TextTrailingBackslash", "\\text{a\\", MTParseErrorCode::MismatchBraces,
                  "Trailing \\ inside \\text*"},
        ErrorCase{"TextBackslashAtEnd", "\\text\\", MTParseErrorCode::MismatchBraces, "Trailing \\ after \\text*"},
        ErrorCase{"TextBadEscape", "\\text{\\alpha}", MTParseErrorCode::InvalidCommand,
                  "Unsupported escape \\a in \\text* body"},
        ErrorCase{"TextBadCommand", "\\text\\frac", MTParseErrorCode::InvalidCommand,
                  "Unsupported command \\frac as \\text* argument"},
        ErrorCase{"TextSpacingCommand", "\\text\\quad", MTParseErrorCode::InvalidCommand,
                  "Unsupported command \\quad as \\text* argument"},
        ErrorCase{"MissingEnvBrace", "\\begin matrix", MTParseErrorCode::CharacterNotFound, "Missing {"},
        ErrorCase{"StarredEnvironment", "\\begin{align*} a \\end{align*}", MTParseErrorCode::InvalidEnv,
                  "Unknown environment: align*"},
        ErrorCase{"UnclosedEnvironmentName", "\\begin{matrix", MTParseErrorCode::CharacterNotFound, "Missing }"},
        ErrorCase{"EnvironmentNameWithBrace", "\\begin{mat{rix}", MTParseErrorCode::CharacterNotFound, "Missing }"},
        ErrorCase{"LeftAtEnd", "\\left", MTParseErrorCode::MissingDelimiter, "Missing delimiter for \\left"},
        ErrorCase{"BigAtEnd", "x \\bigl", MTParseErrorCode::MissingDelimiter, "Missing delimiter for \\bigl"},
        ErrorCase{"BadDelimiter", "\\left x", MTParseErrorCode::InvalidDelimiter, "Invalid delimiter for \\left: x"},
        ErrorCase{"BadRightDelimiter", "\\left( x \\right\\foo", MTParseErrorCode::InvalidDelimiter,
                  "Invalid delimiter for \\right: foo"},
        ErrorCase{"MissingRight", "\\left( x", MTParseErrorCode::MissingRight, "Missing \\right"},
        ErrorCase{"MissingLeft", "x \\right)", MTParseErrorCode::MissingLeft, "Missing \\left"},
        ErrorCase{"EndMismatch", "\\begin{matrix} a \\end{pmatrix}", MTParseErrorCode::InvalidEnv,
                  "Begin environment name matrix does not match end name: pmatrix"},
        ErrorCase{"UnknownEnvironment", "\\begin{foo} a \\end{foo}", MTParseErrorCode::InvalidEnv,
                  "Unknown environment: foo"},
        ErrorCase{"EmptyEnvironmentName", "\\begin{} a \\end{}", MTParseErrorCode::InvalidEnv, "Unknown environment: "},
        // An implicit table has no name to show.
        ErrorCase{"EndOfImplicitTable", "a & b \\end{matrix}", MTParseErrorCode::InvalidEnv,
                  "Begin environment name  does not match end name: matrix"},
        ErrorCase{"LoneEnd", "\\end{matrix}", MTParseErrorCode::MissingBegin, "Missing \\begin"},
        ErrorCase{"MissingEnd", "\\begin{matrix} a & b", MTParseErrorCode::MissingEnd, "Missing \\end"},
        ErrorCase{"TooManyColumns", "\\begin{aligned} a & b & c \\end{aligned}", MTParseErrorCode::InvalidNumColumns,
                  "aligned environment can only have 2 columns"},
        ErrorCase{"LimitsAtStart", "\\limits", MTParseErrorCode::InvalidLimits,
                  "limits can only be applied to an operator."},
        ErrorCase{"NolimitsOnVariable", "x\\nolimits", MTParseErrorCode::InvalidLimits,
                  "nolimits can only be applied to an operator."},
        ErrorCase{"FirstErrorWins", "\\foo \\left x }", MTParseErrorCode::InvalidCommand, "Invalid command \\foo"},
        // A table opened by & or \\ reads to the end of the input, so its group never closes.
        ErrorCase{"ImplicitTableInUnclosedGroup", "x^{a & b", MTParseErrorCode::MismatchBraces,
                  "Missing closing brace"},
        ErrorCase{"RowBreakInUnclosedGroup", "\\frac{a \\\\ b", MTParseErrorCode::MismatchBraces,
                  "Missing closing brace"},
        ErrorCase{"ImplicitTableInDegree", "\\sqrt[a & b", MTParseErrorCode::CharacterNotFound,
                  "Expected character not found: 93"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });
