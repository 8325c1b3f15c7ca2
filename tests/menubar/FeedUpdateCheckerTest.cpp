/*
 * Runs an update checker against a scripted HTTP server on the loopback interface and compares the
 * outcome it reports with the one expected. The fixture supplies options that point at this server
 * and at a fake URL opener. A typical test queues a response, attaches an Outcomes recorder,
 * starts a check and spins the event loop until something is recorded. The recorder has to be
 * attached before the event loop runs, because outcomes arrive as signals. The last two tests need
 * no server and call the address and version rules directly.
 */
#include "LoopbackHttpServer.h"
#include "QStringPrinter.h"

#include "core/Localization.h"
#include "menubar/FeedUpdateChecker.h"
#include "menubar/UpdateFeed.h"
#include "platform/fake/FakeUrlOpener.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

using namespace std::chrono_literals;
using vontel::menubar::FeedUpdateChecker;
using vontel::menubar::UpdateError;
using vontel::menubar::UpdateItem;
using vontel::test::LoopbackHttpServer;
using vontel::test::ScriptedResponse;

namespace {

// Chosen so that numeric and textual order disagree: 1.10 is newer than 1.9, but would sort before
// it as text.
const QString kCurrentVersion = QStringLiteral("1.9");

// Every outcome the checker reports, so a test can see that a check ended exactly once.
struct Outcomes {
    QList<UpdateItem> found;
    int notFound = 0;
    QList<UpdateError> failed;

    // The lambdas capture this, so the recorder must stay where it was built. The QObject member
    // makes the struct non-copyable, which guarantees that.
    explicit Outcomes(FeedUpdateChecker& checker) {
        QObject::connect(&checker, &FeedUpdateChecker::didFindValidUpdate, &m_context,
                         [this](const UpdateItem& i) { found << i; });
        QObject::connect(&checker, &FeedUpdateChecker::didNotFindUpdate, &m_context, [this] { ++notFound; });
        QObject::connect(&checker, &FeedUpdateChecker::didAbortWithError, &m_context,
                         [this](const UpdateError& e) { failed << e; });
    }
    // Adds up all three kinds, so a check that reports both a result and an error gives 2 and
    // fails a test that expects 1.
    int count() const { return int(found.size()) + notFound + int(failed.size()); }

    // Runs the event loop until the first outcome, then lets whatever is still queued run, so a
    // second outcome would show.
    void waitForOutcome() {
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        QTimer poll;
        // Polls the count instead of waiting for a signal, so an outcome recorded before the loop
        // started also ends the wait, about 5 ms later.
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (count() > 0)
                loop.quit();
        });
        // Longer than the 10 s timeout in options(), so the checker can report its own timeout
        // first. If the guard fires, the function just returns and the caller sees a count of 0,
        // which is why callers assert on the outcome afterwards.
        guard.start(20s);
        poll.start(5ms);
        loop.exec();
        // Handling one event may post another, hence several rounds. Deferred deletions are sent
        // explicitly because processEvents() does not deliver them by itself.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    // Gives an empty string when nothing failed, so a comparison with the expected message fails
    // normally instead of calling first() on an empty list.
    QString failureMessage() const { return failed.isEmpty() ? QString() : failed.first().localizedDescription; }

private:
    QObject m_context; // ends the connections with the recorder
};

// GoogleTest builds a new fixture for each test, so the queued responses, recorded requests and
// opened pages start afresh. Within one test the cases of a table share them.
class FeedUpdateCheckerTest : public ::testing::Test {
protected:
    // The tests compare messages with English literals, so the language is pinned before a checker
    // exists. TearDown passes nullopt in its place so that the choice does not reach later tests.
    void SetUp() override {
        vontel::Localization::setPreferredLanguagesForTesting(QStringList{QStringLiteral("en-US")});
    }
    void TearDown() override { vontel::Localization::setPreferredLanguagesForTesting(std::nullopt); }

    // The path is resolved against the server's base address and may carry a query. The opener is
    // handed over as a pointer to a fixture member, so a checker built from these options must not
    // outlive the fixture; the tests keep theirs as local variables.
    FeedUpdateChecker::Options options(const QString& path = QStringLiteral("/feed.json")) {
        FeedUpdateChecker::Options o;
        o.feedUrl = server.baseUrl().resolved(QUrl(path));
        o.currentVersion = kCurrentVersion;
        o.timeout = 10s;
        o.opener = &opener;
        return o;
    }

