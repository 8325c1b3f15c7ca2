#include "VontelLog.h"

#include <QDateTime>
#include <QDir>

#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace vontel {

namespace {

// The log holds captured text and model replies: only its owner may read it.
constexpr mode_t kLogFileMode = 0600;

struct LogState {
    std::mutex mutex;
    QString path;
    bool emptiedThisRun = false;
};

LogState& state() {
    static LogState s;
    return s;
}

QString defaultPath() { return QDir::homePath() + QStringLiteral("/.vontel.log"); }

// Opens owner-only; an existing file keeps its inode but loses any wider permissions.
int openLog(const QByteArray& path, int extraFlags) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | extraFlags, kLogFileMode);
    if (fd >= 0)
        ::fchmod(fd, kLogFileMode);
    return fd;
}

// Keeps the previous run's log beside the path, so the line a crash ended that run on survives this
// start (the one before goes), and empties the path for this run. Under the state's lock.
void beginRunLocked(LogState& s) {
    if (s.path.isEmpty())
        s.path = defaultPath();
    s.emptiedThisRun = true;
    const QByteArray path = QFile::encodeName(s.path);
    const QByteArray previous = path + ".1";
    if (::rename(path.constData(), previous.constData()) == 0)
        ::chmod(previous.constData(), kLogFileMode);
    const int fd = openLog(path, O_TRUNC);
    if (fd >= 0)
        ::close(fd);
}

void writeAll(int fd, const QByteArray& data) {
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        p += n;
        left -= n;
    }
}

} // namespace

QString VontelLog::logFilePath() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.path.isEmpty())
        s.path = defaultPath();
    return s.path;
}

void VontelLog::redirectForTesting(const QString& path) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.path = path;
    s.emptiedThisRun = false;
}

void VontelLog::beginRun() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.emptiedThisRun)
        beginRunLocked(s);
}

void VontelLog::log(const QString& message) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    const QByteArray line = (QLatin1Char('[') + stamp + QStringLiteral("] ") + message + QLatin1Char('\n')).toUtf8();

    LogState& s = state();
    // One lock around the whole append: two threads must never interleave or overwrite each other's lines.
    std::lock_guard lock(s.mutex);
    if (!s.emptiedThisRun)
        beginRunLocked(s);
    const QByteArray path = QFile::encodeName(s.path);
    // O_CREAT also recreates a log deleted while we run, holding just this line.
    const int fd = openLog(path, O_APPEND);
    if (fd < 0)
        return;
    writeAll(fd, line);
    ::close(fd);
}

} // namespace vontel
