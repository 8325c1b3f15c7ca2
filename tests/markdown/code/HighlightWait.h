#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace vontel::markdown::testing {

// Runs the event loop until the highlighter's answer has arrived. The bound only keeps a broken
// engine from hanging the run; nothing depends on how quickly the answer comes.
template <typename Done>
bool waitForHighlight(Done done) {
    constexpr int kGiveUpMs = 120000;
    const QDeadlineTimer deadline(kGiveUpMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

}  // namespace vontel::markdown::testing
