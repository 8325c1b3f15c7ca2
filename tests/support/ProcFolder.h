#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace vontel::test {

// A stand-in for /proc with the processes a test names: each with the files it holds open, as the
// links of its fd folder, and its pid namespace; "self", the test, in the first namespace.
class ProcFolder {
public:
    static constexpr const char* kOurNamespace = "pid:[4026531836]";

    ProcFolder() { linkNamespace(QStringLiteral("self"), QLatin1String(kOurNamespace)); }

    QString path() const { return m_dir.path(); }

    // targets: where each open file's link points ("/dev/null", "/dev/ptmx", "socket:[12]").
    bool addProcess(qint64 processId, const QStringList& targets,
                    const QString& pidNamespace = QLatin1String(kOurNamespace)) {
        const QString fd = m_dir.filePath(QString::number(processId) + QStringLiteral("/fd"));
        if (!QDir().mkpath(fd) || !linkNamespace(QString::number(processId), pidNamespace))
            return false;
        for (int i = 0; i < targets.size(); ++i) {
            if (!QFile::link(targets[i], fd + QLatin1Char('/') + QString::number(i)))
                return false;
        }
        return true;
    }

    // The process's memory map, one mapped file a line as the kernel writes them.
    bool writeMaps(qint64 processId, const QStringList& files) {
        QFile maps(m_dir.filePath(QString::number(processId) + QStringLiteral("/maps")));
        if (!maps.open(QIODevice::WriteOnly))
            return false;
        for (const QString& file : files)
            maps.write("7f0000000000-7f0000001000 r-xp 00000000 08:01 1234                       " + file.toUtf8() + '\n');
        return true;
    }

private:
    bool linkNamespace(const QString& process, const QString& pidNamespace) {
        const QString ns = m_dir.filePath(process + QStringLiteral("/ns"));
        return QDir().mkpath(ns) && QFile::link(pidNamespace, ns + QStringLiteral("/pid"));
    }

    QTemporaryDir m_dir;
};

} // namespace vontel::test
