/*
 * Checks GeminiService end to end against a loopback server: the requests it sends, how it decodes
 * answers, which errors it reports and what it logs. A test queues scripted replies, calls a
 * fixture helper that waits for the asynchronous result, then looks at that result, the recorded
 * requests or the captured log. Replies are used in the order they were queued, so the calls must
 * follow the same order. Whole calls and the stream share the key header and status handling but
 * read the answer's parts differently.
 */
#include "ProviderTestSupport.h"

#include "LoopbackHttpServer.h"
#include "core/Localization.h"
#include "providers/GeminiService.h"
#include "providers/GrammarPrompt.h"
#include "providers/TranslationPrompt.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using namespace std::chrono_literals;
using namespace vontel::providers;
using namespace vontel::providers::test;
using vontel::CorrectionResult;
using vontel::L;
using vontel::test::LoopbackHttpServer;
using vontel::test::RecordedRequest;
using vontel::test::ScriptedResponse;

namespace {

const QString kKey = QStringLiteral("AIzaTest-1234567890abcdef");
const QString kModel = QStringLiteral("gemini-3-flash-preview");

// Wraps the parts in the envelope of a finished answer, candidates[0].content.parts. Tests pass
// odd parts here to break just one level of it.
QByteArray reply(const QJsonArray& parts) {
    return QJsonDocument(QJsonObject{{"candidates", QJsonArray{QJsonObject{{"content", QJsonObject{{"parts", parts}, {"role", "model"}}},
                                                                           {"finishReason", "STOP"}}}}})
        .toJson(QJsonDocument::Compact);
}

// The text is stored as a JSON string. When it is itself JSON, as kGrammarAnswer is, the answer is
// encoded twice and the service has to decode it in two steps.
QByteArray textReply(const QString& text) { return reply(QJsonArray{QJsonObject{{"text", text}}}); }

// Kept on one line because the log test compares it with a single log line.
const QString kGrammarAnswer = QStringLiteral(R"({"corrected_text":"Hi there.","has_corrections":false,"corrections":[]})");

GrammarCheckRequest grammarRequest() {
    GrammarCheckRequest request;
    request.originalText = QStringLiteral("Hi there.");
    return request;
}

// The shape shared by systemInstruction and the entries of contents in the expected requests. It
// has no role member, and the exact comparison would fail if the service sent one.
QJsonObject textParts(const QString& text) { return QJsonObject{{"parts", QJsonArray{QJsonObject{{"text", text}}}}}; }

// GoogleTest builds a new fixture for each test, so the reply queue and the recorded requests do
// not carry over. The helpers fix the key, text and settings, and leave open the model, and for
// validation the key.
class GeminiServiceTest : public ::testing::Test {
protected:
    // The service adds a slash, the encoded model name and the method to this address, so it must
    // not end in a slash.
    QString base() const { return server.baseUrl().toString() + "/v1beta/models"; }

    LLMResult<QString> validate(const QString& key = kKey, const QString& model = kModel) {
        return await<QString>([&](ResultHandler<QString> done) { return gemini.validate(key, model, {}, done); });
    }
    LLMResult<CorrectionResult> checkGrammar(const QString& model = kModel) {
        return await<CorrectionResult>(
            [&](ResultHandler<CorrectionResult> done) { return gemini.checkGrammar(grammarRequest(), kKey, model, {}, done); });
    }
    LLMResult<TranslationResult> translate(const QString& model = kModel) {
        return await<TranslationResult>([&](ResultHandler<TranslationResult> done) {
            return gemini.translate(TranslationRequest{{"Best,"}}, kKey, model, {}, done);
        });
    }
    // Collects the pieces and the final error of one streamed translation. Unlike translate, it
    // sends its own instruction and plain text, not a list of fragments.
    StreamOutcome stream(const QString& model = kModel) {
        return readStream([&](StreamHandlers h) { return gemini.streamTranslation("Bonjour", "Translate.", kKey, model, {}, h); });
    }

    LogCapture log;
    LoopbackHttpServer server;
    // Members are built in the order they are declared, and base() asks the server for its
    // address. The server must therefore stay above the service; it is also destroyed after it.
    GeminiService gemini{base()};
};

} // namespace

