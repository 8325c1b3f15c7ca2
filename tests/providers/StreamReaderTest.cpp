/*
 * Replays scripted HTTP responses through the streaming client and checks the text pieces
 * delivered, the error and that the stream ends exactly once. Table cases go through run(), which
 * queues a response, starts the stream in the wanted format and lets read() turn the event loop
 * until the end handler fires. The tests after the table cover time-out, refused connection,
 * cancelling, an endless error body and a non-HTTP address. Everything happens on this thread, so
 * nothing is delivered unless a wait is running the event loop.
 */
#include "providers/NetworkAccess.h"
#include "providers/StreamingHTTPClient.h"

#include "LoopbackHttpServer.h"
#include "QtWarningCapture.h"

#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using vontel::providers::LLMError;
using vontel::providers::NetworkAccess;
using vontel::providers::StreamingHTTPClient;
using vontel::providers::LLMCall;
using vontel::providers::StreamHandlers;
using vontel::test::LoopbackHttpServer;
using vontel::test::QtWarningCapture;
using vontel::test::ScriptedResponse;

namespace {

// Chooses the client entry point in run(); both formats share the same cases table.
enum class Format { openAI, gemini };

struct Outcome {
    QStringList pieces;
    // Counted instead of flagged, so that a second end is noticed.
    int ends = 0;
    std::optional<LLMError> error; // none: ended normally
};

// The default is generous so that paced responses do not run into it; the time-out test passes 300
// ms instead.
QNetworkRequest requestFor(const LoopbackHttpServer& server, std::chrono::milliseconds idle = 10s) {
    return NetworkAccess::jsonPost(QUrl(server.baseUrl().toString() + QStringLiteral("/stream")), idle);
}

// The handlers fill `out`; the stream's call handle is returned.
using Start = std::function<LLMCall(StreamHandlers)>;

Outcome read(const Start& start) {
    // Shared with the handlers, so they still have somewhere valid to write if the wait gives up
    // while the stream is alive.
    auto out = std::make_shared<Outcome>();
    // Held until the end: letting the handle go would cancel the stream.
    const LLMCall call = start(StreamHandlers{[out](const QString& text) { out->pieces.append(text); },
                         [out](const std::optional<LLMError>& error) {
                             ++out->ends;
                             out->error = error;
                         }});
    // Turns the event loop while it waits, which a plain sleep would not do, and gives up after 10
    // s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return out->ends > 0; }, 10000));
    // Anything delivered after the end would show up as a second end or an extra piece.
    QTest::qWait(20);
    EXPECT_EQ(out->ends, 1);
    // Returns a copy, since the handlers may still share the original.
    return *out;
}

Outcome run(LoopbackHttpServer& server, Format format, ScriptedResponse response) {
    // Queued before the request starts, so the server has its answer ready.
    server.enqueue(response);
    const QNetworkRequest request = requestFor(server);
    return read([&](StreamHandlers handlers) {
        return format == Format::openAI ? StreamingHTTPClient::openAI(request, "{}", std::move(handlers))
                                        : StreamingHTTPClient::gemini(request, "{}", std::move(handlers));
    });
}

// The argument is inserted as raw JSON, so callers can pass null or array content too. The blank
// line after it closes the event.
QByteArray openAILine(const QByteArray& deltaJson) {
    return R"(data: {"id":"c1","choices":[{"index":0,"delta":)" + deltaJson + "}]}\n\n";
}

// Takes the whole parts array as raw JSON, so "[]" makes an event without any text.
QByteArray geminiLine(const QByteArray& partsJson) {
    return R"(data: {"candidates":[{"content":{"parts":)" + partsJson + R"(,"role":"model"}}]})" "\n\n";
}

// An empty error means the stream must end normally. Pieces are compared one by one, not joined,
// so their boundaries count as well.
struct ReaderCase {
    const char* name;
    Format format;
    ScriptedResponse response;
    QStringList pieces;
    std::optional<LLMError> error;
};

// Two endings are easily confused. When the body ends normally, a last line without terminator is
// still parsed, so "b" is delivered. When the connection is lost mid-body, the unfinished line is
// dropped and the stream ends in a network error after "a". An error status is judged from its
// body instead: a JSON message if there is one, else the page's text or the bare status.
std::vector<ReaderCase> readerCases() {
    // Longer than the 8192 bytes that are judged, so the expected message is cut to 8192 letters.
    const QByteArray bigText(9000, 'x');
    // With 8191 single bytes in front, the 8192-byte limit falls after the first of the three
    // bytes of 中. The judged part is then not valid UTF-8, and the message falls back to the
    // status alone.
    QByteArray cutCharacter(8191, 'y');
    cutCharacter += QByteArray("中文") + QByteArray(500, 'z');
    return {
        {"pieces with keep-alive comments", Format::openAI,
         ScriptedResponse::eventStream(": keep-alive\n\n" + openAILine(R"({"role":"assistant","content":"Hel"})") +
                                       ": ping\n\n" + openAILine(R"({"content":"lo"})") + "data: [DONE]\n\n"),
         {"Hel", "lo"}, std::nullopt},
        {"CRLF framing", Format::openAI,
         ScriptedResponse::eventStream(openAILine(R"({"content":"a"})").replace("\n", "\r\n") +
                                       openAILine(R"({"content":"b"})").replace("\n", "\r\n") + "data: [DONE]\r\n\r\n"),
         {"a", "b"}, std::nullopt},
        {"Chinese text split inside characters", Format::openAI,
         ScriptedResponse::eventStream(openAILine(R"({"content":"你好"})") + openAILine(R"({"content":"，世界。"})") +
                                       "data: [DONE]\n\n"),
         {QStringLiteral("你好"), QStringLiteral("，世界。")}, std::nullopt},
        {"done with spaces ends and nothing after it is read", Format::openAI,
         ScriptedResponse::eventStream(openAILine(R"({"content":"a"})") + "data:  [DONE] \n\n" +
                                       openAILine(R"({"content":"late"})")),
         {"a"}, std::nullopt},
        {"done without space", Format::openAI,
         ScriptedResponse::eventStream(openAILine(R"({"content":"a"})") + "data:[DONE]\n" + openAILine(R"({"content":"late"})")),
         {"a"}, std::nullopt},
        {"empty and null deltas yield nothing", Format::openAI,
         ScriptedResponse::eventStream(openAILine(R"({"content":""})") + openAILine(R"({"content":null})") +
                                       openAILine("{}") + R"(data: {"choices":[]})" "\n\n" + openAILine(R"({"content":"x"})") +
                                       "data: [DONE]\n\n"),
         {"x"}, std::nullopt},
        {"content arrays are joined", Format::openAI,
         ScriptedResponse::eventStream(openAILine(R"({"content":[{"type":"text","text":"a"},{"text":"b"}]})") +
                                       "data: [DONE]\n\n"),
         {"ab"}, std::nullopt},
        {"body end without marker, last line unterminated", Format::openAI,
         ScriptedResponse::eventStream(openAILine(R"({"content":"a"})") + R"(data: {"choices":[{"delta":{"content":"b"}}]})"),
         {"a", "b"}, std::nullopt},
        {"error object mid-stream keeps the earlier pieces", Format::openAI,
         ScriptedResponse::eventStream(openAILine(R"({"content":"a"})") +
                                       R"(data: {"error":{"message":"overloaded","type":"server_error"}})" "\n\n" +
                                       openAILine(R"({"content":"b"})")),
         {"a"}, LLMError::apiError("overloaded")},
        {"error as a plain string does not end the stream", Format::openAI,
         ScriptedResponse::eventStream(R"(data: {"error":"x"})" "\n\n" + openAILine(R"({"content":"a"})")),
         {"a"}, std::nullopt},
        {"gemini parts with several texts", Format::gemini,
         ScriptedResponse::eventStream(geminiLine(R"([{"text":"Hel"},{"text":"lo"}])") + geminiLine("[]") +
                                       "data: [DONE]\n\n" + geminiLine(R"([{"text":" 世界"}])")),
         {"Hello", QStringLiteral(" 世界")}, std::nullopt},
        {"gemini error object", Format::gemini,
         ScriptedResponse::eventStream(geminiLine(R"([{"text":"a"}])") + R"(data: {"error":{"code":503,"message":"busy"}})" "\n"),
         {"a"}, LLMError::apiError("busy")},
        {"status 429 with a JSON error", Format::openAI,
         ScriptedResponse::make(429, R"({"error":{"message":"Rate limit reached","type":"requests"}})"),
         {}, LLMError::apiError("Rate limit reached")},
        {"status 400 with an empty JSON message", Format::gemini,
         ScriptedResponse::make(400, R"({"error":{"message":""}})"), {}, LLMError::apiError("")},
        {"status 502 with an HTML page: the status and the page's text", Format::openAI,
         ScriptedResponse::make(502, "<html><body>Bad gateway</body></html>\n", {{"Content-Type", "text/html"}}),
         {}, LLMError::apiError("HTTP 502: Bad gateway")},
        {"status 500 with an empty body", Format::openAI, ScriptedResponse::make(500, ""), {}, LLMError::apiError("HTTP 500")},
        {"error body judged on its first 8192 bytes", Format::openAI,
         ScriptedResponse::make(500, bigText, {{"Content-Type", "text/plain"}}), {}, LLMError::apiError(QString(8192, 'x'))},
        {"error body cut inside a character has no message", Format::gemini,
         ScriptedResponse::make(503, cutCharacter, {{"Content-Type", "text/plain"}}), {}, LLMError::apiError("HTTP 503")},
        {"error status on an event stream", Format::openAI,
         ScriptedResponse::eventStream(R"({"error":{"message":"bad key"}})", 401), {}, LLMError::apiError("bad key")},
        {"204 ends with no pieces", Format::openAI, ScriptedResponse::make(204, ""), {}, std::nullopt},
        {"connection closed mid-body", Format::openAI,
         ScriptedResponse::truncated(200, openAILine(R"({"content":"a"})") + R"(data: {"choices":[{"delta":{"content":"b)", 4000),
         {"a"}, LLMError::networkError(QNetworkReply::RemoteHostClosedError)},
    };
}

} // namespace

