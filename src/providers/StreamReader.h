#pragma once

#include "providers/LLMError.h"
#include "providers/StreamLineParser.h"
#include "providers/StreamLineSplitter.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>

class QNetworkReply;

namespace vontel::providers {

// Sends one prepared request whose reply is an event stream and reads it line by line as it
// arrives: `piece` for each non-empty text, then exactly one of `finished` or `failed`.
// Lives on the main thread, where the network manager delivers. After cancel() nothing is
// emitted and the transfer is aborted.
class StreamReader : public QObject {
    Q_OBJECT
public:
    using LineParser = StreamLineResult (*)(QByteArrayView line);

    // Bytes of an error reply that are read to find its message.
    static constexpr qsizetype kErrorBodyLimit = 8192;

    StreamReader(const QNetworkRequest& request, const QByteArray& body, LineParser parseLine,
                 QObject* parent = nullptr);
    ~StreamReader() override;

    void cancel();

signals:
    void piece(const QString& text);
    void finished();
    void failed(const vontel::providers::LLMError& error);

private:
    enum class Phase { head, body, errorBody };

    void start(const QNetworkRequest& request, const QByteArray& body);
    void onReadyRead();
    void onFinished();
    bool enterBody();
    bool handleLine(QByteArrayView line);
    void collectErrorBody();
    void failWithStatus();
    void finishWith(std::optional<LLMError> error);
    void release();

    LineParser m_parseLine;
    QPointer<QNetworkReply> m_reply;
    StreamLineSplitter m_splitter;
    Phase m_phase = Phase::head;
    int m_status = 0;
    QByteArray m_errorBody;
    qint64 m_bodyBytes = 0;
    std::optional<LLMError> m_lineError;
    bool m_done = false;
};

} // namespace vontel::providers