TEST_F(GeminiServiceTest, RequestsByOperation) {
    // The four replies match the four calls below one to one. Swapping two of them would hand a
    // call an answer it cannot decode.
    server.enqueue(ScriptedResponse::make(200, textReply("OK")));
    server.enqueue(ScriptedResponse::make(200, textReply(kGrammarAnswer)));
    server.enqueue(ScriptedResponse::make(200, textReply(R"({"translations":["祝好，"]})")));
    // An event stream without any event ends normally; it is not an error.
    server.enqueue(ScriptedResponse::eventStream(""));
    ASSERT_TRUE(validate());
    ASSERT_TRUE(checkGrammar());
    ASSERT_TRUE(translate());
    EXPECT_FALSE(stream().error);

    // The calls ran one after another, so index 0 to 3 means validate, grammar, translate, stream.
    const QList<RecordedRequest> r = server.requests();
    ASSERT_EQ(r.size(), 4);
    for (const RecordedRequest& request : r) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.header("content-type"), "application/json");
        // The key travels in this header alone. The checks below keep it out of the URL and rule
        // out an authorization header.
        EXPECT_EQ(request.header("x-goog-api-key"), kKey.toUtf8());
        EXPECT_FALSE(request.headers.contains("authorization"));
        EXPECT_FALSE(request.target.contains(kKey.toUtf8()));
    }
    const QByteArray path = "/v1beta/models/gemini-3-flash-preview";
    EXPECT_EQ(r[0].target, path + ":generateContent");
    EXPECT_EQ(r[1].target, path + ":generateContent");
    EXPECT_EQ(r[2].target, path + ":generateContent");
    // The alt=sse query asks for server-sent events, the format in which the stream tests script
    // their replies.
    EXPECT_EQ(r[3].target, path + ":streamGenerateContent?alt=sse");

    // QJsonObject equality ignores the order of members but not extra ones, so the comparisons
    // below also fail if a request gains a field.
    const QJsonObject low{{"thinkingLevel", "low"}};
    // Validation leaves out thinkingConfig even though this model has one, and caps the output at
    // 10 tokens.
    EXPECT_EQ(jsonOf(r[0].body), (QJsonObject{{"contents", QJsonArray{textParts("Reply with exactly: OK")}},
                                              {"generationConfig", QJsonObject{{"temperature", 0}, {"maxOutputTokens", 10}}}}));
    EXPECT_EQ(jsonOf(r[1].body),
              (QJsonObject{{"systemInstruction", textParts(GrammarPrompt::system(grammarRequest()))},
                           {"contents", QJsonArray{textParts(GrammarPrompt::userPrompt(grammarRequest()))}},
                           {"generationConfig", QJsonObject{{"temperature", 0.2},
                                                            {"responseMimeType", "application/json"},
                                                            {"responseSchema", GrammarPrompt::responseSchema()},
                                                            {"thinkingConfig", low}}}}));
    EXPECT_EQ(jsonOf(r[2].body),
              (QJsonObject{{"systemInstruction", textParts(TranslationPrompt::systemPrompt())},
                           {"contents", QJsonArray{textParts(TranslationPrompt::userPrompt({"Best,"}))}},
                           {"generationConfig", QJsonObject{{"temperature", 0.2},
                                                            {"responseMimeType", "application/json"},
                                                            {"responseSchema", TranslationPrompt::responseSchema()},
                                                            {"thinkingConfig", low}}}}));
    // The stream returns free text, so its configuration holds the temperature alone, with no
    // schema, MIME type or thinking setting.
    EXPECT_EQ(jsonOf(r[3].body), (QJsonObject{{"systemInstruction", textParts("Translate.")},
                                              {"contents", QJsonArray{textParts("Bonjour")}},
                                              {"generationConfig", QJsonObject{{"temperature", 0.2}}}}));
}

TEST_F(GeminiServiceTest, ThinkingConfigurationByModelFamily) {
    // The family is recognised whatever the case of the letters: Gemini-2.5-Flash still gets its
    // budget. A name containing image gets no setting even within a family that has one, so that
    // check has to win over the family match.
    const std::vector<std::pair<QString, std::optional<QJsonObject>>> cases = {
        {"gemini-3-flash-preview", QJsonObject{{"thinkingLevel", "low"}}},
        {"gemini-3-pro-preview", QJsonObject{{"thinkingLevel", "low"}}},
        {"Gemini-2.5-Flash", QJsonObject{{"thinkingBudget", 1024}}},
        {"gemini-2.5-flash-image-preview", std::nullopt},
        {"gemini-3-pro-IMAGE-preview", std::nullopt},
        {"gemini-1.5-pro", std::nullopt},
    };
    for (const auto& [model, thinking] : cases) {
        SCOPED_TRACE(model.toStdString());
        EXPECT_EQ(GeminiService::lowThinkingConfig(model), thinking);
        const QJsonObject config = GeminiService::structuredGenerationConfig(QJsonObject{{"type", "object"}}, model);
        // For a model without a setting the member must be missing altogether, not null or empty.
        // For gemini-1.5-pro, thinking is nullopt and contains() has to be false.
        EXPECT_EQ(config.contains("thinkingConfig"), thinking.has_value());
    }
}

