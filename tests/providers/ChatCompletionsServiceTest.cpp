/*
 * Runs the DeepSeek, MiMo and Custom clients against loopback HTTP servers and checks what goes
 * over the wire, what comes back to the caller and what is logged. A test queues scripted
 * responses, calls a client through a fixture helper that waits for the result, then reads the
 * recorded requests and the captured log. Responses must be queued in the order of the calls that
 * consume them. Requests and log lines pile up during a test, so loops over the clients note the
 * count first and look at what was added after it.
 */
#include "ProviderTestSupport.h"

#include "LoopbackHttpServer.h"
#include "QtWarningCapture.h"
#include "core/Localization.h"
#include "providers/CustomService.h"
#include "providers/DeepSeekService.h"
#include "providers/GrammarPrompt.h"
#include "providers/MiMoService.h"
#include "providers/TranslationPrompt.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using namespace std::chrono_literals;
using namespace vontel::providers;
using namespace vontel::providers::test;
using vontel::CorrectionResult;
using vontel::L;
using vontel::WritingScene;
using vontel::test::LoopbackHttpServer;
using vontel::test::QtWarningCapture;
using vontel::test::RecordedRequest;
using vontel::test::ScriptedResponse;

namespace {

const QString kKey = QStringLiteral("sk-test-4f0c9a7e1b2d");

// Builds the envelope of a whole, non-streamed answer. The content passes through QJsonObject, so
// an answer that is itself JSON, such as kGrammarAnswer, has its quotes and line breaks escaped
// and stays a single string.
QByteArray completion(const QString& content) {
    return QJsonDocument(QJsonObject{
                             {"id", "cmpl-1"},
                             {"choices", QJsonArray{QJsonObject{{"index", 0},
                                                                {"message", QJsonObject{{"role", "assistant"}, {"content", content}}},
                                                                {"finish_reason", "stop"}}}},
                         })
        .toJson(QJsonDocument::Compact);
}

// Replacing "These" with "This" turns the text of grammarRequest() into corrected_text, so the
// answer agrees with the request it is served for.
const QString kGrammarAnswer =
    QStringLiteral(R"({"corrected_text":"This is fine.","has_corrections":true,"corrections":[{"original":"These","corrected":"This","pattern":"Demonstrative pronoun","explanation":"单数"}],"translation":"这很好。"})");

// Called once to send the request and again to build the expected prompts, so it has to return
// equal values each time.
GrammarCheckRequest grammarRequest() {
    GrammarCheckRequest request;
    request.originalText = QStringLiteral("These is fine.");
    request.scene = WritingScene::formal;
    return request;
}

// The three clients, each pointed at the loopback server, with the settings a caller would hand over.
struct Client {
    const char* name;
    // Looks the service up when called and returns a reference, so copies of a Client share one
    // service, which must outlive them.
    std::function<LLMProvider&()> provider;
    CallSettings settings;
    QByteArray path;
};

// GoogleTest builds a new fixture for each test, so the response queues, recorded requests and log
// start fresh. The helpers turn the callback style of a provider into return values.
class ChatCompletionsTest : public ::testing::Test {
protected:
    QString origin() const { return server.baseUrl().toString(); }

    // The order is fixed: StatusErrors picks clients by index, and other tests take 0 for DeepSeek
    // and 2 for Custom. DeepSeek and MiMo got their addresses when constructed, whereas Custom
    // reads its own from the settings of the call. Its base ends in "/api/v1", and the client adds
    // "/chat/completions" to it.
    std::vector<Client> clients() {
        return {
            {"DeepSeek", [this]() -> LLMProvider& { return deepSeek; }, {}, "/chat/completions"},
            {"MiMo", [this]() -> LLMProvider& { return mimo; }, {.customBaseURL = {}, .mimoCluster = MiMoCluster::cn},
             "/v1/chat/completions"},
            {"Custom", [this]() -> LLMProvider& { return custom; }, {.customBaseURL = origin() + "/api/v1"},
             "/api/v1/chat/completions"},
        };
    }

