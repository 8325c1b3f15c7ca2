/*
 * Checks what CustomService does for an endpoint named in the settings: tidying the typed address,
 * refusing bad settings before a request, and replacing a failed stream with a whole call. A
 * stream that fails before its first piece is repeated as a non-streamed request to the same
 * address, and that answer is delivered as one piece. The repeat is left out when pieces have
 * arrived, when the stream ended normally or when too little of the request time remains. Tests
 * script this with queued responses or a handler, and a manual clock stands in for elapsed time.
 */
#include "ProviderTestSupport.h"

#include "LoopbackHttpServer.h"
#include "core/Localization.h"
#include "providers/CustomService.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <atomic>

using namespace std::chrono_literals;
using namespace vontel::providers;
using namespace vontel::providers::test;
using vontel::L;
using vontel::test::LoopbackHttpServer;
using vontel::test::RecordedRequest;
using vontel::test::ScriptedResponse;

namespace {

const QString kKey = QStringLiteral("sk-custom-7d1e55aa90");

// Just the fields on the way to the text. The answers built from it are accepted without id, role
// or finish_reason.
QByteArray completion(const QString& content) {
    return QJsonDocument(QJsonObject{{"choices", QJsonArray{QJsonObject{{"message", QJsonObject{{"content", content}}}}}}})
        .toJson(QJsonDocument::Compact);
}

// One server-sent event: the blank line at the end closes it, and without that the next delta
// would run into it.
QByteArray deltaLine(const QString& text) {
    return "data: " +
           QJsonDocument(QJsonObject{{"choices", QJsonArray{QJsonObject{{"delta", QJsonObject{{"content", text}}}}}}})
               .toJson(QJsonDocument::Compact) +
           "\n\n";
}

// A clock the test moves by hand, also from the server's thread.
struct ManualClock {
    // Atomic because a server handler advances it on one thread while the service reads it on
    // another.
    std::atomic<std::chrono::seconds::rep> seconds = 1000;
    std::chrono::steady_clock::time_point now() const {
        return std::chrono::steady_clock::time_point(std::chrono::seconds(seconds.load()));
    }
    void advance(std::chrono::seconds by) { seconds += by.count(); }
};

class CustomServiceTest : public ::testing::Test {
protected:
    // Takes the server as a parameter so that one service can be sent to different addresses. The
    // path "/v1" makes requests arrive at "/v1/chat/completions".
    CallSettings settingsFor(const LoopbackHttpServer& s) const {
        return {.customBaseURL = s.baseUrl().toString() + "/v1", .mimoCluster = MiMoCluster::cn};
    }

    StreamOutcome stream(const CallSettings& settings, const QString& key = kKey, const QString& model = "local-model") {
        return readStream([&](StreamHandlers h) { return custom.streamTranslation("Hallo", "Translate.", key, model, settings, h); });
    }

    LogCapture log;
    LoopbackHttpServer server;
    // Shared, since the service and the handlers keep their own pointers to it. It has to be
    // declared before custom, whose initialiser copies the pointer.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    CustomService custom{{.clock = [c = clock] { return c->now(); }}};
};

} // namespace

TEST(CustomServiceNormalize, StoredFormOfATypedBaseAddress) {
    // The pairs fit these steps: blanks and outer slashes go first, then one "/chat/completions"
    // at the end, then slashes left before it. So "/v1//chat/completions" becomes "/v1", and a
    // doubled suffix loses just one. For a lone "/chat/completions" the leading slash is already
    // gone, so the suffix no longer matches and "chat/completions" remains.
    const std::vector<std::pair<QString, QString>> cases = {
        {"  https://api.example.com/v1/  ", "https://api.example.com/v1"},
        {"https://api.example.com/v1/chat/completions", "https://api.example.com/v1"},
        {"https://api.example.com/v1/chat/completions/", "https://api.example.com/v1"},
        {"\thttps://api.example.com/v1//chat/completions\n", "https://api.example.com/v1"},
        {"https://api.example.com/v1/chat/completions/chat/completions", "https://api.example.com/v1/chat/completions"},
        {"   ", ""},
        {"/chat/completions", "chat/completions"},
        {"http://localhost:11434/v1", "http://localhost:11434/v1"},
    };
    for (const auto& [typed, stored] : cases) {
        SCOPED_TRACE(typed.toStdString());
        EXPECT_EQ(CustomService::normalize(typed), stored);
    }
}

