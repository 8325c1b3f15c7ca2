/*
 * Runs a small HTTP server on a thread of its own and answers each complete request with a
 * scripted response. The worker owns the sockets and runs on the server thread, while the public
 * methods run on the caller's. Both sides meet in Shared, under its mutex: the caller puts in
 * responses or a handler, the worker records requests and counts aborts, then wakes the waiting
 * caller. Sockets are touched only from the server thread, so closing them is posted there.
 */
#include "LoopbackHttpServer.h"

#include <QMetaObject>
#include <QPointer>
#include <QQueue>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace vontel::test {

// Held by both the server object and its worker. The mutex guards every other field, and arrived
// signals a new request as well as a new client abort.
struct LoopbackHttpServer::Shared {
    mutable QMutex mutex;
    mutable QWaitCondition arrived;
    QList<RecordedRequest> requests;
    QQueue<ScriptedResponse> queue;
    std::function<ScriptedResponse(const RecordedRequest&)> handler;
    quint16 port = 0;
    int clientAborts = 0;
};

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

QByteArray statusLine(int status) {
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
}

} // namespace

// Content-Length and Connection are added after the given headers, so passing them as well would
// send them twice. The JSON type is filled in only for a body that comes without a type of its
// own.
ScriptedResponse ScriptedResponse::make(int status, const QByteArray& body,
                                        const QList<std::pair<QByteArray, QByteArray>>& headers) {
    QByteArray raw = statusLine(status);
    bool hasType = false;
    for (const auto& [name, value] : headers) {
        raw += name + ": " + value + "\r\n";
        hasType = hasType || name.toLower() == "content-type";
    }
    if (!hasType && !body.isEmpty())
        raw += "Content-Type: application/json\r\n";
    raw += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    ScriptedResponse r;
    r.raw = raw;
    return r;
}

// Sends no Content-Length, so the client learns that the body is over only when the connection
// closes.
ScriptedResponse ScriptedResponse::eventStream(const QByteArray& body, int status) {
    ScriptedResponse r;
    r.raw = statusLine(status) + "Content-Type: text/event-stream\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n" + body;
    return r;
}

// With 40 bytes of body and a promised length of 100, the client is still 60 bytes short when the
// connection ends.
ScriptedResponse ScriptedResponse::truncated(int status, const QByteArray& partialBody, qsizetype promisedLength) {
    ScriptedResponse r;
    r.raw = statusLine(status) + "Content-Type: text/event-stream\r\nContent-Length: " +
            QByteArray::number(promisedLength) + "\r\nConnection: close\r\n\r\n" + partialBody;
    return r;
}

// Lives on the server thread; owns the listening socket and the connections.
class LoopbackHttpServer::Worker : public QObject {
public:
    explicit Worker(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

    // Must run on the server thread, since the socket objects belong to the thread that creates
    // them. The port is stored before ready is released, so the constructor returns with it known.
    void start(QSemaphore* ready) {
        m_server = new QTcpServer(this);
        m_server->listen(QHostAddress::LocalHost, 0);
        {
            QMutexLocker lock(&m_shared->mutex);
            m_shared->port = m_server->serverPort();
        }
        QObject::connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection())
                attach(socket);
        });
        ready->release();
    }

    void closeAll() {
        for (const QPointer<QTcpSocket>& s : std::as_const(m_sockets)) {
            if (s) {
                // Marked before the abort, because abort emits disconnected at once and the slot
                // would count a client abort.
                s->setProperty(kServerClosing, true);
                s->abort();
            }
        }
        m_sockets.clear();
    }