// Fragment size 0 sends the response whole, 7 cuts across lines and JSON tokens, and 1 splits
// every multi-byte character and CR LF pair. The outcome must be the same for all three.
TEST(StreamReader, ReplaysWireBytesWholeInSmallAndInOneByteFragments) {
    LoopbackHttpServer server;
    // Qt reports misuse of a reply, such as reading one that is closed, as a warning and not as a
    // failure, so the warnings are collected and must be empty.
    QtWarningCapture qtWarnings;
    for (const ReaderCase& c : readerCases()) {
        for (const qsizetype fragment : {qsizetype(0), qsizetype(7), qsizetype(1)}) {
            SCOPED_TRACE(std::string(c.name) + ", fragments of " + std::to_string(fragment));
            // A copy, because the pacing set below belongs to this run and not to the case.
            ScriptedResponse response = c.response;
            response.fragmentSize = fragment;
            // A pause between writes makes the client see them as separate reads; the long
            // error bodies go without, or thousands of pauses would add up.
            response.fragmentDelay = response.raw.size() < 2000 ? 1ms : 0ms;
            const Outcome out = run(server, c.format, response);
            EXPECT_EQ(out.pieces, c.pieces);
            EXPECT_EQ(out.error, c.error);
            // Leaving an error body unread, too, ends the transfer without upsetting the reply.
            const QStringList warnings = qtWarnings.take();
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
        }
    }
}

