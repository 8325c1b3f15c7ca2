#pragma once

#include <QtGlobal>

namespace vontel::platform {

// An X server time, in milliseconds: an event's, or one the server gave for a change of ours. A
// selection's owner may refuse a request older than its ownership.
using ServerTime = quint32;

} // namespace vontel::platform
