/*
 * Runs the Gemini, MiMo, DeepSeek and Custom clients against a scripted loopback server and checks
 * what they give away: the key in error texts or log lines, header bytes smuggled in through a key
 * or base address, and requests redirected to another origin. The helper failures() makes the same
 * four calls on a client (validate, grammar check, translate, streamed translation) and gathers
 * their errors in that order. Tests rely on this: four entries mean that each call failed, and
 * index 3 is the stream's. What the server recorded then shows whether a request went out at all.
 */
#include "ProviderTestSupport.h"

#include "LoopbackHttpServer.h"
#include "core/Localization.h"
#include "providers/CustomService.h"
#include "providers/DeepSeekService.h"
#include "providers/GeminiService.h"
#include "providers/MiMoService.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace vontel::providers;
using namespace vontel::providers::test;
using vontel::L;
using vontel::test::LoopbackHttpServer;
using vontel::test::RecordedRequest;
using vontel::test::ScriptedResponse;

namespace {

// Looked for as a substring of messages and log lines, so it has to be a value that ordinary text
// would not contain by chance.
const QString kKey = QStringLiteral("sk-secret-5e3b7c1d9a0f2468");

// The four clients against one loopback server.
class ProviderSafetyTest : public ::testing::Test {
protected:
    struct Client {
        const char* name;
        LLMProvider* provider;
        CallSettings settings;
    };

    // The entries point at the fixture's own members and must not outlive it. Custom gets its
    // address through the call settings, while the other three got theirs in the constructor and
    // run with default settings.
    std::vector<Client> clients() {
        return {
            {"Gemini", &gemini, {}},
            {"MiMo", &mimo, {}},
            {"DeepSeek", &deepSeek, {}},
            {"Custom", &custom, {.customBaseURL = server.baseUrl().toString() + "/v1", .mimoCluster = MiMoCluster::cn}},
        };
    }

    // Every error a client reports for one failing server behaviour, whole and streamed.
    std::vector<LLMError> failures(const Client& c, const QString& key = kKey) {
        std::vector<LLMError> errors;
        // Generic because the calls return different result types. A success adds nothing, so a
        // call that wrongly succeeds shows up as a list shorter than four.
        const auto keep = [&](const auto& result) {
            if (!result)
                errors.push_back(result.error());
        };
        keep(await<QString>([&](ResultHandler<QString> done) { return c.provider->validate(key, "m", c.settings, done); }));
        GrammarCheckRequest request;
        request.originalText = "x";
        keep(await<vontel::CorrectionResult>([&](ResultHandler<vontel::CorrectionResult> done) {
            return c.provider->checkGrammar(request, key, "m", c.settings, done);
        }));
        keep(await<TranslationResult>([&](ResultHandler<TranslationResult> done) {
            return c.provider->translate(TranslationRequest{{"x"}}, key, "m", c.settings, done);
        }));
        // A stream reports failure through its end handler instead of a returned result, hence the
        // separate check of an optional error.
        const StreamOutcome streamed =
            readStream([&](StreamHandlers h) { return c.provider->streamTranslation("x", "s", key, "m", c.settings, h); });
        if (streamed.error)
            errors.push_back(*streamed.error);
        return errors;
    }

    // Declared first so that the log already points at the test file when the server and clients
    // are built, and so that this object is destroyed after them.
    LogCapture log;
    // Has to precede the clients: their initialisers read its address, and members are built in
    // order of declaration.
    LoopbackHttpServer server;
    // The time-outs of 200 ms here and below keep the silent-server case short: four clients with
    // four calls each wait about 3 s in all.
    GeminiService gemini{server.baseUrl().toString() + "/v1beta/models", {.validateTimeout = 200ms, .requestTimeout = 200ms}};
    // All three addresses lead to the same server, so a request lands here whichever one the
    // client picks.
    MiMoService mimo{{server.baseUrl().toString(), server.baseUrl().toString(), server.baseUrl().toString()},
                     {.validateTimeout = 200ms, .requestTimeout = 200ms}};
    DeepSeekService deepSeek{server.baseUrl().toString(), {.validateTimeout = 200ms, .requestTimeout = 200ms}};
    CustomService custom{{.validateTimeout = 200ms, .requestTimeout = 200ms}};
};

// The key the request carried, whichever header it travelled in.
QByteArray keyOf(const RecordedRequest& request) {
    const QByteArray google = request.header("x-goog-api-key");
    // Skips the seven characters of "Bearer " to leave the bare key, which makes both header
    // styles comparable.
    return google.isEmpty() ? request.header("authorization").mid(7) : google;
}

} // namespace

