// A library that runs code of the program that loads it while it is being loaded (its constructor
// runs inside dlopen), and, as that code asks, starts a thread of its own and waits for it, or fails.
#include <pthread.h>

#include <cstdint>

extern "C" int vontelTestWhileLoading();

namespace {

volatile int* volatile g_nowhere = reinterpret_cast<volatile int*>(std::uintptr_t(0x10));

void* doNothing(void*) { return nullptr; }

} // namespace

extern "C" [[gnu::noinline]] void vontelTestFailWhileLoading() {
    *g_nowhere = 1;
    // No tail call: the function's own frame stays on the stack.
    g_nowhere = nullptr;
}

[[gnu::constructor]] static void whileLoading() {
    switch (vontelTestWhileLoading()) {
    case 1: {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, doNothing, nullptr) == 0)
            pthread_join(thread, nullptr);
        break;
    }
    case 2:
        vontelTestFailWhileLoading();
        break;
    default:
        break;
    }
}