TEST_F(CustomServiceTest, SettingsAreCheckedInOrderBeforeAnyRequest) {
    struct Case {
        const char* name;
        QString key;
        QString base;
        QString model;
        LLMError error;
        // Kept apart from the error for validate, because the two word a malformed address
        // differently: validate in fixed English, the stream through L().
        LLMError streamError;
    };
    const std::vector<Case> cases = {
        {"no key first", "", "", "", LLMError::noAPIKey(), LLMError::noAPIKey()},
        {"then no base address", kKey, "", "", LLMError::apiError(L("error.baseURLEmpty")), LLMError::apiError(L("error.baseURLEmpty"))},
        {"then no model", kKey, "http://127.0.0.1:1/v1", "", LLMError::apiError(L("error.modelEmpty")),
         LLMError::apiError(L("error.modelEmpty"))},
        {"an address with a space", kKey, "http://exa mple.com", "m", LLMError::apiError("Invalid base URL: http://exa mple.com"),
         LLMError::apiError(L("error.invalidBaseURL", "http://exa mple.com"))},
        {"an address that is no web address", kKey, "localhost:8080/v1", "m", LLMError::apiError("Invalid base URL: localhost:8080/v1"),
         LLMError::apiError(L("error.invalidBaseURL", "localhost:8080/v1"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CallSettings settings{.customBaseURL = c.base, .mimoCluster = MiMoCluster::cn};
        const LLMResult<QString> result =
            await<QString>([&](ResultHandler<QString> done) { return custom.validate(c.key, c.model, settings, done); });
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.error);
        EXPECT_EQ(stream(settings, c.key, c.model).error, c.streamError);
    }
    EXPECT_EQ(server.requests().size(), 0);
}

TEST_F(CustomServiceTest, StreamFailingAtOnceFallsBackToOneWholeCall) {
    // The first response fails the stream, the second serves the whole call that follows it.
    server.enqueue(ScriptedResponse::make(503, R"({"error":{"message":"streaming unsupported"}})"));
    server.enqueue(ScriptedResponse::make(200, completion(QStringLiteral("你好"))));
    const StreamOutcome out = stream(settingsFor(server));
    EXPECT_EQ(out.pieces, QStringList{QStringLiteral("你好")});
    EXPECT_FALSE(out.error);

    const QList<RecordedRequest> r = server.requests();
    ASSERT_EQ(r.size(), 2);
    QJsonObject streamed = jsonOf(r[0].body);
    const QJsonObject whole = jsonOf(r[1].body);
    EXPECT_EQ(streamed.value("stream"), true);
    EXPECT_EQ(whole.value("stream"), false);
    // With this flag set alike, the comparison shows that the two bodies differ in nothing else.
    streamed.insert("stream", false);
    EXPECT_EQ(whole, streamed);
    EXPECT_EQ(r[1].target, "/v1/chat/completions");
    EXPECT_EQ(r[1].header("authorization"), "Bearer " + kKey.toUtf8());
}

TEST_F(CustomServiceTest, FallbackAnswerMayBeEmptyAndItsFailureReplacesTheStreamError) {
    server.enqueue(ScriptedResponse::make(500, ""));
    server.enqueue(ScriptedResponse::make(200, completion("")));
    const StreamOutcome empty = stream(settingsFor(server));
    // One empty piece, not an empty list: the fallback passes its text on even when it is empty.
    EXPECT_EQ(empty.pieces, QStringList{""});
    EXPECT_FALSE(empty.error);

    server.enqueue(ScriptedResponse::make(500, ""));
    server.enqueue(ScriptedResponse::make(401, R"({"error":{"message":"bad key"}})"));
    const StreamOutcome failed = stream(settingsFor(server));
    EXPECT_TRUE(failed.pieces.isEmpty());
    // The error of the second call, not the "HTTP 500" of the stream.
    EXPECT_EQ(failed.error, LLMError::apiError("bad key"));
}

TEST_F(CustomServiceTest, NoFallbackOncePiecesArrived) {
    // The connection breaks off after three complete events. A fallback now would deliver the full
    // text behind the pieces the caller already has.
    server.enqueue(ScriptedResponse::truncated(200, deltaLine("a") + deltaLine("b") + deltaLine("c"), 5000));
    const StreamOutcome out = stream(settingsFor(server));
    EXPECT_EQ(out.pieces, QStringList({"a", "b", "c"}));
    EXPECT_EQ(out.error, LLMError::networkError(QNetworkReply::RemoteHostClosedError));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(CustomServiceTest, NoFallbackWhenTheStreamEndsNormallyWithoutPieces) {
    // A line that starts with a colon is a comment in an event stream and yields no piece. Since
    // [DONE] ends the stream without an error, there is nothing to fall back from.
    server.enqueue(ScriptedResponse::eventStream(": nothing to say\n\ndata: [DONE]\n\n"));
    const StreamOutcome out = stream(settingsFor(server));
    EXPECT_TRUE(out.pieces.isEmpty());
    EXPECT_FALSE(out.error);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(CustomServiceTest, NoFallbackWhenTooLittleOfTheRequestTimeIsLeft) {
    // The stream fails 236 s after the call: 4 s are left, under the 5 s a fallback needs.
    server.setHandler([c = clock](const RecordedRequest&) {
        c->advance(236s);
        return ScriptedResponse::make(502, "");
    });
    const StreamOutcome out = stream(settingsFor(server));
    EXPECT_EQ(out.error, LLMError::apiError("HTTP 502"));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(CustomServiceTest, FallbackWithJustEnoughTimeLeft) {
    int served = 0;
    server.setHandler([c = clock, &served](const RecordedRequest&) {
        // The first request, the stream, is the one that moves the clock. 234 s of 240 leave 6 s,
        // just over the 5 s needed.
        if (served++ > 0)
            return ScriptedResponse::make(200, completion("late but whole"));
        c->advance(234s);
        return ScriptedResponse::make(502, "");
    });
    const StreamOutcome out = stream(settingsFor(server));
    EXPECT_EQ(out.pieces, QStringList{"late but whole"});
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(CustomServiceTest, FallbackGoesToTheAddressTheStreamStartedWith) {
    LoopbackHttpServer other;
    ScriptedResponse slowFailure = ScriptedResponse::make(500, "");
    // Keeps the stream pending while the call to the other address is started.
    slowFailure.initialDelay = 200ms;
    server.enqueue(slowFailure);
    server.enqueue(ScriptedResponse::make(200, completion("from the first endpoint")));
    other.enqueue(ScriptedResponse::make(200, completion("OK")));

    // Both handlers hold a share in the outcome, so it lives as long as either of them.
    auto out = std::make_shared<StreamOutcome>();
    const LLMCall call = custom.streamTranslation("Hallo", "Translate.", kKey, "m", settingsFor(server),
                             {[out](const QString& p) { out->pieces.append(p); },
                              [out](const std::optional<LLMError>& e) {
                                  ++out->ends;
                                  out->error = e;
                              }});
    // Another caller uses the shared client with another address meanwhile.
    EXPECT_TRUE(await<QString>([&](ResultHandler<QString> done) { return custom.validate(kKey, "m", settingsFor(other), done); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return out->ends == 1; }, 10000));
    EXPECT_EQ(out->pieces, QStringList{"from the first endpoint"});
    // Stream and fallback both went to the first server, and the other saw just the validation.
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(other.requests().size(), 1);
}

TEST_F(CustomServiceTest, CancelDuringTheFallbackDeliversNothing) {
    server.enqueue(ScriptedResponse::make(500, ""));
    ScriptedResponse slow = ScriptedResponse::make(200, completion("too late"));
    slow.initialDelay = 400ms;
    server.enqueue(slow);
    int deliveries = 0;
    // The handle returned for the stream has to cover the fallback too, since the caller gets no
    // second one.
    LLMCall call = custom.streamTranslation("Hallo", "Translate.", kKey, "m", settingsFor(server),
                                            {[&](const QString&) { ++deliveries; },
                                             [&](const std::optional<LLMError>&) { ++deliveries; }});
    // The second request is the fallback, so the cancel below strikes it in flight.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 2; }, 5000));
    call.cancel();
    // Longer than the 400 ms of the slow answer, so a late delivery would show up in the count.
    QTest::qWait(700);
    EXPECT_EQ(deliveries, 0);
    // The failed stream had already ended, so the one abort belongs to the fallback.
    EXPECT_TRUE(server.waitForClientAborts(1));
}
