/*
 * Feeds single lines of an event stream to the two line parsers, one for each wire format, and
 * compares the verdict: a chunk of text, a line to ignore, the end of the stream, or an error with
 * its message. Both tests are tables run by expectAll, so a new rule needs just a new row. A
 * parser sees one line without its terminator and keeps no state between rows; cutting a stream
 * into lines is not covered here.
 */
#include "providers/StreamLineParser.h"

#include <gtest/gtest.h>

using vontel::providers::StreamLineParser;
using vontel::providers::StreamLineResult;

namespace vontel::providers {
// GoogleTest finds this by argument-dependent lookup, so it has to live in the result type's own
// namespace. A failed comparison then prints, say, chunk(Hi) instead of raw bytes.
void PrintTo(const StreamLineResult& r, std::ostream* os) {
    // Indexed by the numeric value of the kind, so the order must match the enum; a new kind needs
    // an entry here, or the lookup runs past the end.
    static const char* const kinds[] = {"chunk", "ignore", "finish", "error"};
    *os << kinds[int(r.kind)] << "(" << r.text.toStdString() << ")";
}
} // namespace vontel::providers

namespace {

struct LineCase {
    const char* name;
    // Owns the bytes, since the parser is handed a view that must stay valid during the call.
    QByteArray line;
    StreamLineResult expected;
};

// Short names for the factory functions, to keep the table rows readable.
const auto chunk = StreamLineResult::chunk;
const auto ignore = StreamLineResult::ignore;
const auto finish = StreamLineResult::finish;
const auto error = StreamLineResult::error;

// Takes the parser as a function pointer so that both formats share one loop. The trace names the
// row, because every failure is reported from the same line.
void expectAll(StreamLineResult (*parse)(QByteArrayView), const std::vector<LineCase>& cases) {
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse(c.line), c.expected);
    }
}

} // namespace

// The rows separate cases that look alike. Empty content gives an empty chunk, while null or
// missing content is ignored. An error object with a string message ends in an error; any other
// error value is passed over and the choices still count, so "bad" beside a delta of "t" gives
// chunk t. A single element of the wrong type, such as the 3 in choices, voids the whole line. The
// prefix is case-sensitive and must come first on the line.
TEST(StreamLineParser, OpenAILines) {
    expectAll(&StreamLineParser::parseOpenAILine, {
        {"content", R"(data: {"choices":[{"delta":{"content":"Hi"}}]})", chunk("Hi")},
        {"no space after the colon", R"(data:{"choices":[{"delta":{"content":"Hi"}}]})", chunk("Hi")},
        {"tabs and spaces around the payload", "data:\t {\"choices\":[{\"delta\":{\"content\":\"x\"}}]} \t", chunk("x")},
        {"empty content is an empty chunk", R"(data: {"choices":[{"delta":{"content":""}}]})", chunk("")},
        {"null content", R"(data: {"choices":[{"delta":{"content":null}}]})", ignore()},
        {"delta without content", R"(data: {"choices":[{"delta":{"role":"assistant"}}]})", ignore()},
        {"empty choices", R"(data: {"choices":[]})", ignore()},
        {"choices with a non-object", R"(data: {"choices":[{"delta":{"content":"a"}},3]})", ignore()},
        {"delta not an object", R"(data: {"choices":[{"delta":"a"}]})", ignore()},
        {"only the first choice", R"(data: {"choices":[{"delta":{}},{"delta":{"content":"b"}}]})", ignore()},
        {"content array", R"(data: {"choices":[{"delta":{"content":[{"text":"a"},{"type":"x"},{"text":"b"}]}}]})", chunk("ab")},
        {"content array without texts", R"(data: {"choices":[{"delta":{"content":[{"type":"x"}]}}]})", ignore()},
        {"content array with a string element", R"(data: {"choices":[{"delta":{"content":["a"]}}]})", ignore()},
        {"Chinese text", R"(data: {"choices":[{"delta":{"content":"你好，世界"}}]})", chunk(QStringLiteral("你好，世界"))},
        {"escaped text", R"(data: {"choices":[{"delta":{"content":"a\nb \"q\" \u4e2d \ud83d\ude00"}}]})",
         chunk(QString::fromUtf8("a\nb \"q\" 中 \xF0\x9F\x98\x80"))},
        {"done", "data: [DONE]", finish()},
        {"done without space", "data:[DONE]", finish()},
        {"done with spaces around", "data:   [DONE]  ", finish()},
        {"done in lower case is not the marker", "data: [done]", ignore()},
        {"error object", R"(data: {"error":{"message":"quota exceeded","code":429}})", error("quota exceeded")},
        {"error with an empty message", R"(data: {"error":{"message":""}})", error("")},
        {"error as a plain string", R"(data: {"error":"bad","choices":[{"delta":{"content":"t"}}]})", chunk("t")},
        {"error without a string message", R"(data: {"error":{"message":5}})", ignore()},
        {"keep-alive comment", ": keep-alive", ignore()},
        {"empty line", "", ignore()},
        {"event field", "event: message", ignore()},
        {"upper-case prefix", R"(DATA: {"choices":[{"delta":{"content":"x"}}]})", ignore()},
        {"space before the prefix", R"( data: {"choices":[{"delta":{"content":"x"}}]})", ignore()},
        {"not JSON", "data: hello", ignore()},
        {"JSON array", "data: [1,2]", ignore()},
        {"JSON with trailing garbage", R"(data: {"choices":[]} x)", ignore()},
        {"deeply nested", "data: " + QByteArray(100000, '[') + QByteArray(100000, ']'), ignore()},
        // Grows the reader's string stack and the document's value stack far past their first size.
        {"long content", R"(data: {"choices":[{"delta":{"content":")" + QByteArray(300000, 'x') + R"("}}]})",
         chunk(QString(300000, QLatin1Char('x')))},
        {"many members", "data: {\"choices\":[{\"delta\":{" + QByteArray("\"m\":[1,{}],").repeated(20000) +
                             "\"content\":\"y\"}}]}",
         chunk("y")},
        {"broken UTF-8 inside a string", "data: {\"choices\":[{\"delta\":{\"content\":\"a\xE4\xB8\"}}]}",
         chunk(QString::fromUtf8("a\xE4\xB8"))}, // replacement characters, as decoding gives
    });
}

