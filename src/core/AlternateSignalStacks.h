#pragma once

namespace vontel {

// A thread whose stack has overflowed can run a signal handler only on a stack of its own, set up
// beforehand in that thread. install() gives the calling thread one, and every thread started
// after it through pthread_create one as well: Qt's threads and thread pools, GLib's, the web
// engine's, whichever library starts them. The program defines pthread_create and exports it, so
// every library binds to it; it starts the thread through the C library's own with a first step
// that sets up the stack, and the stack goes when the thread ends (a thread-specific key's
// destructor). Nothing of it takes the dynamic loader's lock, so a thread started while a library
// loads runs at once. Threads that are started past
// the symbol (jemalloc's background thread looks up the C library's own) get none; jemalloc's runs
// with every signal blocked, where no handler runs anyway.
//
// A build with a sanitizer keeps the sanitizer's own stacks: there install() does nothing.
class AlternateSignalStacks {
public:
    static void install();

    AlternateSignalStacks() = delete;
};

} // namespace vontel
