#pragma once

// VONTEL_SANITIZED_BUILD: built with a sanitizer whose run-time library has its own fatal-signal
// handler and signal stacks, which the program then leaves alone.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VONTEL_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VONTEL_SANITIZED_BUILD 1
#endif
#endif
