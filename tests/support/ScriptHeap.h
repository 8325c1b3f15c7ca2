#pragma once

#include <QByteArray>
#include <QFile>

namespace vontel::test {

// What the process's script engines hold resident in their heaps, which lie in mappings of their
// own ("JSGCHeap", the name Qt 6.4's engine gives them), in kB; -1 when the process's maps cannot
// be read.
inline long scriptHeapResidentKb() {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    long total = 0;
    bool inHeap = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const qsizetype dash = line.indexOf('-');
        if (dash > 0 && dash < line.indexOf(' '))
            inHeap = line.contains("JSGCHeap");
        else if (inHeap && line.startsWith("Rss:"))
            total += line.mid(4).trimmed().split(' ').front().toLong();
    }
    return total;
}

}  // namespace vontel::test
