#include "providers/StreamReader.h"

#include "providers/NetworkAccess.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace vontel::providers {

namespace {

// cancel() disconnects before it aborts, so a cancelled transfer reported here is the idle
// time-out expiring.
LLMError transportFailure(QNetworkReply::NetworkError error) {
    if (error == QNetworkReply::OperationCanceledError)
        return LLMError::timedOut();
    return LLMError::networkError(error == QNetworkReply::NoError ? QNetworkReply::UnknownNetworkError : error);
}

} // namespace

StreamReader::StreamReader(const QNetworkRequest& request, const QByteArray& body, LineParser parseLine,
                           QObject* parent)
    : QObject(parent), parseLine_(parseLine) {
    start(request, body);
}

StreamReader::~StreamReader() { release(); }

void StreamReader::start(const QNetworkRequest& request, const QByteArray& body) {
    if (!NetworkAccess::isHttpUrl(request.url())) {
        // Nothing but HTTP could answer; say so once the caller has had a chance to connect.
        QMetaObject::invokeMethod(this, [this] { finishWith(LLMError::invalidResponse()); }, Qt::QueuedConnection);
        return;
    }
    reply_ = NetworkAccess::manager().post(request, body);
    connect(reply_, &QNetworkReply::readyRead, this, &StreamReader::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &StreamReader::onFinished);
}

void StreamReader::cancel() {
    done_ = true;
    release();
}

void StreamReader::release() {
    if (!reply_)
        return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

bool StreamReader::enterBody() {
    const std::optional<int> status = NetworkAccess::statusOf(reply_);
    if (!status) {
        finishWith(LLMError::invalidResponse());
        return false;
    }
    status_ = *status;
    phase_ = (status_ >= 200 && status_ <= 299) ? Phase::body : Phase::errorBody;
    return true;
}

void StreamReader::onReadyRead() {
    if (done_ || !reply_)
        return;
    if (phase_ == Phase::head && !enterBody())
        return;
    if (phase_ == Phase::errorBody) {
        collectErrorBody();
        if (errorBody_.size() >= kErrorBodyLimit)
            failWithStatus();
        return;
    }
    const QByteArray bytes = reply_->readAll();
    bodyBytes_ += bytes.size();
    if (!splitter_.feed(bytes, [this](QByteArrayView line) { return handleLine(line); }))
        finishWith(lineError_);
}

bool StreamReader::handleLine(QByteArrayView line) {
    const StreamLineResult result = parseLine_(line);
    switch (result.kind) {
    case StreamLineResult::Kind::chunk:
        if (!result.text.isEmpty())
            emit piece(result.text);
        // A consumer may cancel from inside the slot.
        return !done_;
    case StreamLineResult::Kind::ignore:
        return !done_;
    case StreamLineResult::Kind::finish:
        return false;
    case StreamLineResult::Kind::error:
        lineError_ = LLMError::apiError(result.text);
        return false;
    }
    return false;
}

void StreamReader::collectErrorBody() {
    const qsizetype wanted = kErrorBodyLimit - errorBody_.size();
    if (wanted > 0)
        errorBody_ += reply_->read(wanted);
}

void StreamReader::failWithStatus() {
    std::optional<QString> message;
    if (!errorBody_.isEmpty()) {
        message = NetworkAccess::jsonErrorMessage(errorBody_);
        if (!message)
            message = NetworkAccess::decodeUtf8(errorBody_);
    }
    finishWith(LLMError::apiError(message ? *message : QStringLiteral("HTTP %1").arg(status_)));
}

void StreamReader::onFinished() {
    if (done_ || !reply_)
        return;
    const QNetworkReply::NetworkError error = reply_->error();
    if (phase_ == Phase::head) {
        if (!NetworkAccess::statusOf(reply_)) {
            finishWith(transportFailure(error));
            return;
        }
        if (!enterBody())
            return;
    }
    if (phase_ == Phase::errorBody) {
        collectErrorBody();
        if (errorBody_.size() < kErrorBodyLimit && NetworkAccess::isTransportError(error))
            finishWith(transportFailure(error));
        else
            failWithStatus();
        return;
    }
    const auto onLine = [this](QByteArrayView line) { return handleLine(line); };
    const QByteArray rest = reply_->readAll();
    bodyBytes_ += rest.size();
    if (!splitter_.feed(rest, onLine)) {
        finishWith(lineError_);
        return;
    }
    if (error != QNetworkReply::NoError) {
        finishWith(transportFailure(error));
        return;
    }
    if (NetworkAccess::isShortOfContentLength(reply_, bodyBytes_)) {
        finishWith(LLMError::networkError(QNetworkReply::RemoteHostClosedError));
        return;
    }
    splitter_.finish(onLine);
    finishWith(lineError_);
}

void StreamReader::finishWith(std::optional<LLMError> error) {
    if (done_)
        return;
    done_ = true;
    release();
    if (error)
        emit failed(*error);
    else
        emit finished();
}

} // namespace vontel::providers
