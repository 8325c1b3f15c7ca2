#pragma once

#include <QByteArray>

#include <chrono>
#include <optional>
#include <utility>

namespace vontel::platform {

// How the program and its accessibility reader put messages on the socket between them: each message
// is its length in four bytes, most significant first, then that many bytes.
namespace readermessages {

// The largest message either side takes: a selection of a whole book is a few megabytes.
constexpr qsizetype kMaxMessage = 64 * 1024 * 1024;
// The descriptor the reader finds its end of the socket on.
constexpr int kReaderSocket = 3;

QByteArray framed(const QByteArray& message);
// Takes the first whole message off the front of buffer; nullopt while it has not all come. A length
// past kMaxMessage is no message at all: broken is set and the buffer is left as it was.
std::optional<QByteArray> take(QByteArray& buffer, bool& broken);

// An answer carries the time the reader sent it, on the monotonic clock both processes share, ahead of
// its bytes: how long the reader took shows apart from how long the program took to take it.
QByteArray stamped(const QByteArray& answer, std::chrono::steady_clock::time_point sentAt);
// Nullopt when the message is too short to carry a time.
std::optional<std::pair<std::chrono::steady_clock::time_point, QByteArray>> unstamped(const QByteArray& message);

// The reader's side, on a blocking descriptor: nullopt once the other end has closed or sent a
// broken length.
std::optional<QByteArray> read(int descriptor);
bool write(int descriptor, const QByteArray& message);

} // namespace readermessages

} // namespace vontel::platform