TEST_F(ProviderSafetyTest, NoErrorMessageOrLogLineHoldsTheKeyEvenWhenTheServerEchoesIt) {
    using Echo = std::function<ScriptedResponse(const QByteArray& key)>;
    // Each entry builds its response from the key that really arrived in the request, so the echo
    // matches what the client sent.
    const std::vector<std::pair<const char*, Echo>> behaviours = {
        {"JSON error quoting the key",
         [](const QByteArray& k) {
             return ScriptedResponse::make(401, R"({"error":{"message":"Incorrect API key provided: )" + k + R"("}})");
         }},
        {"page quoting the key",
         [](const QByteArray& k) {
             return ScriptedResponse::make(502, "<html>bad key " + k + "</html>", {{"Content-Type", "text/html"}});
         }},
        {"unexpected envelope quoting the key",
         [](const QByteArray& k) { return ScriptedResponse::make(200, R"({"echo":")" + k + R"("})"); }},
        {"stream error object quoting the key",
         [](const QByteArray& k) {
             return ScriptedResponse::eventStream(R"(data: {"error":{"message":"key )" + k + R"( revoked"}})" "\n\n");
         }},
        {"silence until the time-out",
         [](const QByteArray&) {
             ScriptedResponse r = ScriptedResponse::make(200, "{}");
             // Far beyond the clients' 200 ms, so the time-out decides the outcome and not this
             // answer.
             r.initialDelay = 3s;
             return r;
         }},
    };
    for (const auto& [name, echo] : behaviours) {
        // The init-capture copies the function into the handler, which therefore does not depend
        // on the loop's binding.
        server.setHandler([echo = echo](const RecordedRequest& request) { return echo(keyOf(request)); });
        for (const Client& c : clients()) {
            SCOPED_TRACE(std::string(name) + ", " + c.name);
            for (const LLMError& error : failures(c)) {
                // The raw message and the localized description are checked separately, since
                // either could carry the key to the user.
                EXPECT_FALSE(error.message().contains(kKey)) << error.message().toStdString();
                EXPECT_FALSE(error.localizedDescription().contains(kKey));
            }
        }
    }
    // The server did see the key, so the check above had something to find.
    ASSERT_FALSE(server.requests().isEmpty());
    // The first recorded request belongs to the first client in clients(), sent during the first
    // behaviour.
    EXPECT_EQ(keyOf(server.requests().first()), kKey.toUtf8());
    const QStringList lines = log.lines();
    // Without this, an empty log would let the loop below pass while checking nothing.
    EXPECT_FALSE(lines.isEmpty());
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(kKey)) << line.toStdString();
        // The server's address is held to the same rule as the key and must stay out of the log.
        EXPECT_FALSE(line.contains(server.baseUrl().toString())) << line.toStdString();
    }
}

TEST_F(ProviderSafetyTest, NetworkFailuresAreDescribedByTheirKindOnly) {
    // Filled from a server that is gone by the end of the block: the port is a real one, but
    // nothing listens on it any more, so connecting is refused at once.
    quint16 closedPort;
    {
        LoopbackHttpServer gone;
        closedPort = gone.port();
    }
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(closedPort);
    DeepSeekService unreachable(origin);
    const LLMResult<QString> result =
        await<QString>([&](ResultHandler<QString> done) { return unreachable.validate(kKey, "m", {}, done); });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), LLMError::networkError(QNetworkReply::ConnectionRefusedError));
    EXPECT_FALSE(result.error().localizedDescription().contains(origin));
    // The port is looked for on its own as well, in case the text quotes the address in another
    // form than the origin string.
    EXPECT_FALSE(result.error().localizedDescription().contains(QString::number(closedPort)));
}