    // The provider reports through a handler; await supplies that handler as `done` and returns
    // the result it was given. The defaults suit the tests in which model and key don't matter.
    LLMResult<QString> validate(const Client& c, const QString& model = "m1", const QString& key = kKey) {
        return await<QString>([&](ResultHandler<QString> done) { return c.provider().validate(key, model, c.settings, done); });
    }
    LLMResult<CorrectionResult> checkGrammar(const Client& c) {
        return await<CorrectionResult>([&](ResultHandler<CorrectionResult> done) {
            return c.provider().checkGrammar(grammarRequest(), kKey, "m1", c.settings, done);
        });
    }
    // Sends two fragments, which the scripted answers with two translations match in order.
    LLMResult<TranslationResult> translate(const Client& c) {
        return await<TranslationResult>([&](ResultHandler<TranslationResult> done) {
            return c.provider().translate(TranslationRequest{{"Hi Olvan,", "Thanks!"}}, kKey, "m1", c.settings, done);
        });
    }
    // The text goes out as the user message and "Translate." as the system message, as
    // BodiesByClientAndOperation checks.
    StreamOutcome stream(const Client& c) {
        return readStream([&](StreamHandlers h) {
            return c.provider().streamTranslation("Bonjour", "Translate.", kKey, "m1", c.settings, h);
        });
    }

    LogCapture log;
    // The servers stand before the services because members are initialised in order of
    // declaration: origin() and sgpServer.baseUrl() are called while deepSeek and mimo are being
    // built.
    LoopbackHttpServer server;
    LoopbackHttpServer sgpServer;
    DeepSeekService deepSeek{origin()};
    // The first address serves MiMoCluster::cn and the second MiMoCluster::sgp. No call here
    // selects the third, so nothing needs to listen there.
    MiMoService mimo{{origin(), sgpServer.baseUrl().toString(), QStringLiteral("http://127.0.0.1:9")}};
    CustomService custom;
};

// The body without its messages, which are compared on their own.
QJsonObject fieldsOf(const RecordedRequest& request) {
    QJsonObject body = jsonOf(request.body);
    body.remove("messages");
    return body;
}

// A body without messages gives an empty array, which then fails the comparison.
QJsonArray messagesOf(const RecordedRequest& request) { return jsonOf(request.body).value("messages").toArray(); }

// JSON arrays compare by position, so this also requires the system message to come first.
QJsonArray systemAndUser(const QString& system, const QString& user) {
    return QJsonArray{QJsonObject{{"role", "system"}, {"content", system}}, QJsonObject{{"role", "user"}, {"content", user}}};
}

} // namespace

TEST_F(ChatCompletionsTest, EveryRequestIsAnAuthorisedJsonPostToTheClientsAddress) {
    for (const Client& c : clients()) {
        SCOPED_TRACE(c.name);
        // Index of the request about to be made, since the server still holds those of the clients
        // before.
        const qsizetype before = server.requests().size();
        server.enqueue(ScriptedResponse::make(200, completion("OK")));
        ASSERT_TRUE(validate(c));
        const RecordedRequest r = server.requests().at(before);
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, c.path);
        EXPECT_EQ(r.header("content-type"), "application/json");
        EXPECT_EQ(r.header("authorization"), "Bearer " + kKey.toUtf8());
    }
}

