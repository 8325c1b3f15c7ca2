/*
 * Cuts a byte stream into whole messages and builds the bytes to send. take() works on a buffer
 * its caller fills and never waits, while read() and write() stay on a descriptor until a whole
 * message has passed or the exchange fails. take() and read() refuse the same lengths. The time
 * stamp lies inside the message, so an answer is stamped before it is framed and unstamped after
 * it is taken.
 */
#include "ReaderMessages.h"

#include <QtEndian>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace vontel::platform::readermessages {

namespace {

constexpr qsizetype kLengthSize = 4;
constexpr qsizetype kStampSize = 8;

// One read may bring fewer bytes than asked for, so this goes on until size is used up. End of
// stream counts as failure, even partway through; a size of 0 succeeds at once, which lets an
// empty message through.
bool readAll(int descriptor, char* into, qsizetype size) {
    while (size > 0) {
        const ssize_t got = ::read(descriptor, into, size_t(size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        size -= got;
    }
    return true;
}

} // namespace

QByteArray framed(const QByteArray& message) {
    QByteArray frame(kLengthSize, Qt::Uninitialized);
    qToBigEndian(quint32(message.size()), frame.data());
    frame.append(message);
    return frame;
}

std::optional<QByteArray> take(QByteArray& buffer, bool& broken) {
    broken = false;
    if (buffer.size() < kLengthSize)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length > quint32(kMaxMessage)) {
        broken = true;
        return std::nullopt;
    }
    // Nothing is removed until the whole message is in, so the next call reads the same length
    // again: for a length of 10, the buffer must hold 14 bytes.
    if (buffer.size() < kLengthSize + qsizetype(length))
        return std::nullopt;
    QByteArray message = buffer.mid(kLengthSize, length);
    buffer.remove(0, kLengthSize + length);
    return message;
}

QByteArray stamped(const QByteArray& answer, std::chrono::steady_clock::time_point sentAt) {
    QByteArray message(kStampSize, Qt::Uninitialized);
    // Always nanoseconds, whatever the clock's own tick, since unstamped() counts on that unit.
    qToBigEndian(qint64(std::chrono::nanoseconds(sentAt.time_since_epoch()).count()), message.data());
    message.append(answer);
    return message;
}

std::optional<std::pair<std::chrono::steady_clock::time_point, QByteArray>> unstamped(const QByteArray& message) {
    if (message.size() < kStampSize)
        return std::nullopt;
    const std::chrono::nanoseconds sentAt(qFromBigEndian<qint64>(message.constData()));
    return std::pair(std::chrono::steady_clock::time_point(
                         std::chrono::duration_cast<std::chrono::steady_clock::duration>(sentAt)),
                     message.mid(kStampSize));
}

std::optional<QByteArray> read(int descriptor) {
    char header[kLengthSize];
    if (!readAll(descriptor, header, kLengthSize))
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(header);
    // Checked before the allocation, so a broken length never sets the size of the buffer.
    if (length > quint32(kMaxMessage))
        return std::nullopt;
    QByteArray message(qsizetype(length), Qt::Uninitialized);
    if (!readAll(descriptor, message.data(), message.size()))
        return std::nullopt;
    return message;
}

bool write(int descriptor, const QByteArray& message) {
    const QByteArray frame = framed(message);
    const char* from = frame.constData();
    qsizetype left = frame.size();
    while (left > 0) {
        // Not a signal that ends the reader when the program has gone: an error instead.
        const ssize_t sent = ::send(descriptor, from, size_t(left), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        // send() may take only part of the frame; the next turn goes on from the first byte not
        // yet sent.
        from += sent;
        left -= sent;
    }
    return true;
}

} // namespace vontel::platform::readermessages
