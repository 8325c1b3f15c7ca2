#include "providers/StreamReader.h"

#include "providers/ErrorPage.h"
#include "providers/NetworkAccess.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

namespace vontel::providers {

namespace {

// cancel() disconnects before it aborts, so a cancelled transfer reported here is the idle
// time-out expiring.
LLMError transportFailure(QNetworkReply::NetworkError error) {
    if (error == QNetworkReply::OperationCanceledError)
        return LLMError::timedOut();
    return LLMError::networkError(error == QNetworkReply::NoError ? QNetworkReply::UnknownNetworkError : error);
}

// How much of an error reply past the part that is judged is read and dropped before the transfer
// is cut short after all.
constexpr qint64 kErrorDrainLimit = 1024 * 1024;

// The network thread reports an error status only once it has read the whole reply, and aborting a
// reply whose report is already on its way gives it a second error, which Qt warns about. So the
// rest of an error reply is read to its end and dropped; only one that goes on and on is aborted,
// long before its end.
void drainErrorReply(QNetworkReply* reply) {
    auto drained = std::make_shared<qint64>(0);
    const auto drop = [reply, drained] {
        *drained += reply->skip(reply->bytesAvailable());
        if (*drained > kErrorDrainLimit)
            reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, drop);
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    drop();
}

} // namespace

StreamReader::StreamReader(const QNetworkRequest& request, const QByteArray& body, LineParser parseLine,
                           QObject* parent)
    : QObject(parent), m_parseLine(parseLine) {
    start(request, body);
}

StreamReader::~StreamReader() { release(); }

void StreamReader::start(const QNetworkRequest& request, const QByteArray& body) {
    if (!NetworkAccess::isHttpUrl(request.url())) {
        // Nothing but HTTP could answer; say so once the caller has had a chance to connect.
        QMetaObject::invokeMethod(this, [this] { finishWith(LLMError::invalidResponse()); }, Qt::QueuedConnection);
        return;
    }
    m_reply = NetworkAccess::manager().post(request, body);
    connect(m_reply, &QNetworkReply::readyRead, this, &StreamReader::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &StreamReader::onFinished);
}

void StreamReader::cancel() {
    m_done = true;
    release();
}

void StreamReader::release() {
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    if (m_phase == Phase::errorBody && !reply->isFinished()) {
        drainErrorReply(reply);
        return;
    }
    reply->abort();
    reply->deleteLater();
}

bool StreamReader::enterBody() {
    const std::optional<int> status = NetworkAccess::statusOf(m_reply);
    if (!status) {
        finishWith(LLMError::invalidResponse());
        return false;
    }
    m_status = *status;
    m_phase = (m_status >= 200 && m_status <= 299) ? Phase::body : Phase::errorBody;
    return true;
}

void StreamReader::onReadyRead() {
    if (m_done || !m_reply)
        return;
    if (m_phase == Phase::head && !enterBody())
        return;
    if (m_phase == Phase::errorBody) {
        collectErrorBody();
        if (m_errorBody.size() >= kErrorBodyLimit)
            failWithStatus();
        return;
    }
    const QByteArray bytes = m_reply->readAll();
    m_bodyBytes += bytes.size();
    if (!m_splitter.feed(bytes, [this](QByteArrayView line) { return handleLine(line); }))
        finishWith(m_lineError);
}

bool StreamReader::handleLine(QByteArrayView line) {
    const StreamLineResult result = m_parseLine(line);
    switch (result.kind) {
    case StreamLineResult::Kind::chunk:
        if (!result.text.isEmpty())
            emit piece(result.text);
        // A consumer may cancel from inside the slot.
        return !m_done;
    case StreamLineResult::Kind::ignore:
        return !m_done;
    case StreamLineResult::Kind::finish:
        return false;
    case StreamLineResult::Kind::error:
        m_lineError = LLMError::apiError(result.text);
        return false;
    }
    return false;
}

void StreamReader::collectErrorBody() {
    const qsizetype wanted = kErrorBodyLimit - m_errorBody.size();
    if (wanted > 0)
        m_errorBody += m_reply->read(wanted);
}

void StreamReader::failWithStatus() {
    std::optional<QString> message;
    if (!m_errorBody.isEmpty()) {
        message = NetworkAccess::jsonErrorMessage(m_errorBody);
        if (!message && ErrorPage::isHtml(m_errorBody)) {
            // An error page is shown by what it says, not by its markup.
            if (const std::optional<QString> headline = ErrorPage::headline(m_errorBody))
                message = ErrorPage::statusMessage(m_status, *headline);
        } else if (!message) {
            message = NetworkAccess::decodeUtf8(m_errorBody);
        }
    }
    finishWith(LLMError::apiError(message ? *message : QStringLiteral("HTTP %1").arg(m_status)));
}

void StreamReader::onFinished() {
    if (m_done || !m_reply)
        return;
    const QNetworkReply::NetworkError error = m_reply->error();
    // Only the idle time-out closes the reply before it ends here; what it held is gone with it.
    if (!m_reply->isOpen()) {
        finishWith(transportFailure(error));
        return;
    }
    if (m_phase == Phase::head) {
        if (!NetworkAccess::statusOf(m_reply)) {
            finishWith(transportFailure(error));
            return;
        }
        if (!enterBody())
            return;
    }
    if (m_phase == Phase::errorBody) {
        collectErrorBody();
        if (m_errorBody.size() < kErrorBodyLimit && NetworkAccess::isTransportError(error))
            finishWith(transportFailure(error));
        else
            failWithStatus();
        return;
    }
    const auto onLine = [this](QByteArrayView line) { return handleLine(line); };
    const QByteArray rest = m_reply->readAll();
    m_bodyBytes += rest.size();
    if (!m_splitter.feed(rest, onLine)) {
        finishWith(m_lineError);
        return;
    }
    if (error != QNetworkReply::NoError) {
        finishWith(transportFailure(error));
        return;
    }
    if (NetworkAccess::isShortOfContentLength(m_reply, m_bodyBytes)) {
        finishWith(LLMError::networkError(QNetworkReply::RemoteHostClosedError));
        return;
    }
    m_splitter.finish(onLine);
    finishWith(m_lineError);
}

void StreamReader::finishWith(std::optional<LLMError> error) {
    if (m_done)
        return;
    m_done = true;
    release();
    if (error)
        emit failed(*error);
    else
        emit finished();
}

} // namespace vontel::providers