// A CR LF inside a header value would end that header and start a new one, as the first key tries
// with X-Injected. The other keys cover a bare trailing LF, a tab, DEL and the line separator
// U+2028, which is refused alike although it lies outside the ASCII control range.
TEST_F(ProviderSafetyTest, KeyWithAControlCharacterNeverReachesAHeader) {
    const LLMError refused = LLMError::apiError(L("error.invalidAPIKey"));
    for (const QString& key : {QStringLiteral("sk-abc\r\nX-Injected: 1"), QStringLiteral("sk-abc\n"), QStringLiteral("sk-\tabc"),
                               QStringLiteral("sk-abc\x7f"), QStringLiteral("sk-abc\u2028")}) {
        for (const Client& c : clients()) {
            SCOPED_TRACE(std::string(c.name) + ", " + key.toStdString());
            const std::vector<LLMError> errors = failures(c, key);
            // Stops here if any call succeeded, since the loop below would then compare too few
            // errors and miss it.
            ASSERT_EQ(errors.size(), 4u);
            for (const LLMError& error : errors)
                EXPECT_EQ(error, refused);
        }
    }
    // Five keys, four clients and four calls make 80 attempts, and none may reach the server: the
    // refusal has to come before sending.
    EXPECT_EQ(server.requests().size(), 0);
}

TEST_F(ProviderSafetyTest, BaseAddressWithAControlCharacterIsNeverRequested) {
    // Begins with the real server's address, so a client that cut the string at the line break
    // would still reach it and be caught by the request count.
    const QString base = server.baseUrl().toString() + "/v1\r\nX-Injected: 1";
    const Client c{"Custom", &custom, {.customBaseURL = base, .mimoCluster = MiMoCluster::cn}};
    const std::vector<LLMError> errors = failures(c);
    // Guards the indexing below, which would run past the end if a call had succeeded.
    ASSERT_EQ(errors.size(), 4u);
    // The same fault is worded in two ways: validate (index 0) gives a fixed English text, the
    // stream (index 3) the localized one. Both quote the address.
    EXPECT_EQ(errors[0], LLMError::apiError("Invalid base URL: " + base));
    EXPECT_EQ(errors[3], LLMError::apiError(L("error.invalidBaseURL", base)));
    EXPECT_EQ(server.requests().size(), 0);
}

TEST_F(ProviderSafetyTest, RedirectsToAnotherOriginAreNotFollowed) {
    // Same host but another port, which is enough to make it a different origin.
    LoopbackHttpServer elsewhere;
    elsewhere.setHandler([](const RecordedRequest&) { return ScriptedResponse::make(200, "{}"); });
    server.setHandler([&elsewhere](const RecordedRequest& request) {
        // Status 307 asks the client to repeat the POST with its body at the new address;
        // following it would hand the request to the other server.
        return ScriptedResponse::make(307, "", {{"Location", elsewhere.baseUrl().toString().toUtf8() + request.target}});
    });
    for (const Client& c : clients()) {
        SCOPED_TRACE(c.name);
        // A redirect that is not followed has to surface as an error, not as an empty success.
        EXPECT_EQ(failures(c).size(), 4u);
    }
    EXPECT_EQ(elsewhere.requests().size(), 0);
    // Four clients times four calls, one request each: nothing is sent a second time after the
    // redirect.
    EXPECT_EQ(server.requests().size(), 16);
}

TEST_F(ProviderSafetyTest, RedirectsWithinTheOriginAreFollowed) {
    server.setHandler([](const RecordedRequest& request) {
        if (request.target.startsWith("/moved"))
            return ScriptedResponse::make(200, R"({"choices":[{"message":{"content":"OK"}}]})");
        // A relative Location stays within the origin. The prefix is what tells the second request
        // from the first, so the handler answers it instead of redirecting forever.
        return ScriptedResponse::make(307, "", {{"Location", "/moved" + request.target}});
    });
    const LLMResult<QString> result =
        await<QString>([&](ResultHandler<QString> done) { return deepSeek.validate(kKey, "m", {}, done); });
    EXPECT_TRUE(result);
    // The original request and the followed one; the size also guards the at(1) calls below.
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests().at(1).target, "/moved/chat/completions");
    // Within one origin the key has to travel along, or the moved endpoint would turn the call
    // down.
    EXPECT_EQ(server.requests().at(1).header("authorization"), "Bearer " + kKey.toUtf8());
}
