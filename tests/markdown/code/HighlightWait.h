#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>

namespace vontel::markdown::testing {

// Runs the event loop until the highlighter's answer has arrived. The default bound only keeps a
// broken engine from hanging the run; nothing depends on how quickly the answer comes, unless a
// test gives a bound that is the behaviour it checks.
template <typename Done>
bool waitForHighlight(Done done, std::chrono::milliseconds bound = std::chrono::minutes(2)) {
    const QDeadlineTimer deadline(bound);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

}  // namespace vontel::markdown::testing