    LoopbackHttpServer server;
    vontel::platform::FakeUrlOpener opener;
};

ScriptedResponse feed(const QByteArray& json) { return ScriptedResponse::make(200, json); }

TEST_F(FeedUpdateCheckerTest, ComparesTheFeedVersionNumericallyWithTheProgramsVersion) {
    struct Case {
        const char* name;
        QByteArray json;
        bool newer;
        QString display;
    };
    // Versions compare by component: in 1.10 against 1.9 the first parts are equal and 10 > 9
    // decides. A missing component counts as zero, so 1.9.0 equals 1.9. In the last row the raw
    // string keeps \n as a JSON escape, which becomes a real line break only when the feed is
    // decoded and is then trimmed. The numeric build 191 appears in brackets after the version.
    const std::vector<Case> cases{
        {"minor 10 is newer than minor 9", R"({"version": "1.10"})", true, QStringLiteral("1.10")},
        {"equal", R"({"version": "1.9"})", false, {}},
        {"equal with a trailing zero", R"({"version": "1.9.0"})", false, {}},
        {"older", R"({"version": "1.8.12"})", false, {}},
        {"major", R"({"version": "2"})", true, QStringLiteral("2")},
        {"white space trimmed, build shown", R"({"version": " 1.9.1\n", "build": 191})", true,
         QStringLiteral("1.9.1 (191)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new checker for each case keeps the result of one feed from influencing the next.
        FeedUpdateChecker checker(options());
        Outcomes outcomes(checker);
        server.enqueue(feed(c.json));
        checker.checkForUpdateInformation();
        outcomes.waitForOutcome();
        // Stops the whole test, not just this case, so the accesses to first() below are not
        // reached with an empty list.
        ASSERT_EQ(outcomes.count(), 1);
        if (c.newer) {
            ASSERT_EQ(outcomes.found.size(), 1);
            EXPECT_EQ(outcomes.found.first().displayVersionString(), c.display);
        } else {
            EXPECT_EQ(outcomes.notFound, 1);
        }
    }
    // The server keeps the requests of all cases; the first one is checked for the method and the
    // path.
    const auto request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/feed.json");
}

TEST_F(FeedUpdateCheckerTest, RefusesMalformedFeedsAndTextsUnsafeToShow) {
    struct Case {
        const char* name;
        QByteArray json;
    };
    const std::vector<Case> cases{
        {"not JSON", "version=2.0"},
        {"an array", R"(["2.0"])"},
        {"no version", R"({"build": "200"})"},
        {"version as a number", R"({"version": 2.0})"},
        {"empty version", R"({"version": "  "})"},
        {"letters in the version", R"({"version": "2.0-beta"})"},
        {"control character in the version", R"({"version": "2.0\u0007"})"},
        {"line break inside the version", R"({"version": "2.\n0"})"},
        {"overlong version", R"({"version": "2.0.0.0.0.0.0.0.0"})"},
        {"bidirectional override in the build", R"({"version": "2.0", "build": "\u202e102"})"},
        {"overlong build", R"({"version": "2.0", "build": "123456789012345678901234567890123"})"},
        {"build as an object", R"({"version": "2.0", "build": {}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeedUpdateChecker checker(options());
        Outcomes outcomes(checker);
        server.enqueue(feed(c.json));
        checker.checkForUpdateInformation();
        outcomes.waitForOutcome();
        ASSERT_EQ(outcomes.count(), 1);
        ASSERT_EQ(outcomes.failed.size(), 1);
        EXPECT_EQ(outcomes.failureMessage(), QStringLiteral("The update feed could not be read."));
        // A broken feed must stay distinguishable from the answer that there is no update, or it
        // would pass for being up to date.
        EXPECT_NE(outcomes.failed.first().code, FeedUpdateChecker::kNoUpdateError);
    }
}

TEST_F(FeedUpdateCheckerTest, HttpErrorsFailWithTheStatusButNeverTheAddress) {
    // 301 is among the errors because the response has no Location header, so there is nothing to
    // follow and the status itself is reported.
    for (const int status : {301, 404, 500, 503}) {
        SCOPED_TRACE(status);
        FeedUpdateChecker checker(options(QStringLiteral("/feed.json?token=s3cret")));
        Outcomes outcomes(checker);
        // The body is a valid feed with a newer version. If it were read despite the status, the
        // check would end as found.
        server.enqueue(ScriptedResponse::make(status, R"({"version": "9.0"})"));
        checker.checkForUpdateInformation();
        outcomes.waitForOutcome();
        ASSERT_EQ(outcomes.count(), 1);
        ASSERT_EQ(outcomes.failed.size(), 1);
        // Comparing the complete message also proves that neither the host nor the query is part
        // of it.
        EXPECT_EQ(outcomes.failureMessage(),
                  QStringLiteral("The update server answered with HTTP status %1.").arg(status));
    }
}

TEST_F(FeedUpdateCheckerTest, TransportFailuresNeverShowTheFeedsQuery) {
    const FeedUpdateChecker::Options o = options(QStringLiteral("/feed.json?token=s3cret"));
    // The body breaks off after the version key, so the check fails during the transfer although
    // the status is 200.
    server.enqueue(ScriptedResponse::truncated(200, R"({"version": )", 200));
    FeedUpdateChecker checker(o);
    Outcomes outcomes(checker);
    checker.checkForUpdateInformation();
    outcomes.waitForOutcome();
    ASSERT_EQ(outcomes.failed.size(), 1);
    // Checks what the message must leave out, not its wording: the value from the query and the
    // server's host.
    EXPECT_FALSE(outcomes.failureMessage().contains(QStringLiteral("s3cret")));
    EXPECT_FALSE(outcomes.failureMessage().contains(QStringLiteral("127.0.0.1")));
}

TEST_F(FeedUpdateCheckerTest, OversizeFeedsFail) {
    // Spaces before the closing brace are legal JSON, so the padded feed is valid and names a
    // newer version. Its size, over 4096 bytes against a limit of 1024, is the one reason to
    // refuse it.
    const QByteArray padding(4096, ' ');
    const QByteArray big = R"({"version": "2.0", "build": "1")" + padding + "}";
    ScriptedResponse announced = feed(big);
    // No length: the size shows only while the body arrives.
    ScriptedResponse unannounced;
    // Without a Content-Length the end of the body is marked by closing the connection, so the
    // limit has to be enforced on the bytes received so far.
    unannounced.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + big;
    for (const auto& [name, response] : {std::pair{"with a length", announced}, std::pair{"without", unannounced}}) {
        SCOPED_TRACE(name);
        FeedUpdateChecker::Options o = options();
        o.maxFeedSize = 1024;
        FeedUpdateChecker checker(o);
        Outcomes outcomes(checker);
        server.enqueue(response);
        checker.checkForUpdateInformation();
        outcomes.waitForOutcome();
        ASSERT_EQ(outcomes.count(), 1);
        EXPECT_EQ(outcomes.failureMessage(), QStringLiteral("The update feed is too large."));
    }
}

TEST_F(FeedUpdateCheckerTest, ServerThatNeverAnswersEndsAsFailed) {
    ScriptedResponse silent;
    // The connection stays open without an answer, which leaves the checker's own timeout,
    // shortened to 200 ms below, to end the check.
    silent.closeAfterSending = false;
    server.enqueue(silent);
    FeedUpdateChecker::Options o = options();
    o.timeout = 200ms;
    FeedUpdateChecker checker(o);
    Outcomes outcomes(checker);
    checker.checkForUpdateInformation();
    // Tested before the event loop runs: the checker counts as busy as soon as the call returns,
    // not only once the request is under way.
    EXPECT_FALSE(checker.canCheckForUpdates()) << "a running check blocks the next";
    outcomes.waitForOutcome();
    ASSERT_EQ(outcomes.count(), 1);
    EXPECT_EQ(outcomes.failureMessage(), QStringLiteral("The update server did not answer in time."));
    EXPECT_TRUE(checker.canCheckForUpdates());
}

TEST_F(FeedUpdateCheckerTest, FollowsRedirectsOnlyWithinTheFeedsOrigin) {
    LoopbackHttpServer elsewhere;
    // The second server has the same host but another port, which makes it a different origin. It
    // answers any request with a newer version, so a followed redirect would show up as found.
    elsewhere.setHandler([](const auto&) { return ScriptedResponse::make(200, R"({"version": "9.0"})"); });
    {
        FeedUpdateChecker checker(options());
        Outcomes outcomes(checker);
        server.enqueue(ScriptedResponse::make(302, {}, {{"Location", elsewhere.baseUrl().toEncoded() + "/feed.json"}}));
        checker.checkForUpdateInformation();
        outcomes.waitForOutcome();
        ASSERT_EQ(outcomes.count(), 1);
        ASSERT_EQ(outcomes.failed.size(), 1);
        EXPECT_EQ(outcomes.failureMessage(),
                  QStringLiteral("Network error: The server redirected the request too often or unsafely."));
        // The redirect must be refused before anything is sent; discarding the other server's
        // answer would not be enough.
        EXPECT_TRUE(elsewhere.requests().isEmpty());
    }
    {
        FeedUpdateChecker checker(options());
        Outcomes outcomes(checker);
        // A relative Location stays on the same origin and is followed. The responses are queued
        // in the order of the requests: first the redirect, then the feed for the new path.
        server.enqueue(ScriptedResponse::make(302, {}, {{"Location", "/moved.json"}}));
        server.enqueue(feed(R"({"version": "2.1"})"));
        checker.checkForUpdateInformation();
        outcomes.waitForOutcome();
        ASSERT_EQ(outcomes.found.size(), 1);
        EXPECT_EQ(server.requests().last().target, "/moved.json");
    }
}

TEST_F(FeedUpdateCheckerTest, SendsNoCookiesAndNoCredentials) {
    server.enqueue(ScriptedResponse::make(200, R"({"version": "1.0"})", {{"Set-Cookie", "session=abc; Path=/"}}));
    server.enqueue(ScriptedResponse::make(401, {}, {{"WWW-Authenticate", "Basic realm=\"feed\""}}));
    FeedUpdateChecker::Options o = options();
    // Both checks share one checker, because a cookie kept from the first answer could only show
    // in a later request of the same checker.
    FeedUpdateChecker checker(o);
    for (int check = 0; check < 2; ++check) {
        // The recorder is new in each round and drops its connections at the end, so each round
        // counts its own outcome.
        Outcomes outcomes(checker);
        checker.checkForUpdateInformation();
        outcomes.waitForOutcome();
        ASSERT_EQ(outcomes.count(), 1);
    }
    // Two checks and two requests: the 401 challenge was not answered with a second attempt.
    ASSERT_EQ(server.requests().size(), 2);
    for (const auto& request : server.requests()) {
        EXPECT_TRUE(request.header("cookie").isEmpty());
        EXPECT_TRUE(request.header("authorization").isEmpty());
    }
}

TEST_F(FeedUpdateCheckerTest, OnlyAUserCheckOpensTheReleasePageOfANewerVersionAndOnlyOverHttps) {
    struct Case {
        const char* name;
        bool userInitiated;
        QByteArray json;
        QList<QUrl> opened;
    };
    const QUrl page(QStringLiteral("https://vontel.example/releases/2.0"));
    // The page opens when a user check finds a newer version with an https page. Each of the other
    // rows breaks one of these conditions and expects nothing to open.
    const std::vector<Case> cases{
        {"user check, newer", true, R"({"version": "2.0", "page": "https://vontel.example/releases/2.0"})", {page}},
        {"silent probe, newer", false, R"({"version": "2.0", "page": "https://vontel.example/releases/2.0"})", {}},
        {"user check, plain http page", true, R"({"version": "2.0", "page": "http://vontel.example/releases/2.0"})",
         {}},
        {"user check, file page", true, R"({"version": "2.0", "page": "file:///usr/bin/xterm"})", {}},
        {"user check, not newer", true, R"({"version": "1.9", "page": "https://vontel.example/releases/1.9"})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The opener belongs to the fixture, so pages opened by the previous case have to be
        // cleared first.
        opener.opened.clear();
        FeedUpdateChecker checker(options());
        Outcomes outcomes(checker);
        server.enqueue(feed(c.json));
        if (c.userInitiated)
            checker.checkForUpdates();
        else
            checker.checkForUpdateInformation();
        outcomes.waitForOutcome();
        ASSERT_EQ(outcomes.count(), 1);
        // Compares the whole list, so opening the page twice would fail as well.
        EXPECT_EQ(opener.opened, c.opened);
    }
}

TEST_F(FeedUpdateCheckerTest, UserCheckDuringASilentProbeJoinsItWithOneOutcome) {
    ScriptedResponse slow = feed(R"({"version": "2.0", "page": "https://vontel.example/releases/2.0"})");
    // Holds the answer back so that the silent probe is still running when the user check comes
    // in.
    slow.initialDelay = 100ms;
    server.enqueue(slow);
    FeedUpdateChecker checker(options());
    Outcomes outcomes(checker);
    checker.checkForUpdateInformation();
    checker.checkForUpdates();
    outcomes.waitForOutcome();
    EXPECT_EQ(outcomes.count(), 1);
    EXPECT_EQ(outcomes.found.size(), 1);
    // One request shows that the user check started no request of its own. The opened page below
    // shows that it was not dropped either, since a silent probe alone opens nothing.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(opener.opened.size(), 1);
}

TEST_F(FeedUpdateCheckerTest, WithoutAUsableFeedOnlyTheUserCheckReportsAndNothingIsSent) {
    struct Case {
        const char* name;
        QUrl feed;
        QString message;
    };
    // The address with credentials uses https and is refused all the same, with the message given
    // for other unacceptable addresses.
    const std::vector<Case> cases{
        {"none configured", QUrl(), QStringLiteral("This build has no update feed configured.")},
        {"plain http to another host", QUrl(QStringLiteral("http://updates.example/feed.json")),
         QStringLiteral("The update feed address is not a secure (https) address.")},
        {"credentials in the address", QUrl(QStringLiteral("https://user:pw@updates.example/feed.json")),
         QStringLiteral("The update feed address is not a secure (https) address.")},
        {"no web address", QUrl(QStringLiteral("file:///etc/passwd")),
         QStringLiteral("The update feed address is not a secure (https) address.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeedUpdateChecker::Options o = options();
        o.feedUrl = c.feed;
        FeedUpdateChecker checker(o);
        // The state says that no check is possible, yet a user check still gets a report, so the
        // user learns why nothing happens.
        EXPECT_FALSE(checker.canCheckForUpdates());
        Outcomes outcomes(checker);
        checker.checkForUpdates();
        // The failure is known at once but delivered through the event loop, so a handler does not
        // run inside the call that started the check.
        EXPECT_EQ(outcomes.count(), 0) << "the outcome arrives after the call returns";
        outcomes.waitForOutcome();
        ASSERT_EQ(outcomes.count(), 1);
        EXPECT_EQ(outcomes.failureMessage(), c.message);
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(FeedAddress, HttpsAnywhereAndPlainHttpOnlyToLoopback) {
    struct Case {
        const char* address;
        bool acceptable;
    };
    // Loopback covers localhost, the IPv6 form and the whole 127 block, but not private networks
    // such as the one starting with 10. A user name alone, without a password, is enough to refuse
    // an https address, and a relative address has neither scheme nor host.
    const std::vector<Case> cases{
        {"https://updates.example/feed.json", true},  {"http://127.0.0.1:8080/feed.json", true},
        {"http://127.1.2.3/feed.json", true},         {"http://localhost/feed.json", true},
        {"http://[::1]/feed.json", true},             {"http://updates.example/feed.json", false},
        {"http://10.0.0.1/feed.json", false},         {"ftp://updates.example/feed.json", false},
        {"https://user@updates.example/", false},     {"/feed.json", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(FeedUpdateChecker::isAcceptableFeedAddress(QUrl(QString::fromLatin1(c.address))), c.acceptable);
    }
}

TEST(UpdateFeedVersions, CompareNumericallyComponentByComponent) {
    struct Case {
        const char* a;
        const char* b;
        // Empty when one of the two texts is not a valid version and no order exists, which is
        // different from 0 for equal.
        std::optional<int> order;
    };
    const std::vector<Case> cases{
        {"1.10", "1.9", 1}, {"1.9", "1.10", -1}, {"1.2", "1.2.0", 0},  {"1.2.0.1", "1.2", 1},
        {"10", "9.9.9", 1}, {"01.2", "1.2", 0},  {"1..2", "1.2", {}},  {"1.2a", "1.2", {}},
        {"", "1", {}},      {"1.2", "1.-2", {}}, {"999999999", "999999998", 1}, {"1234567890", "1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const auto order = vontel::menubar::UpdateFeed::compareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        // Has to come before the comparison below, since reading an empty optional is undefined.
        ASSERT_EQ(order.has_value(), c.order.has_value());
        if (order) {
            // Reduces the result to its sign, so any positive or negative number is accepted, not
            // just 1 and -1.
            EXPECT_EQ(*order > 0 ? 1 : (*order < 0 ? -1 : 0), *c.order);
        }
    }
}

} // namespace
