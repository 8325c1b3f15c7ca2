#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

class QLocalSocket;

namespace vontel::platform {

// The small process of ours that reads other applications' accessibility (vontel-accessibility-reader):
// it alone loads the accessibility library, which it runs on its own GLib loop, so this process leaves
// GLib, GTK and its environment to the desktop. Asked one question at a time over a socket pair that
// only the two processes hold; each answer comes within its bound or not at all. A reader that
// overruns a bound, breaks the exchange or ends is ended and started afresh, and the question it had
// has no answer. Letting go of this object kills the reader without waiting for it; the reader also
// ends with this process. How each reader ended, its exit status or its signal, is logged. Main thread.
class AccessibilityReaderProcess : public QObject {
    Q_OBJECT

public:
    // Called once, on the main thread, never from within ask(): with the answer, or nullopt.
    using Answered = std::function<void(std::optional<QByteArray>)>;

    // Starts the reader once the event loop turns: ahead of the first question, off the launch's path.
    explicit AccessibilityReaderProcess(QString program, QObject* parent = nullptr);
    ~AccessibilityReaderProcess() override;
    AccessibilityReaderProcess(const AccessibilityReaderProcess&) = delete;
    AccessibilityReaderProcess& operator=(const AccessibilityReaderProcess&) = delete;

    // The reader installed with this program: beside it (a build), or in its libexec folder (an
    // installation); empty when neither holds it.
    static QString installedProgram();

    // Questions asked while one is out wait their turn; a bound counts from when its question goes out.
    void ask(QByteArray question, std::chrono::milliseconds bound, Answered answered);
    // The reader running now.
    std::optional<qint64> processId() const;
    // How long the reader took over the last question it answered: from when the question went out
    // until the reader sent the answer, whether or not this process was free to take it then.
    std::optional<std::chrono::steady_clock::duration> lastAnswerTook() const { return m_lastAnswerTook; }

private:
    struct Question {
        QByteArray message;
        std::chrono::milliseconds bound;
        Answered answered;
    };

    enum class Failure { unansweredInTime, brokeTheExchange, ended };

    void startSoon();
    bool launch();
    void sendNext();
    void readAnswers();
    // The reader failed the question out, if any: it goes unanswered, and another reader takes over.
    // Both are logged, and later how the reader ended.
    void replaceReader(Failure failure);
    void endReader();

    QString m_program;
    qint64 m_pid = 0;
    // Counts the readers started.
    quint64 m_readers = 0;
    QLocalSocket* m_socket = nullptr;
    QByteArray m_received;
    std::deque<Question> m_waiting;
    std::optional<Question> m_out;
    std::chrono::steady_clock::time_point m_sentAt;
    std::optional<std::chrono::steady_clock::duration> m_lastAnswerTook;
    QTimer m_bound;
    // Turns while readers ended are not yet reaped, to log how each ended.
    QTimer m_reap;
    std::chrono::steady_clock::time_point m_startedAt;
    bool m_startQueued = false;
    bool m_failureLogged = false;
};

} // namespace vontel::platform
