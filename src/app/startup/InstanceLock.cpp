/*
 * Turns a display name into a lock file name, opens that file in the given folder and tries once
 * to take an exclusive flock on it without waiting. The winner writes its process id into the file
 * and keeps the descriptor open until destruction; a loser reads the id there and closes its own
 * descriptor.
 */
#include "app/startup/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vontel {

namespace {

// Like the log, the file is its owner's alone.
constexpr mode_t kLockFileMode = 0600;

} // namespace

QString InstanceLock::fileName(const QByteArray& display) {
    const QString name = QString::fromLocal8Bit(display);
    QString key = QSysInfo::machineHostName();
    // The last colon splits host from number: on machine "desk", "far:10.0" gives "desk-far:10",
    // while "wayland-0", with no colon, gives "desk-wayland-0".
    if (const qsizetype colon = name.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        const QString host = name.left(colon);
        QString number = name.mid(colon + 1);
        // The screen does not make another display.
        if (const qsizetype dot = number.indexOf(QLatin1Char('.')); dot >= 0)
            number.truncate(dot);
        if (!host.isEmpty() && host != QLatin1String("unix"))
            key += QLatin1Char('-') + host;
        key += QLatin1Char(':') + number;
    } else {
        key += QLatin1Char('-') + name;
    }
    key.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral(".vontel-") + key + QStringLiteral(".lock");
}

InstanceLock::InstanceLock(const QString& folder, const QByteArray& display)
    : m_path(QDir(folder).filePath(fileName(display))) {
    const QByteArray path = QFile::encodeName(m_path);
    // Close-on-exec: a browser or reader started by the program must not keep the lock after it ends.
    m_descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, kLockFileMode);
    if (m_descriptor < 0)
        return;
    int locked;
    do
        locked = ::flock(m_descriptor, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        if (errno == EWOULDBLOCK) {
            m_held = false;
            char text[32] = {};
            // The holder may have locked the file but not yet written its id; the text then is no
            // number and m_holder stays unset.
            const ssize_t length = ::pread(m_descriptor, text, sizeof text - 1, 0);
            bool number = false;
            const qint64 pid = QByteArray(text, length > 0 ? length : 0).trimmed().toLongLong(&number);
            if (number && pid > 0)
                m_holder = pid;
        }
        ::close(m_descriptor);
        m_descriptor = -1;
        return;
    }
    // For the message of a second start.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    // Emptied first, since "98" and a newline written over "12345" would leave digits of the old
    // id behind.
    if (::ftruncate(m_descriptor, 0) == 0 && ::pwrite(m_descriptor, pid.constData(), std::size_t(pid.size()), 0) < 0)
        (void)::ftruncate(m_descriptor, 0);
}

InstanceLock::~InstanceLock() {
    // Closing lets go of the lock. The file stays, as a start after its removal could lock a new
    // file beside one still held.
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

} // namespace vontel