TEST_F(ChatCompletionsTest, BodiesByClientAndOperation) {
    struct Expected {
        const char* validate;
        const char* structured; // checkGrammar and translate
        const char* stream;
    };
    // Compared as parsed objects, so the order of keys in these strings is free, while a missing
    // or additional field fails the test. MiMo differs from DeepSeek in the name of the token
    // limit and in the "thinking" field; Custom sends neither temperature nor a token limit.
    const std::map<std::string, Expected> expected = {
        {"DeepSeek",
         {R"({"model":"m1","max_tokens":16,"temperature":0,"stream":false})",
          R"({"model":"m1","temperature":0.2,"response_format":{"type":"json_object"},"stream":false})",
          R"({"model":"m1","temperature":0.2,"stream":true})"}},
        {"MiMo",
         {R"({"model":"m1","max_completion_tokens":16,"temperature":0,"thinking":{"type":"disabled"},"stream":false})",
          R"({"model":"m1","temperature":0.2,"response_format":{"type":"json_object"},"thinking":{"type":"disabled"},"stream":false})",
          R"({"model":"m1","temperature":0.2,"thinking":{"type":"disabled"},"stream":true})"}},
        {"Custom",
         {R"({"model":"m1","stream":false})", R"({"model":"m1","response_format":{"type":"json_object"},"stream":false})",
          R"({"model":"m1","stream":true})"}},
    };
    for (const Client& c : clients()) {
        SCOPED_TRACE(c.name);
        const Expected& e = expected.at(c.name);
        const qsizetype first = server.requests().size();
        // Four responses for the four calls below, in the same order: validate, checkGrammar,
        // translate, stream.
        server.enqueue(ScriptedResponse::make(200, completion("OK")));
        server.enqueue(ScriptedResponse::make(200, completion(kGrammarAnswer)));
        server.enqueue(ScriptedResponse::make(200, completion(R"({"translations":["Olvan 你好，","谢谢！"]})")));
        server.enqueue(ScriptedResponse::eventStream("data: [DONE]\n\n"));
        ASSERT_TRUE(validate(c));
        ASSERT_TRUE(checkGrammar(c));
        ASSERT_TRUE(translate(c));
        EXPECT_FALSE(stream(c).error);
        const QList<RecordedRequest> r = server.requests().mid(first);
        // Stops here if a call sent no request or a second one, before r[0] to r[3] are read.
        ASSERT_EQ(r.size(), 4);

        EXPECT_EQ(fieldsOf(r[0]), jsonOf(e.validate));
        // Validation sends a lone user message, with no system message before it.
        EXPECT_EQ(messagesOf(r[0]), (QJsonArray{QJsonObject{{"role", "user"}, {"content", "Reply with exactly: OK"}}}));
        EXPECT_EQ(fieldsOf(r[1]), jsonOf(e.structured));
        // The expected prompts are built anew from the same input, so their wording can change
        // without touching this test.
        EXPECT_EQ(messagesOf(r[1]),
                  systemAndUser(GrammarPrompt::system(grammarRequest()), GrammarPrompt::userPrompt(grammarRequest())));
        EXPECT_EQ(fieldsOf(r[2]), jsonOf(e.structured));
        EXPECT_EQ(messagesOf(r[2]),
                  systemAndUser(TranslationPrompt::systemPrompt(), TranslationPrompt::userPrompt({"Hi Olvan,", "Thanks!"})));
        EXPECT_EQ(fieldsOf(r[3]), jsonOf(e.stream));
        EXPECT_EQ(messagesOf(r[3]), systemAndUser("Translate.", "Bonjour"));
    }
}

TEST_F(ChatCompletionsTest, AnswersAreExtractedLoggedAndDecoded) {
    for (const Client& c : clients()) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        // The answer sits in a Markdown code fence. Decoding has to look past the fence, while the
        // log keeps it.
        server.enqueue(ScriptedResponse::make(200, completion("```json\n" + kGrammarAnswer + "\n```")));
        server.enqueue(ScriptedResponse::make(200, completion(R"({"translations":["Olvan 你好，","谢谢！"]})")));
        // The line breaks stand in ordinary literals between the raw ones, because a raw literal
        // would send a backslash and an n. Each blank line ends one event.
        server.enqueue(ScriptedResponse::eventStream(
            R"(data: {"choices":[{"delta":{"content":"你"}}]})" "\n\n" R"(data: {"choices":[{"delta":{"content":"好"}}]})"
            "\n\ndata: [DONE]\n\n"));
        const qsizetype logged = log.lines().size();

        const LLMResult<CorrectionResult> grammar = checkGrammar(c);
        ASSERT_TRUE(grammar);
        EXPECT_EQ(grammar.value().correctedText, "This is fine.");
        ASSERT_EQ(grammar.value().corrections.size(), 1);
        const LLMResult<TranslationResult> fragments = translate(c);
        ASSERT_TRUE(fragments);
        EXPECT_EQ(fragments.value().translations, QStringList({QStringLiteral("Olvan 你好，"), QStringLiteral("谢谢！")}));
        EXPECT_EQ(stream(c).pieces, QStringList({QStringLiteral("你"), QStringLiteral("好")}));

        // Two lines for three calls: the stream logs nothing. The grammar answer is logged whole,
        // and the translation gets its "…" even though it is short enough not to be cut.
        EXPECT_EQ(log.lines().mid(logged),
                  QStringList({name + " raw JSON: ```json\n" + kGrammarAnswer + "\n```",
                               name + QStringLiteral(R"( translate JSON: {"translations":["Olvan 你好，","谢谢！"]}…)")}));
    }
}

