#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

namespace vontel::providers {

// Cuts a byte stream into lines as it arrives. LF, CRLF and a lone CR each end a line; the
// terminator is dropped. A line is handed out only once it is whole, as its raw UTF-8 bytes, so
// a character split between two reads is never cut: LF and CR never occur inside a multi-byte
// UTF-8 sequence. Not thread-safe; one splitter per stream.
class StreamLineSplitter {
public:
    using LineHandler = std::function<bool(QByteArrayView line)>;

    // Feeds the next bytes; calls `onLine` for every line completed by them. Stops early and
    // returns false as soon as `onLine` returns false (the rest of the bytes is then dropped).
    bool feed(QByteArrayView bytes, const LineHandler& onLine);

    // The body ended: hands out a last line that had no terminator, if any bytes are left.
    bool finish(const LineHandler& onLine);

private:
    QByteArray m_pending;
    // The previous read ended with CR: an LF opening the next read belongs to that terminator.
    bool m_skipLeadingLF = false;
};

} // namespace vontel::providers
