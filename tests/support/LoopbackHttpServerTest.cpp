/*
 * Sends real HTTP posts through Qt's network client to the loopback server and checks both ends of
 * the exchange. The tests script answers first, then post() runs one request to its end and
 * returns what the client saw, while the server's own record shows what arrived. The abort test
 * drives its first request by hand, because it has to cut the transfer off midway.
 */
#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

using namespace vontel::test;

namespace {

struct Outcome {
    QByteArray body;
    QList<QByteArray> reads;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
};

// Blocks in a local event loop until the reply finishes or ten seconds pass. The manager is new
// for each call, so no connection carries over from an earlier post.
Outcome post(const QUrl& url, const QByteArray& body) {
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("X-Probe", "yes");
    QNetworkReply* reply = manager.post(request, body);
    Outcome out;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, [&] {
        const QByteArray chunk = reply->readAll();
        out.reads.append(chunk);
        out.body += chunk;
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    // Picks up bytes left unread when the loop ended; they count in body but not in reads.
    out.body += reply->readAll();
    out.error = reply->error();
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return out;
}

} // namespace

TEST(LoopbackHttpServer, RecordsTheRequestAndAnswersInOrder) {
    LoopbackHttpServer server;
    server.enqueue(ScriptedResponse::make(201, "first"));
    server.enqueue(ScriptedResponse::make(500, R"({"error":"x"})"));

    const Outcome first = post(QUrl(server.baseUrl().toString() + "/v1/chat?x=1"), R"({"a":1})");
    EXPECT_EQ(first.status, 201);
    EXPECT_EQ(first.body, "first");
    const Outcome second = post(server.baseUrl(), "");
    EXPECT_EQ(second.status, 500);
    // Both queued answers are used up and no handler is set, so the server falls back to 404.
    const Outcome third = post(server.baseUrl(), "");
    EXPECT_EQ(third.status, 404);

    const QList<RecordedRequest> requests = server.requests();
    // Asserted rather than expected, since the indexing below needs the entries to exist.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/v1/chat?x=1");
    EXPECT_EQ(requests[0].header("x-probe"), "yes");
    EXPECT_EQ(requests[0].body, R"({"a":1})");
}

TEST(LoopbackHttpServer, ReplaysInFragmentsWithDelays) {
    LoopbackHttpServer server;
    ScriptedResponse r = ScriptedResponse::eventStream("data: one\n\ndata: two\n\n");
    // The 22-byte body cannot fit in fewer than four fragments of 7 bytes.
    r.fragmentSize = 7;
    r.fragmentDelay = std::chrono::milliseconds(15);
    server.enqueue(r);
    const Outcome out = post(server.baseUrl(), "{}");
    EXPECT_EQ(out.error, QNetworkReply::NoError);
    EXPECT_EQ(out.body, "data: one\n\ndata: two\n\n");
    // Fragments may merge on the way, so only more than one read is certain.
    EXPECT_GT(out.reads.size(), 1);
}

TEST(LoopbackHttpServer, TruncatedBodyIsAnErrorForTheClient) {
    LoopbackHttpServer server;
    // Promises 1000 bytes but sends 14, so the close comes 986 bytes early.
    server.enqueue(ScriptedResponse::truncated(200, "data: partial\n", 1000));
    const Outcome out = post(server.baseUrl(), "{}");
    EXPECT_NE(out.error, QNetworkReply::NoError);
    EXPECT_TRUE(out.body.startsWith("data: partial"));
}

TEST(LoopbackHttpServer, WaitsForRequestsWithoutTheCallersEventLoop) {
    LoopbackHttpServer server;
    EXPECT_FALSE(server.waitForRequests(1, std::chrono::milliseconds(50)));
}

TEST(LoopbackHttpServer, CountsTransfersTheClientAborted) {
    LoopbackHttpServer server;
    ScriptedResponse slow = ScriptedResponse::eventStream("data: one\n\ndata: two\n\n");
    slow.fragmentSize = 4;
    // At 4 bytes a fragment the body spans at least six, so its pauses leave some 250 ms to abort
    // in.
    slow.fragmentDelay = std::chrono::milliseconds(50);
    server.enqueue(slow);
    server.enqueue(ScriptedResponse::make(200, "whole"));

    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.post(QNetworkRequest(server.baseUrl()), QByteArray("{}"));
    QEventLoop loop;
    // Aborting also emits finished, which ends the loop.
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] { reply->abort(); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    // The server notices the close on its own thread, hence a wait rather than a direct read of
    // the count.
    EXPECT_TRUE(server.waitForClientAborts(1));

    // A transfer that completes must leave the abort count at one.
    EXPECT_EQ(post(server.baseUrl(), "{}").body, "whole");
    EXPECT_EQ(server.clientAborts(), 1);
}
