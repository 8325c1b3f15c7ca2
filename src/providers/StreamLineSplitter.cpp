/*
 * Splits arriving bytes into lines for a callback and carries an unfinished line over to the next
 * read. Reads must be fed in order, with finish() called after the last one to release what is
 * left.
 */
#include "providers/StreamLineSplitter.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vontel::providers {

bool StreamLineSplitter::feed(QByteArrayView bytes, const LineHandler& onLine) {
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    if (m_skipLeadingLF && size > 0) {
        m_skipLeadingLF = false;
        if (data[0] == '\n')
            start = 1;
    }
    qsizetype pos = start;
    // Next LF and next CR at or after `pos`, each found once and reused, so a read framed only by
    // one of the two terminators is still scanned in linear time.
    qsizetype nextLF = -1;
    qsizetype nextCR = -1;
    auto find = [&](char c, qsizetype& cached) {
        // A cached value equal to size means the terminator is absent from the rest, so it is not
        // searched for again.
        if (cached < pos && cached != size) {
            const void* hit = std::memchr(data + pos, c, size_t(size - pos));
            cached = hit ? static_cast<const char*>(hit) - data : size;
        }
        return cached;
    };
    while (pos < size) {
        // For the bytes a, CR, LF, b, end is 1, the LF at 2 is skipped below, and b is kept as
        // pending.
        const qsizetype end = std::min(find('\n', nextLF), find('\r', nextCR));
        if (end == size)
            break;

        bool keepGoing;
        // With nothing carried over, the line is a view into the caller's bytes, without a copy.
        if (m_pending.isEmpty()) {
            keepGoing = onLine(QByteArrayView(data + pos, end - pos));
        } else {
            m_pending.append(data + pos, end - pos);
            const QByteArray line = std::exchange(m_pending, {});
            keepGoing = onLine(line);
        }
        pos = end + 1;
        if (data[end] == '\r') {
            if (pos < size) {
                if (data[pos] == '\n')
                    ++pos;
            } else {
                m_skipLeadingLF = true;
            }
        }
        if (!keepGoing)
            return false;
    }
    if (pos < size)
        m_pending.append(data + pos, size - pos);
    return true;
}

bool StreamLineSplitter::finish(const LineHandler& onLine) {
    m_skipLeadingLF = false;
    if (m_pending.isEmpty())
        return true;
    const QByteArray line = std::exchange(m_pending, {});
    return onLine(line);
}

} // namespace vontel::providers
