#include "AccessibilityReaderProcess.h"

#include "core/VontelLog.h"
#include "platform/ChildEnvironment.h"
#include "platform/reader/ReaderMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vontel::platform {

using namespace std::chrono_literals;

namespace {

const QString kReaderName = QStringLiteral("vontel-accessibility-reader");
// A reader that ends sooner than this after its start is started again only when a question needs it,
// so that one that cannot run is not started over and over.
constexpr std::chrono::milliseconds kSteadyLife = 1s;

// How often readers ended and not yet reaped are looked for: a killed process ends a moment later.
constexpr std::chrono::milliseconds kReapEvery = 20ms;

// Readers killed and not yet reaped: never waited for.
std::vector<pid_t>& ended() {
    static std::vector<pid_t> pids;
    return pids;
}

QString howItEnded(int status) {
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = ::strsignal(signal);
        return QStringLiteral("by signal %1 (%2)").arg(signal).arg(QString::fromLocal8Bit(name ? name : "unknown"));
    }
    return QStringLiteral("with exit status %1").arg(WEXITSTATUS(status));
}

// Whether readers ended are left to reap.
bool reapEnded() {
    auto& pids = ended();
    std::erase_if(pids, [](pid_t pid) {
        int status = 0;
        const pid_t result = ::waitpid(pid, &status, WNOHANG);
        if (result == pid)
            VontelLog::log(QStringLiteral("Accessibility reader %1 ended %2").arg(pid).arg(howItEnded(status)));
        return result == pid || (result < 0 && errno == ECHILD);
    });
    return !pids.empty();
}

} // namespace

AccessibilityReaderProcess::AccessibilityReaderProcess(QString program, QObject* parent)
    : QObject(parent), m_program(std::move(program)) {
    m_bound.setSingleShot(true);
    m_bound.setTimerType(Qt::PreciseTimer);
    connect(&m_bound, &QTimer::timeout, this, [this] { replaceReader(Failure::unansweredInTime); });
    m_reap.setInterval(kReapEvery);
    connect(&m_reap, &QTimer::timeout, this, [this] {
        if (!reapEnded())
            m_reap.stop();
    });
    startSoon();
}

AccessibilityReaderProcess::~AccessibilityReaderProcess() { endReader(); }

QString AccessibilityReaderProcess::installedProgram() {
    const QString folder = QCoreApplication::applicationDirPath();
    const QStringList candidates = {
        folder + QLatin1Char('/') + kReaderName,
        QDir::cleanPath(folder + QStringLiteral("/" VONTEL_READER_FROM_PROGRAM "/") + kReaderName),
    };
    for (const QString& candidate : candidates) {
        const QFileInfo file(candidate);
        if (file.isFile() && file.isExecutable())
            return file.absoluteFilePath();
    }
    return {};
}

void AccessibilityReaderProcess::ask(QByteArray question, std::chrono::milliseconds bound, Answered answered) {
    m_waiting.push_back(Question{std::move(question), bound, std::move(answered)});
    if (m_pid)
        sendNext();
    else
        startSoon();
}

std::optional<qint64> AccessibilityReaderProcess::processId() const {
    return m_pid ? std::optional<qint64>(m_pid) : std::nullopt;
}

void AccessibilityReaderProcess::startSoon() {
    if (m_startQueued)
        return;
    m_startQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_startQueued = false;
        if (!m_pid && !launch()) {
            // Nothing can be asked: every question waiting goes unanswered.
            std::deque<Question> waiting = std::exchange(m_waiting, {});
            for (Question& question : waiting)
                question.answered(std::nullopt);
            return;
        }
        sendNext();
    });
}

