#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vontel {

// One running program per user and display. A second one would show a second tray icon, find every
// shortcut taken, and begin the log afresh under the first, whose previous run's log (and any crash
// line in it) would be lost. The first holds an advisory lock on a file beside the log, named for the
// display, for as long as it runs; the kernel lets go of it however the program ends. Taken before
// the first log line; main thread.
class InstanceLock {
public:
    // The lock of this display in this folder (the log's). `display` as in DISPLAY (or WAYLAND_DISPLAY).
    InstanceLock(const QString& folder, const QByteArray& display);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False only where another process holds the lock; a file that cannot be made or locked lets the
    // program run, as it would have without the check.
    bool held() const { return m_held; }
    // The process that holds the lock, where it has said so.
    std::optional<qint64> holder() const { return m_holder; }
    QString path() const { return m_path; }

    // The lock file's name: one display reached in different ways (":0", ":0.0", "unix:0") gives one
    // name, and the machine's name keeps a home shared between machines apart.
    static QString fileName(const QByteArray& display);

private:
    QString m_path;
    int m_descriptor = -1;
    bool m_held = true;
    std::optional<qint64> m_holder;
};

} // namespace vontel