TEST_F(ChatCompletionsTest, FragmentAnswerIsLoggedByItsFirst400Characters) {
    // A copy, because clients() returns a temporary vector and a reference to its element would
    // dangle after this statement.
    const Client c = clients()[0];
    // 18 characters of prefix, 500 of text and 3 of suffix make 521, so the log should keep the
    // prefix and 382 of the repeated character. That character takes three bytes in UTF-8, so a
    // cut counted in bytes would end much earlier.
    const QString longAnswer = QStringLiteral(R"({"translations":[")") + QString(500, u'字') + QStringLiteral(R"("]})");
    server.enqueue(ScriptedResponse::make(200, completion(longAnswer)));
    // One translation comes back for the two fragments sent, and the call still succeeds:
    // translate() doesn't treat the differing count as an error.
    EXPECT_TRUE(translate(c));
    EXPECT_EQ(log.lines(), QStringList{"DeepSeek translate JSON: " + longAnswer.left(400) + QStringLiteral("…")});
}

// Even 201 with a usable answer counts as an error. When the body has a text at error.message,
// that text becomes the error and nothing is logged. Otherwise DeepSeek and MiMo report the bare
// status and log a body that isn't empty, while Custom puts the body into the error itself and
// logs nothing.
TEST_F(ChatCompletionsTest, StatusErrors) {
    const QByteArray html = "<html><body><h1>502 Bad Gateway</h1></body></html>";
    // These two lengths test Custom's limit of 200 characters: 250 are cut to 200 with "…" added,
    // and exactly 200 stay whole with no mark.
    const QByteArray plain250(250, 'e');
    const QByteArray plain200(200, 'e');
    struct Case {
        const char* name;
        int client; // index into clients()
        ScriptedResponse response;
        LLMError error;
        // The lines this one call must add; an empty list means that nothing may be logged.
        QStringList logLines;
    };
    const std::vector<Case> cases = {
        {"DeepSeek 401 with a JSON message", 0,
         ScriptedResponse::make(401, R"({"error":{"message":"Authentication Fails","type":"authentication_error"}})"),
         LLMError::apiError("Authentication Fails"), {}},
        {"MiMo 502 with HTML", 1, ScriptedResponse::make(502, html, {{"Content-Type", "text/html"}}),
         LLMError::apiError("HTTP 502"), {"MiMo HTTP 502: " + QString::fromUtf8(html)}},
        {"DeepSeek 201 with an answer", 0, ScriptedResponse::make(201, completion("hi")), LLMError::apiError("HTTP 201"),
         {"DeepSeek HTTP 201: " + QString::fromUtf8(completion("hi"))}},
        {"MiMo 500 with an empty body", 1, ScriptedResponse::make(500, ""), LLMError::apiError("HTTP 500"), {}},
        {"DeepSeek 400 with an error that is a string", 0, ScriptedResponse::make(400, R"({"error":"bad"})"),
         LLMError::apiError("HTTP 400"), {R"(DeepSeek HTTP 400: {"error":"bad"})"}},
        {"Custom 500 with 250 characters", 2, ScriptedResponse::make(500, plain250, {{"Content-Type", "text/plain"}}),
         LLMError::apiError("HTTP 500: " + QString(200, 'e') + QStringLiteral("…")), {}},
        {"Custom 500 with 200 characters", 2, ScriptedResponse::make(500, plain200, {{"Content-Type", "text/plain"}}),
         LLMError::apiError("HTTP 500: " + QString(200, 'e')), {}},
        {"Custom 500 with an empty body", 2, ScriptedResponse::make(500, ""), LLMError::apiError("HTTP 500"), {}},
        {"Custom 201 with an answer", 2, ScriptedResponse::make(201, completion("hi")),
         LLMError::apiError("HTTP 201: " + QString::fromUtf8(completion("hi"))), {}},
        {"Custom 429 with a JSON message", 2, ScriptedResponse::make(429, R"({"error":{"message":"slow down"}})"),
         LLMError::apiError("slow down"), {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Client c = clients()[size_t(k.client)];
        const qsizetype logged = log.lines().size();
        server.enqueue(k.response);
        const LLMResult<CorrectionResult> result = checkGrammar(c);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), k.error);
        EXPECT_EQ(log.lines().mid(logged), k.logLines);
    }
}

