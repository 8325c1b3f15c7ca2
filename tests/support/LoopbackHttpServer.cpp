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

ScriptedResponse ScriptedResponse::eventStream(const QByteArray& body, int status) {
    ScriptedResponse r;
    r.raw = statusLine(status) + "Content-Type: text/event-stream\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n" + body;
    return r;
}

ScriptedResponse ScriptedResponse::truncated(int status, const QByteArray& partialBody, qsizetype promisedLength) {
    ScriptedResponse r;
    r.raw = statusLine(status) + "Content-Type: text/event-stream\r\nContent-Length: " +
            QByteArray::number(promisedLength) + "\r\nConnection: close\r\n\r\n" + partialBody;
    return r;
}

// Lives on the server thread; owns the listening socket and the connections.
class LoopbackHttpServer::Worker : public QObject {
public:
    explicit Worker(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    void start(QSemaphore* ready) {
        server_ = new QTcpServer(this);
        server_->listen(QHostAddress::LocalHost, 0);
        {
            QMutexLocker lock(&shared_->mutex);
            shared_->port = server_->serverPort();
        }
        QObject::connect(server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection())
                attach(socket);
        });
        ready->release();
    }

    void closeAll() {
        for (const QPointer<QTcpSocket>& s : std::as_const(sockets_)) {
            if (s) {
                s->setProperty(kServerClosing, true);
                s->abort();
            }
        }
        sockets_.clear();
    }

private:
    struct Connection {
        QByteArray buffer;
        bool busy = false;
    };

    static constexpr const char* kServerClosing = "vontelServerClosing";

    void attach(QTcpSocket* socket) {
        sockets_.append(socket);
        auto* connection = new Connection;
        QObject::connect(socket, &QObject::destroyed, [connection] { delete connection; });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, connection] {
            if (connection->busy && !socket->property(kServerClosing).toBool()) {
                QMutexLocker lock(&shared_->mutex);
                ++shared_->clientAborts;
                shared_->arrived.wakeAll();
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
        if (connection->buffer.size() < headerEnd + 4 + length)
            return;
        request.body = connection->buffer.mid(headerEnd + 4, length);
        connection->buffer.remove(0, headerEnd + 4 + length);
        connection->busy = true;

        ScriptedResponse response;
        {
            QMutexLocker lock(&shared_->mutex);
            shared_->requests.append(request);
            if (!shared_->queue.isEmpty())
                response = shared_->queue.dequeue();
            else if (shared_->handler)
                response = shared_->handler(request);
            else
                response = ScriptedResponse::make(404, "{\"error\":\"no scripted response\"}");
            shared_->arrived.wakeAll();
        }
        send(QPointer<QTcpSocket>(socket), connection, response);
    }

    void send(QPointer<QTcpSocket> socket, Connection* connection, const ScriptedResponse& response) {
        QList<QByteArray> fragments;
        if (response.fragmentSize <= 0) {
            fragments.append(response.raw);
        } else {
            for (qsizetype i = 0; i < response.raw.size(); i += response.fragmentSize)
                fragments.append(response.raw.mid(i, response.fragmentSize));
        }
        sendNext(socket, connection, fragments, 0, response, response.initialDelay);
    }

    void sendNext(QPointer<QTcpSocket> socket, Connection* connection, QList<QByteArray> fragments, qsizetype index,
                  ScriptedResponse response, std::chrono::milliseconds delay) {
        auto step = [=, this] {
            if (!socket)
                return;
            if (index >= fragments.size()) {
                if (response.closeAfterSending) {
                    socket->setProperty(kServerClosing, true);
                    socket->flush();
                    socket->disconnectFromHost();
                } else {
                    connection->busy = false;
                }
                return;
            }
            socket->write(fragments[index]);
            socket->flush();
            sendNext(socket, connection, fragments, index + 1, response, response.fragmentDelay);
        };
        if (delay.count() > 0 || (index > 0 && response.fragmentSize > 0))
            QTimer::singleShot(delay, this, step);
        else
            step();
    }

    std::shared_ptr<Shared> shared_;
    QTcpServer* server_ = nullptr;
    QList<QPointer<QTcpSocket>> sockets_;
};

LoopbackHttpServer::LoopbackHttpServer() : shared_(std::make_shared<Shared>()) {
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("LoopbackHttpServer"));
    worker_ = new Worker(shared_);
    worker_->moveToThread(thread_);
    thread_->start();
    QSemaphore ready;
    QMetaObject::invokeMethod(worker_, [this, &ready] { worker_->start(&ready); });
    ready.acquire();
}

LoopbackHttpServer::~LoopbackHttpServer() {
    QMetaObject::invokeMethod(worker_, [w = worker_] {
        w->closeAll();
        delete w;
    }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete thread_;
}

quint16 LoopbackHttpServer::port() const {
    QMutexLocker lock(&shared_->mutex);
    return shared_->port;
}

QUrl LoopbackHttpServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

void LoopbackHttpServer::enqueue(const ScriptedResponse& response) {
    QMutexLocker lock(&shared_->mutex);
    shared_->queue.enqueue(response);
}

void LoopbackHttpServer::setHandler(std::function<ScriptedResponse(const RecordedRequest&)> handler) {
    QMutexLocker lock(&shared_->mutex);
    shared_->handler = std::move(handler);
}

QList<RecordedRequest> LoopbackHttpServer::requests() const {
    QMutexLocker lock(&shared_->mutex);
    return shared_->requests;
}

bool LoopbackHttpServer::waitForRequests(int count, std::chrono::milliseconds timeout) const {
    QMutexLocker lock(&shared_->mutex);
    QDeadlineTimer deadline(timeout);
    while (shared_->requests.size() < count) {
        if (!shared_->arrived.wait(&shared_->mutex, deadline))
            return shared_->requests.size() >= count;
    }
    return true;
}

int LoopbackHttpServer::clientAborts() const {
    QMutexLocker lock(&shared_->mutex);
    return shared_->clientAborts;
}

bool LoopbackHttpServer::waitForClientAborts(int count, std::chrono::milliseconds timeout) const {
    QMutexLocker lock(&shared_->mutex);
    QDeadlineTimer deadline(timeout);
    while (shared_->clientAborts < count) {
        if (!shared_->arrived.wait(&shared_->mutex, deadline))
            return shared_->clientAborts >= count;
    }
    return true;
}

void LoopbackHttpServer::closeAllConnections() {
    QMetaObject::invokeMethod(worker_, [w = worker_] { w->closeAll(); }, Qt::BlockingQueuedConnection);
}

} // namespace vontel::test