TEST_F(GeminiServiceTest, ModelNameIsOnePercentEncodedPathSegment) {
    server.enqueue(ScriptedResponse::make(200, textReply("OK")));
    // Each of these characters would change the URL if sent raw: the slash would start a new
    // segment, the question mark a query, and the hash a fragment, which HTTP does not send.
    // Encoded, they become %2F, %3F and %23, the space %20 and the equals sign %3D, while the
    // colon before the method stays literal.
    ASSERT_TRUE(validate(kKey, "tuned/model x?alt=json#1"));
    EXPECT_EQ(server.requests().at(0).target, "/v1beta/models/tuned%2Fmodel%20x%3Falt%3Djson%231:generateContent");
}

TEST_F(GeminiServiceTest, AnswersAreLoggedThenDecoded) {
    server.enqueue(ScriptedResponse::make(200, textReply(kGrammarAnswer)));
    server.enqueue(ScriptedResponse::make(200, textReply(R"({"translations":["祝好，"]})")));
    const LLMResult<CorrectionResult> grammar = checkGrammar();
    ASSERT_TRUE(grammar);
    EXPECT_FALSE(grammar.value().hasCorrections);
    const LLMResult<TranslationResult> fragments = translate();
    ASSERT_TRUE(fragments);
    EXPECT_EQ(fragments.value().translations, QStringList{QStringLiteral("祝好，")});
    // What is logged is the model's own JSON, taken out of the envelope. The translation line ends
    // in an ellipsis even when the answer is as short as this one.
    EXPECT_EQ(log.lines(), QStringList({"Gemini raw JSON: " + kGrammarAnswer,
                                        QStringLiteral(R"(Gemini translate JSON: {"translations":["祝好，"]}…)")}));
}

TEST_F(GeminiServiceTest, StreamedPiecesFromEveryPart) {
    // The first event has two parts, and they arrive joined as one piece, Hello. The second piece
    // keeps its leading space, since trimming it would run the words together.
    server.enqueue(ScriptedResponse::eventStream(
        R"(data: {"candidates":[{"content":{"parts":[{"text":"Hel"},{"text":"lo"}]}}]})" "\r\n\r\n"
        R"(data: {"candidates":[{"content":{"parts":[{"text":" 世界"}]},"finishReason":"STOP"}]})" "\r\n\r\n"));
    const StreamOutcome out = stream();
    EXPECT_EQ(out.pieces, QStringList({"Hello", QStringLiteral(" 世界")}));
    EXPECT_FALSE(out.error);
}

