#pragma once

#include "providers/LLMProvider.h"

#include <chrono>
#include <functional>

namespace vontel::providers {

// The time limits of a client's requests and the clock of its time budget. The shared clients
// use the defaults; tests shorten the limits or drive the clock.
struct ServiceOptions {
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Idle time-outs: a transfer fails when no byte moves for this long.
    std::chrono::milliseconds validateTimeout = kValidateTimeout;
    std::chrono::milliseconds requestTimeout = kRequestTimeout;
    // Monotonic.
    Clock clock = [] { return std::chrono::steady_clock::now(); };
};

} // namespace vontel::providers
