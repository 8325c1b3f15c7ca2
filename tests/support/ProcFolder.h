#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace vontel::test {

// A stand-in for /proc with the processes a test names: each with the files it holds open, as the
// links of its fd folder.
class ProcFolder {
public:
    QString path() const { return m_dir.path(); }

    // targets: where each open file's link points ("/dev/null", "/dev/ptmx", "socket:[12]").
    bool addProcess(qint64 processId, const QStringList& targets) {
        const QString fd = m_dir.filePath(QString::number(processId) + QStringLiteral("/fd"));
        if (!QDir().mkpath(fd))
            return false;
        for (int i = 0; i < targets.size(); ++i) {
            if (!QFile::link(targets[i], fd + QLatin1Char('/') + QString::number(i)))
                return false;
        }
        return true;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace vontel::test