TEST_F(ChatCompletionsTest, EnvelopesOfAnotherShapeAreLoggedAndInvalid) {
    // Four bodies that arrive with status 200 but hold no answer text. They end in the same error
    // whether the JSON is broken or just lacks the content.
    const std::vector<std::pair<const char*, QByteArray>> bodies = {
        {"null content", R"({"choices":[{"message":{"role":"assistant","content":null}}]})"},
        {"empty choices", R"({"choices":[]})"},
        {"not JSON", "upstream said no"},
        {"not UTF-8", "\xff\xfe{"},
    };
    for (const Client& c : clients()) {
        for (const auto& [name, body] : bodies) {
            SCOPED_TRACE(std::string(c.name) + ", " + name);
            const qsizetype logged = log.lines().size();
            server.enqueue(ScriptedResponse::make(200, body));
            const LLMResult<TranslationResult> result = translate(c);
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), LLMError::invalidResponse());
            // The byte 0xff can't occur in UTF-8, so that body has no text form and is logged as
            // "nil". The other bodies are logged as received.
            const QString raw = body.startsWith('\xff') ? QStringLiteral("nil") : QString::fromUtf8(body);
            EXPECT_EQ(log.lines().mid(logged),
                      QStringList({QStringLiteral("ERROR: Failed to parse %1 response envelope").arg(c.name),
                                   "Raw response: " + raw}));
        }
    }
}

TEST_F(ChatCompletionsTest, ValidationReturnsTheConfirmationWhateverTheAnswer) {
    for (const Client& c : clients()) {
        SCOPED_TRACE(c.name);
        // A 200 with a readable envelope is enough: the text isn't compared with the "OK" that was
        // asked for.
        server.enqueue(ScriptedResponse::make(200, completion("Sure! Here you go: NOT OK")));
        const LLMResult<QString> result = validate(c, "model-x");
        ASSERT_TRUE(result);
        // The message names the model passed in, as the scripted envelope carries no model name.
        EXPECT_EQ(result.value(), L("provider.connected", "model-x"));
    }
}

TEST_F(ChatCompletionsTest, KeyChecks) {
    for (const Client& c : clients()) {
        SCOPED_TRACE(c.name);
        // Neither call with an empty key may reach the server, so the count must be unchanged
        // after both. That is checked before the blank key adds a request.
        const qsizetype before = server.requests().size();
        const LLMResult<QString> empty = validate(c, "m1", "");
        ASSERT_FALSE(empty);
        EXPECT_EQ(empty.error(), LLMError::noAPIKey());
        const StreamOutcome emptyStream =
            readStream([&](StreamHandlers h) { return c.provider().streamTranslation("t", "s", "", "m1", c.settings, h); });
        EXPECT_EQ(emptyStream.error, LLMError::noAPIKey());
        EXPECT_EQ(server.requests().size(), before);

        // A key of one blank is a key: it is sent (the server trims the header's blanks).
        server.enqueue(ScriptedResponse::make(200, completion("OK")));
        EXPECT_TRUE(validate(c, "m1", " "));
        ASSERT_EQ(server.requests().size(), before + 1);
        EXPECT_EQ(server.requests().at(before).header("authorization"), "Bearer");
    }
}

