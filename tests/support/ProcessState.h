#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vontel::test {

// Ended: gone, or a zombie nobody has waited for yet ("pid (comm) state …"; comm may hold ") ").
inline bool processEnded(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(')') + 2;
    return state < line.size() && (line[state] == 'Z' || line[state] == 'X');
}

// Whether the process has a file whose path holds `library` mapped.
inline bool processMaps(qint64 pid, const char* library) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

} // namespace vontel::test
