#pragma once

#include <QtGlobal>

namespace vontel::platform {

// An X server time, in milliseconds: an event's, or one the server gave for a change of ours. A
// selection's owner may refuse a request older than its ownership.
using ServerTime = quint32;

// Whether a is later than b. Server times wrap around after 49 days: of two times, the later is the one
// less than half the range ahead.
constexpr bool serverTimeLater(ServerTime a, ServerTime b) { return a != b && ServerTime(a - b) < 0x80000000u; }

} // namespace vontel::platform