private:
    struct Connection {
        QByteArray buffer;
        bool busy = false;
    };

    static constexpr const char* kServerClosing = "vontelServerClosing";

    void attach(QTcpSocket* socket) {
        m_sockets.append(socket);
        auto* connection = new Connection;
        // The state lives on the heap, shared by the slots below, and goes when its socket does.
        QObject::connect(socket, &QObject::destroyed, [connection] { delete connection; });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, connection] {
            // Only a client that leaves after its full request arrived counts; an idle or
            // half-sent connection closing does not.
            if (connection->busy && !socket->property(kServerClosing).toBool()) {
                QMutexLocker lock(&m_shared->mutex);
                ++m_shared->clientAborts;
                m_shared->arrived.wakeAll();
            }
            socket->deleteLater();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, connection] {
            connection->buffer += socket->readAll();
            serveIfComplete(socket, connection);
        });
    }

    void serveIfComplete(QTcpSocket* socket, Connection* connection) {
        if (connection->busy)
            return;
        const qsizetype headerEnd = connection->buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        RecordedRequest request;
        // Splitting at the line feed leaves a carriage return on the lines, which the trimming
        // below takes off.
        const QList<QByteArray> lines = connection->buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // Waits for more data until the body is whole: with headerEnd at 50 and a length of 10,
        // the buffer needs 64 bytes. Without a Content-Length the body counts as empty.
        if (connection->buffer.size() < headerEnd + 4 + length)
            return;
        request.body = connection->buffer.mid(headerEnd + 4, length);
        connection->buffer.remove(0, headerEnd + 4 + length);
        // Stays set, so a connection serves one request and later bytes are only buffered.
        connection->busy = true;

        ScriptedResponse response;
        {
            // Queued responses go first, one per request, then the handler, then a 404. The
            // handler runs on the server thread with the mutex held, so it must not call this
            // server's locking methods: the mutex is not recursive and would deadlock.
            QMutexLocker lock(&m_shared->mutex);
            m_shared->requests.append(request);
            if (!m_shared->queue.isEmpty())
                response = m_shared->queue.dequeue();
            else if (m_shared->handler)
                response = m_shared->handler(request);
            else
                response = ScriptedResponse::make(404, "{\"error\":\"no scripted response\"}");
            m_shared->arrived.wakeAll();
        }
        send(QPointer<QTcpSocket>(socket), connection, response);
    }

    void send(QPointer<QTcpSocket> socket, Connection* connection, const ScriptedResponse& response) {
        QList<QByteArray> fragments;
        if (response.fragmentSize <= 0) {
            fragments.append(response.raw);
        } else {
            // Ten bytes in fragments of four go out as 4, 4 and 2.
            for (qsizetype i = 0; i < response.raw.size(); i += response.fragmentSize)
                fragments.append(response.raw.mid(i, response.fragmentSize));
        }
        sendNext(socket, connection, fragments, 0, response, response.initialDelay);
    }

    void sendNext(QPointer<QTcpSocket> socket, Connection* connection, QList<QByteArray> fragments, qsizetype index,
                  ScriptedResponse response, std::chrono::milliseconds delay) {
        // Captures copies, as a timer may run it after the caller has returned; by then the socket
        // may be gone, hence the check.
        auto step = [=, this] {
            if (!socket)
                return;
            if (index >= fragments.size()) {
                // A connection kept open stays busy, as an answer still in progress: the client
                // closing it is an abort.
                if (response.closeAfterSending) {
                    // Set before disconnecting, so the server's own close is not taken for a
                    // client abort.
                    socket->setProperty(kServerClosing, true);
                    socket->flush();
                    socket->disconnectFromHost();
                }
                return;
            }
            socket->write(fragments[index]);
            socket->flush();
            sendNext(socket, connection, fragments, index + 1, response, response.fragmentDelay);
        };
        // Between fragments even a zero delay goes through the event loop, while an unfragmented
        // response without delays is written and closed in one go. The timer is tied to the
        // worker, so pending steps die with it.
        if (delay.count() > 0 || (index > 0 && response.fragmentSize > 0))
            QTimer::singleShot(delay, this, step);
        else
            step();
    }

    std::shared_ptr<Shared> m_shared;
    QTcpServer* m_server = nullptr;
    QList<QPointer<QTcpSocket>> m_sockets;
};

LoopbackHttpServer::LoopbackHttpServer() : m_shared(std::make_shared<Shared>()) {
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("LoopbackHttpServer"));
    m_worker = new Worker(m_shared);
    m_worker->moveToThread(m_thread);
    m_thread->start();
    // Can live on the stack because the constructor waits here until start has released it.
    QSemaphore ready;
    QMetaObject::invokeMethod(m_worker, [this, &ready] { m_worker->start(&ready); });
    ready.acquire();
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // The worker is deleted on its own thread, taking the listening socket and connections with
    // it, while the event loop still runs. Only then may the thread be stopped.
    QMetaObject::invokeMethod(m_worker, [w = m_worker] {
        w->closeAll();
        delete w;
    }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

quint16 LoopbackHttpServer::port() const {
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->port;
}

QUrl LoopbackHttpServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

void LoopbackHttpServer::enqueue(const ScriptedResponse& response) {
    QMutexLocker lock(&m_shared->mutex);
    m_shared->queue.enqueue(response);
}

void LoopbackHttpServer::setHandler(std::function<ScriptedResponse(const RecordedRequest&)> handler) {
    QMutexLocker lock(&m_shared->mutex);
    m_shared->handler = std::move(handler);
}

QList<RecordedRequest> LoopbackHttpServer::requests() const {
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->requests;
}

// Counts requests since the server started, not since the call. The deadline covers the whole
// wait, however many wake-ups come in between.
bool LoopbackHttpServer::waitForRequests(int count, std::chrono::milliseconds timeout) const {
    QMutexLocker lock(&m_shared->mutex);
    QDeadlineTimer deadline(timeout);
    while (m_shared->requests.size() < count) {
        if (!m_shared->arrived.wait(&m_shared->mutex, deadline))
            return m_shared->requests.size() >= count;
    }
    return true;
}

int LoopbackHttpServer::clientAborts() const {
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->clientAborts;
}

bool LoopbackHttpServer::waitForClientAborts(int count, std::chrono::milliseconds timeout) const {
    QMutexLocker lock(&m_shared->mutex);
    QDeadlineTimer deadline(timeout);
    while (m_shared->clientAborts < count) {
        // A new request wakes this too, so the count is checked again after each wake-up, and once
        // more on timeout.
        if (!m_shared->arrived.wait(&m_shared->mutex, deadline))
            return m_shared->clientAborts >= count;
    }
    return true;
}

void LoopbackHttpServer::closeAllConnections() {
    // Blocks until the sockets are aborted, so calling it from a handler, on the server thread,
    // would deadlock.
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->closeAll(); }, Qt::BlockingQueuedConnection);
}

} // namespace vontel::test