TEST(StreamReader, IdleTimeOutEndsWithTheTimeOutError) {
    LoopbackHttpServer server;
    ScriptedResponse silent = ScriptedResponse::eventStream(openAILine(R"({"content":"a"})"));
    // Leaves the connection open after the single event, so the end can come from nothing but the
    // 300 ms idle limit.
    silent.closeAfterSending = false;
    server.enqueue(silent);
    QtWarningCapture qtWarnings;
    const Outcome out = read([&](StreamHandlers h) { return StreamingHTTPClient::openAI(requestFor(server, 300ms), "{}", h); });
    // A piece that arrived before the time-out is kept.
    EXPECT_EQ(out.pieces, QStringList{"a"});
    EXPECT_EQ(out.error, LLMError::timedOut());
    // The time-out has closed the reply: nothing is read from it any more.
    const QStringList warnings = qtWarnings.take();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST(StreamReader, UnreachableServerIsANetworkError) {
    // Taken from a server destroyed at the end of the block, which leaves a port without a
    // listener.
    quint16 port;
    {
        LoopbackHttpServer closed;
        port = closed.port();
    }
    const QNetworkRequest request =
        NetworkAccess::jsonPost(QUrl(QStringLiteral("http://127.0.0.1:%1/stream").arg(port)), 10s);
    const Outcome out = read([&](StreamHandlers h) { return StreamingHTTPClient::openAI(request, "{}", h); });
    // Stops the test before an empty optional would be dereferenced.
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->kind(), LLMError::Kind::networkError);
}

