#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QUrl>
#include <QWaitCondition>

#include <chrono>
#include <functional>
#include <memory>

class QThread;

namespace vontel::test {

// What a client sent, as the server saw it. Header names are lower-cased.
struct RecordedRequest {
    QByteArray method;
    QByteArray target; // path and query, as on the request line
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

// Raw bytes to send for one request, and how to send them.
struct ScriptedResponse {
    QByteArray raw;                              // status line, headers and body, exactly as sent
    qsizetype fragmentSize = 0;                  // 0: everything in one write
    std::chrono::milliseconds initialDelay{0};   // before the first byte
    std::chrono::milliseconds fragmentDelay{0};  // between fragments
    bool closeAfterSending = true;               // false: keep the connection open and silent, an answer
                                                 // still in progress (time-outs)

    // A complete response with Content-Length and "Connection: close".
    static ScriptedResponse make(int status, const QByteArray& body,
                                 const QList<std::pair<QByteArray, QByteArray>>& headers = {});
    // A server-sent-event reply: 200, text/event-stream, no length, the body then close.
    static ScriptedResponse eventStream(const QByteArray& body, int status = 200);
    // Headers that promise more body than is sent, then a close: a connection lost mid-body.
    static ScriptedResponse truncated(int status, const QByteArray& partialBody, qsizetype promisedLength);
};

// An HTTP/1.1 server on 127.0.0.1 with a free port, on its own thread so a client that blocks
// the main thread still gets its answers. Answers come from the queue in order, else from the
// handler, else 404.
class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    quint16 port() const;
    QUrl baseUrl() const; // http://127.0.0.1:<port>

    void enqueue(const ScriptedResponse& response);
    void setHandler(std::function<ScriptedResponse(const RecordedRequest&)> handler);

    QList<RecordedRequest> requests() const;
    // Waits (without spinning the caller's event loop) until at least `count` requests arrived.
    bool waitForRequests(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // Closes every open connection now.
    void closeAllConnections();
    // Connections the client closed before the server had finished with them (an aborted
    // transfer), and a wait for that count without spinning the caller's event loop.
    int clientAborts() const;
    bool waitForClientAborts(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    QThread* m_thread = nullptr;
    class Worker;
    Worker* m_worker = nullptr;
};

} // namespace vontel::test