bool AccessibilityReaderProcess::launch() {
    if (reapEnded())
        m_reap.start();
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    // The reader finds its end at a fixed number, which a duplication onto itself would leave closing on exec.
    if (ends[1] == readermessages::kReaderSocket) {
        const int moved = ::fcntl(ends[1], F_DUPFD_CLOEXEC, readermessages::kReaderSocket + 1);
        ::close(ends[1]);
        ends[1] = moved;
    }
    if (ends[1] < 0) {
        ::close(ends[0]);
        return false;
    }
    const QByteArray program = QFile::encodeName(m_program);
    const QByteArray parent = QByteArray::number(qint64(::getpid()));
    char* const argv[] = {const_cast<char*>(program.constData()), const_cast<char*>("--parent"),
                          const_cast<char*>(parent.constData()), nullptr};
    const QList<QByteArray> environment = childEnvironment();
    std::vector<char*> envp;
    envp.reserve(std::size_t(environment.size()) + 1);
    for (const QByteArray& entry : environment)
        envp.push_back(const_cast<char*>(entry.constData()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], readermessages::kReaderSocket);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int failed = m_program.isEmpty() ? ENOENT
                                           : ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (failed) {
        ::close(ends[0]);
        if (!m_failureLogged) {
            m_failureLogged = true;
            const QString why = m_program.isEmpty() ? QStringLiteral("not installed") : m_program;
            VontelLog::log(QStringLiteral("Accessibility reader could not be started: ") + why);
            // Said where whoever started the program looks first: every capture is left to the copy.
            std::fprintf(stderr, "vontel: the accessibility reader (%s) could not be started: %s; selected text is "
                                 "taken by the copy alone\n",
                         qPrintable(kReaderName), qPrintable(why));
        }
        return false;
    }
    m_pid = pid;
    m_startedAt = std::chrono::steady_clock::now();
    m_socket = new QLocalSocket(this);
    m_socket->setSocketDescriptor(ends[0], QLocalSocket::ConnectedState, QIODevice::ReadWrite);
    connect(m_socket, &QLocalSocket::readyRead, this, &AccessibilityReaderProcess::readAnswers);
    // Queued: a write that finds the reader gone must not answer from within ask(). A reader already
    // replaced by then is not this one.
    const quint64 reader = ++m_readers;
    const auto readerFailed = [this, reader] {
        if (reader == m_readers)
            replaceReader(Failure::ended);
    };
    connect(m_socket, &QLocalSocket::disconnected, this, readerFailed, Qt::QueuedConnection);
    connect(m_socket, &QLocalSocket::errorOccurred, this, readerFailed, Qt::QueuedConnection);
    return true;
}

void AccessibilityReaderProcess::sendNext() {
    if (m_out || m_waiting.empty() || !m_socket)
        return;
    m_out = std::move(m_waiting.front());
    m_waiting.pop_front();
    // Taken before the write: the reader may answer, stamped with its time, before the flush returns.
    m_sentAt = std::chrono::steady_clock::now();
    m_socket->write(readermessages::framed(m_out->message));
    // At once, not when the event loop next turns: the main thread may be busy for a while.
    m_socket->flush();
    m_bound.start(m_out->bound);
}

void AccessibilityReaderProcess::readAnswers() {
    if (!m_socket)
        return;
    m_received += m_socket->readAll();
    while (m_socket) {
        bool broken = false;
        std::optional<QByteArray> answer = readermessages::take(m_received, broken);
        auto stamped = answer ? readermessages::unstamped(*answer) : std::nullopt;
        if (broken || (answer && (!m_out || !stamped))) {
            replaceReader(Failure::brokeTheExchange);
            return;
        }
        if (!answer)
            return;
        m_bound.stop();
        m_lastAnswerTook = stamped->first - m_sentAt;
        Question answeredQuestion = std::move(*m_out);
        m_out.reset();
        answeredQuestion.answered(std::move(stamped->second));
        sendNext();
    }
}

void AccessibilityReaderProcess::replaceReader(Failure failure) {
    if (!m_pid)
        return;
    const QString what = failure == Failure::unansweredInTime ? QStringLiteral("gave no answer in time")
                         : failure == Failure::brokeTheExchange ? QStringLiteral("broke the exchange")
                                                                : QStringLiteral("ended");
    VontelLog::log(QStringLiteral("Accessibility reader %1 %2: it is replaced").arg(m_pid).arg(what));
    const bool steady = std::chrono::steady_clock::now() - m_startedAt >= kSteadyLife;
    endReader();
    if (m_out) {
        Question failed = std::move(*m_out);
        m_out.reset();
        failed.answered(std::nullopt);
    }
    if (steady || !m_waiting.empty())
        startSoon();
}

void AccessibilityReaderProcess::endReader() {
    m_bound.stop();
    if (m_socket)
        m_socket->disconnect(this);
    if (m_pid) {
        // Killed, even while stopped; never waited for. Killed before its socket closes, or a reader
        // woken by the end of its questions could leave first, and the log would tell an end of its own.
        ::kill(pid_t(m_pid), SIGKILL);
        ended().push_back(pid_t(m_pid));
        m_pid = 0;
    }
    if (m_socket) {
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_received.clear();
    if (reapEnded())
        m_reap.start();
}

} // namespace vontel::platform
