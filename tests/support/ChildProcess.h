#pragma once

#include <QProcess>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace vontel::test {

// A process a test starts (the program, a peer application) that is killed when the test ends without
// its teardown: a sanitizer's report, a crash, ctest's time-out. Left running, the program would keep
// its global shortcuts and a peer its window on the shared display, and the output either inherited
// would keep ctest waiting. The kernel watches the thread that starts it: the test's main thread.
class ChildProcess : public QProcess {
public:
    ChildProcess() {
        const pid_t test = getpid();
        setChildProcessModifier([test] {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The test may have died before the watch was set.
            if (getppid() != test)
                _exit(127);
        });
    }
};

} // namespace vontel::test