// Validation judges by the status and does not parse the body, so an answer in another shape still
// counts as a working connection and leaves no log line.
TEST_F(GeminiServiceTest, ValidationSucceedsOnAnyStatus200Reply) {
    server.enqueue(ScriptedResponse::make(200, "this is not even JSON", {{"Content-Type", "text/plain"}}));
    const LLMResult<QString> result = validate();
    ASSERT_TRUE(result);
    EXPECT_EQ(result.value(), L("provider.connected", kModel));
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(GeminiServiceTest, StatusErrorsAreNotLogged) {
    struct Case {
        const char* name;
        ScriptedResponse response;
        LLMError error;
    };
    // A message found in a JSON error body is used without the status in front. Status 201 fails
    // although its body holds an answer: only 200 is taken as success.
    const std::vector<Case> cases = {
        {"400 with a JSON message",
         ScriptedResponse::make(400, R"({"error":{"code":400,"message":"API key not valid. Please pass a valid API key.","status":"INVALID_ARGUMENT"}})"),
         LLMError::apiError("API key not valid. Please pass a valid API key.")},
        {"503 with a page", ScriptedResponse::make(503, "<html>down</html>", {{"Content-Type", "text/html"}}),
         LLMError::apiError("HTTP 503")},
        {"201 with an answer", ScriptedResponse::make(201, textReply("OK")), LLMError::apiError("HTTP 201")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.enqueue(c.response);
        const LLMResult<CorrectionResult> result = checkGrammar();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.error);
    }
    server.enqueue(ScriptedResponse::make(429, R"({"error":{"message":"Resource exhausted"}})"));
    EXPECT_EQ(stream().error, LLMError::apiError("Resource exhausted"));
    // One check for the whole test: neither the grammar calls nor the stream may have logged
    // anything.
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(GeminiServiceTest, EnvelopeMissesAreLoggedAndInvalid) {
    // Whole calls read the text of the first part only, so text in the second part does not help.
    // That differs from the stream, which joins the parts of an event.
    const std::vector<std::pair<const char*, QByteArray>> bodies = {
        {"first part without text", reply(QJsonArray{QJsonObject{{"thought", true}}})},
        {"text only in the second part", reply(QJsonArray{QJsonObject{{"inlineData", "x"}}, QJsonObject{{"text", "{}"}}})},
        {"empty candidates", R"({"candidates":[]})"},
        {"empty parts", reply(QJsonArray{})},
        {"prompt blocked", R"({"promptFeedback":{"blockReason":"SAFETY"}})"},
    };
    for (const auto& [name, body] : bodies) {
        SCOPED_TRACE(name);
        // The log grows over the whole loop. Remembering its length lets the check below look at
        // the lines of this case alone.
        const qsizetype logged = log.lines().size();
        // Queued twice, once for the grammar call and once for the translation.
        server.enqueue(ScriptedResponse::make(200, body));
        server.enqueue(ScriptedResponse::make(200, body));
        const LLMResult<CorrectionResult> grammar = checkGrammar();
        ASSERT_FALSE(grammar);
        EXPECT_EQ(grammar.error(), LLMError::invalidResponse());
        const LLMResult<TranslationResult> fragments = translate();
        ASSERT_FALSE(fragments);
        EXPECT_EQ(fragments.error(), LLMError::invalidResponse());
        const QString raw = "Raw response: " + QString::fromUtf8(body);
        // Each failure writes two lines, the error and then the raw body, and the wording tells
        // the two operations apart.
        EXPECT_EQ(log.lines().mid(logged), QStringList({"ERROR: Failed to parse Gemini response envelope", raw,
                                                        "ERROR: Failed to parse Gemini translate response envelope", raw}));
    }
}

TEST_F(GeminiServiceTest, KeyChecks) {
    // No reply is queued for the two calls with an empty key. They must fail before anything is
    // sent, which the request count of 0 confirms.
    const LLMResult<QString> empty = validate("");
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error(), LLMError::noAPIKey());
    const StreamOutcome emptyStream =
        readStream([&](StreamHandlers h) { return gemini.streamTranslation("t", "s", "", kModel, {}, h); });
    EXPECT_EQ(emptyStream.error, LLMError::noAPIKey());
    EXPECT_EQ(server.requests().size(), 0);

    server.enqueue(ScriptedResponse::make(200, textReply("OK")));
    // A single blank is not an empty key. It is neither trimmed nor refused here, and the request
    // goes out, raising the count to 1.
    EXPECT_TRUE(validate(" "));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(GeminiServiceTest, IdleTimeOutsAreTheTimedOutError) {
    GeminiService quick(base(), {.validateTimeout = 200ms, .requestTimeout = 400ms});
    ScriptedResponse silent = ScriptedResponse::make(200, textReply("late"));
    // Far beyond both limits of the quick service, so each call has to end by its own time-out
    // rather than by the late answer.
    silent.initialDelay = 5s;
    server.enqueue(silent);
    server.enqueue(silent);
    const LLMResult<QString> validation =
        await<QString>([&](ResultHandler<QString> done) { return quick.validate(kKey, kModel, {}, done); });
    ASSERT_FALSE(validation);
    EXPECT_TRUE(validation.error().isTimedOut());
    const StreamOutcome out =
        readStream([&](StreamHandlers h) { return quick.streamTranslation("t", "s", kKey, kModel, {}, h); });
    EXPECT_EQ(out.error, LLMError::timedOut());
}

TEST_F(GeminiServiceTest, OnlyValidationHasTheShortTimeOut) {
    GeminiService quick(base(), {.validateTimeout = 200ms, .requestTimeout = 10s});
    ScriptedResponse late = ScriptedResponse::make(200, textReply(kGrammarAnswer));
    // 800 ms lies between the two limits: validation gives up after 200 ms, while the grammar
    // check, allowed 10 s, waits and succeeds with the same reply.
    late.initialDelay = 800ms;
    server.enqueue(late);
    const LLMResult<QString> validation =
        await<QString>([&](ResultHandler<QString> done) { return quick.validate(kKey, kModel, {}, done); });
    ASSERT_FALSE(validation);
    EXPECT_TRUE(validation.error().isTimedOut());
    // The validation that timed out had its own reply, so the grammar call needs another.
    server.enqueue(late);
    EXPECT_TRUE(await<CorrectionResult>(
        [&](ResultHandler<CorrectionResult> done) { return quick.checkGrammar(grammarRequest(), kKey, kModel, {}, done); }));
}