// Differs from the other format in two ways: [DONE] has no meaning and is ignored, and parts whose
// joined text is empty are ignored instead of giving an empty chunk. Parts without text are
// skipped and the rest joined, so "a", {"x":1} and "b" give "ab"; a part marked as thought counts
// like the others.
TEST(StreamLineParser, GeminiLines) {
    expectAll(&StreamLineParser::parseGeminiLine, {
        {"one part", R"(data: {"candidates":[{"content":{"parts":[{"text":"Hi"}]}}]})", chunk("Hi")},
        {"parts joined", R"(data: {"candidates":[{"content":{"parts":[{"text":"Hel"},{"text":"lo"}]}}]})", chunk("Hello")},
        {"parts not filtered by other members",
         R"(data: {"candidates":[{"content":{"parts":[{"text":"a","thought":true},{"x":1},{"text":"b"}]}}]})", chunk("ab")},
        {"no content", R"(data: {"candidates":[{"finishReason":"STOP"}]})", ignore()},
        {"empty parts", R"(data: {"candidates":[{"content":{"parts":[]}}]})", ignore()},
        {"parts with empty texts", R"(data: {"candidates":[{"content":{"parts":[{"text":""}]}}]})", ignore()},
        {"empty candidates", R"(data: {"candidates":[]})", ignore()},
        {"only the first candidate", R"(data: {"candidates":[{},{"content":{"parts":[{"text":"b"}]}}]})", ignore()},
        {"done is not a marker here", "data: [DONE]", ignore()},
        {"error object", R"(data: {"error":{"code":500,"message":"internal"}})", error("internal")},
        {"error as a string", R"(data: {"error":"x"})", ignore()},
        {"comment", ": ping", ignore()},
        {"colon prefix", R"(:data: {"candidates":[{"content":{"parts":[{"text":"x"}]}}]})", ignore()},
    });
}
