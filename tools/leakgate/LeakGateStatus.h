#pragma once

// The gated side of the leak gate: a program that the gate runs says its own exit status, which
// LeakSanitizer replaces with the gate's exit code once it has reported leaks. Plain C library
// only, so test mains and probes can include it as it is.
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vontel::sanitizers {

// Where the gate wants the status written; unset outside a gated run.
inline constexpr const char* kOwnStatusVariable = "VONTEL_LEAK_GATE_STATUS";

// Call early in main: the status is written as the program exits, before the leak check, which
// the sanitizer registered before main ran and so runs after every handler registered here.
inline void reportOwnExitStatus() {
    const char* path = std::getenv(kOwnStatusVariable);
    if (path == nullptr || *path == '\0')
        return;
    // Held outside the heap: a copy the exit handler frees no more would be a leak of ours.
    static char file[4096];
    if (std::strlen(path) >= sizeof file)
        return;
    std::strcpy(file, path);
    on_exit(
        [](int status, void* target) {
            if (std::FILE* out = std::fopen(static_cast<const char*>(target), "w")) {
                std::fprintf(out, "%d\n", status);
                std::fclose(out);
            }
        },
        file);
}

} // namespace vontel::sanitizers