TEST_F(ChatCompletionsTest, EmptyModelIsSentExceptToTheCustomEndpoint) {
    const std::vector<Client> all = clients();
    // One response is enough for both calls, as Custom has to refuse the empty model before it
    // sends anything.
    server.enqueue(ScriptedResponse::make(400, R"({"error":{"message":"Model Not Exist"}})"));
    const LLMResult<QString> deepSeekResult = validate(all[0], "");
    ASSERT_FALSE(deepSeekResult);
    EXPECT_EQ(deepSeekResult.error(), LLMError::apiError("Model Not Exist"));
    // A field left out would read as undefined and not equal "", so this shows that the empty
    // model was really sent.
    EXPECT_EQ(jsonOf(server.requests().at(0).body).value("model"), "");

    const LLMResult<QString> customResult = validate(all[2], "");
    ASSERT_FALSE(customResult);
    EXPECT_EQ(customResult.error(), LLMError::apiError(L("error.modelEmpty")));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(ChatCompletionsTest, MiMoTalksToTheClusterOfTheCall) {
    sgpServer.enqueue(ScriptedResponse::make(200, completion("OK")));
    // Calls mimo directly because the cluster is part of the settings, and the MiMo entry of
    // clients() names cn. The same kind of service object reaches either cluster.
    const LLMResult<QString> result = await<QString>([&](ResultHandler<QString> done) {
        return mimo.validate(kKey, "mimo-v2", {.customBaseURL = {}, .mimoCluster = MiMoCluster::sgp}, done);
    });
    EXPECT_TRUE(result);
    EXPECT_EQ(server.requests().size(), 0);
    ASSERT_EQ(sgpServer.requests().size(), 1);
    EXPECT_EQ(sgpServer.requests().at(0).target, "/v1/chat/completions");
}

TEST_F(ChatCompletionsTest, IdleTimeOutsAreTheTimedOutError) {
    // The delay of 5 s lies far beyond both limits below, so each call ends by its time-out:
    // validation after 200 ms, the other two after 400 ms.
    ScriptedResponse silent = ScriptedResponse::make(200, completion("late"));
    silent.initialDelay = 5s;
    DeepSeekService quick(origin(), {.validateTimeout = 200ms, .requestTimeout = 400ms});
    // Points the fixture's helpers at the local service with short limits. The lambda refers to
    // quick, so the Client can't be used beyond this function.
    const Client c{"DeepSeek", [&]() -> LLMProvider& { return quick; }, {}, "/chat/completions"};
    // Created before the calls, so that it is in place for warnings Qt prints while they time out.
    QtWarningCapture qtWarnings;

    server.enqueue(silent);
    const LLMResult<QString> validation = validate(c);
    ASSERT_FALSE(validation);
    EXPECT_EQ(validation.error(), LLMError::timedOut());
    EXPECT_EQ(validation.error().localizedDescription(), L("error.timedOut"));

    server.enqueue(silent);
    const LLMResult<CorrectionResult> grammar = checkGrammar(c);
    ASSERT_FALSE(grammar);
    EXPECT_TRUE(grammar.error().isTimedOut());

    server.enqueue(silent);
    EXPECT_EQ(stream(c).error, LLMError::timedOut());
    // Nothing is read from a reply the time-out has closed.
    const QStringList warnings = qtWarnings.take();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST_F(ChatCompletionsTest, OnlyValidationHasTheShortTimeOut) {
    ScriptedResponse late = ScriptedResponse::make(200, completion(kGrammarAnswer));
    // 800 ms is past the 200 ms for validation and well within the 10 s for the other calls. The
    // same delay therefore fails validate and lets checkGrammar and the stream through.
    late.initialDelay = 800ms;
    DeepSeekService quick(origin(), {.validateTimeout = 200ms, .requestTimeout = 10s});
    const Client c{"DeepSeek", [&]() -> LLMProvider& { return quick; }, {}, "/chat/completions"};
    server.enqueue(late);
    const LLMResult<QString> validation = validate(c);
    ASSERT_FALSE(validation);
    EXPECT_TRUE(validation.error().isTimedOut());
    server.enqueue(late);
    EXPECT_TRUE(checkGrammar(c));
    ScriptedResponse lateStream = ScriptedResponse::eventStream("data: [DONE]\n\n");
    lateStream.initialDelay = 800ms;
    server.enqueue(lateStream);
    EXPECT_FALSE(stream(c).error);
}

TEST_F(ChatCompletionsTest, CancelledCallDeliversNothingAndAbortsTheTransfer) {
    ScriptedResponse slow = ScriptedResponse::make(200, completion(kGrammarAnswer));
    // Leaves time to cancel after the request has arrived and before the answer goes out.
    slow.initialDelay = 300ms;
    server.enqueue(slow);
    int deliveries = 0;
    LLMCall call = deepSeek.checkGrammar(grammarRequest(), kKey, "m1", {}, [&](LLMResult<CorrectionResult>) { ++deliveries; });
    // Without this wait the call might be cancelled before there is a transfer to abort.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }));
    call.cancel();
    // Twice the delay of the answer, so a result that slipped past the cancel would be counted by
    // now.
    QTest::qWait(600);
    EXPECT_EQ(deliveries, 0);
    // A silent handler isn't enough: the connection has to be closed as well.
    EXPECT_TRUE(server.waitForClientAborts(1));
}