TEST(StreamReader, CancelDeliversNothingMoreAndAbortsTheTransfer) {
    LoopbackHttpServer server;
    ScriptedResponse slow = ScriptedResponse::eventStream(openAILine(R"({"content":"a"})") + openAILine(R"({"content":"b"})") +
                                                          openAILine(R"({"content":"c"})") + "data: [DONE]\n\n");
    // Each event is 67 bytes long, so it needs about five writes of 16 bytes; "b" is still on its
    // way when "a" triggers the cancel.
    slow.fragmentSize = 16;
    slow.fragmentDelay = 30ms;
    server.enqueue(slow);

    QStringList pieces;
    int ends = 0;
    // Declared ahead of the assignment so that the piece handler can refer to it. It comes after
    // pieces and ends, so the handle is destroyed before the variables its handlers write to.
    LLMCall call;
    call = StreamingHTTPClient::openAI(requestFor(server), "{}",
                                       {[&](const QString& text) {
                                            pieces.append(text);
                                            // Cancels from inside the handler, the hardest moment,
                                            // as the client is still busy delivering this piece.
                                            call.cancel();
                                        },
                                        [&](const std::optional<LLMError>&) { ++ends; }});
    // Nothing is cut yet, so the abort seen at the end stems from the cancel.
    EXPECT_EQ(server.clientAborts(), 0);
    // The 215 bytes of body at 16 bytes per 30 ms take roughly 0.4 s, so this leaves ample time
    // for a wrongly delivered "b", "c" or end to show up.
    QTest::qWait(1500);

    EXPECT_EQ(pieces, QStringList{"a"});
    // A cancelled stream does not report an end either, which is why this test cannot use read().
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(server.waitForClientAborts(1));
}

TEST(StreamReader, AnErrorBodyThatGoesOnIsJudgedAtOnceAndItsTransferCut) {
    LoopbackHttpServer server;
    // Far more than is judged, and more still promised: only cutting the transfer ends it soon.
    ScriptedResponse endless = ScriptedResponse::truncated(500, QByteArray(3 * 1024 * 1024, 'e'), 64 * 1024 * 1024);
    // The server does not hang up by itself, so it has to be the client that ends the transfer.
    endless.closeAfterSending = false;
    // Arriving in paced pieces, as on a loaded machine: less than the drained megabyte is there
    // when the reader lets go.
    endless.fragmentSize = 64 * 1024;
    // At 64 KiB per write, 3 MiB takes 48 writes and about a quarter of a second.
    endless.fragmentDelay = 5ms;
    server.enqueue(endless);
    QtWarningCapture qtWarnings;
    const Outcome out = read([&](StreamHandlers h) { return StreamingHTTPClient::openAI(requestFor(server), "{}", h); });
    // The message is made from the first 8192 bytes and arrives without waiting for the rest of
    // the body.
    EXPECT_EQ(out.error, LLMError::apiError(QString(8192, 'e')));
    // The rest is drained as it arrives, on this thread's event loop: blocking here would stop the
    // drain short of the megabyte that ends it whenever less had arrived by now.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.waitForClientAborts(1, 0ms); }, 30000));
    const QStringList warnings = qtWarnings.take();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

// Needs no server: a file address is refused as an invalid response, and the refusal still arrives
// through the end handler, exactly once, as read() expects.
TEST(StreamReader, RefusesAnythingButHttp) {
    const QNetworkRequest request = NetworkAccess::jsonPost(QUrl(QStringLiteral("file:///tmp/chat/completions")), 10s);
    const Outcome out = read([&](StreamHandlers h) { return StreamingHTTPClient::openAI(request, "{}", h); });
    EXPECT_EQ(out.error, LLMError::invalidResponse());
}
