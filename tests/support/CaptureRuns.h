#pragma once

#include "capture/SelectionCapture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace vontel::test {

// Turns the event loop until the capture has nothing left running, as the program's loop goes on
// while it waits; false when limit passes first.
inline bool settle(const SelectionCapture& capture, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    QEventLoop loop;
    QTimer wake; // a wait on nothing at all must still end
    wake.start(20);
    QElapsedTimer timer;
    timer.start();
    while (capture.isRunning()) {
        if (timer.hasExpired(limit.count()))
            return false;
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Turns the event loop until done() or limit passes; what done() says then.
template <typename Done>
bool turnUntil(Done done, std::chrono::milliseconds limit) {
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    while (!done() && !timer.hasExpired(limit.count()))
        loop.processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Reads afresh what accessibility says now, as a capture's step does, and waits until it has come;
// the service's getters then answer from it. False when nothing came within limit.
inline bool readNow(AccessibilityReaderClient& service,
                    AccessibilityReaderClient::Reading what = AccessibilityReaderClient::Reading::anchor,
                    std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    QObject context;
    bool ready = false;
    service.beginCapture();
    service.read(what, &context, [&ready] { ready = true; });
    return turnUntil([&ready] { return ready; }, limit);
}

// The trust as a read off the main thread finds it; nullopt when no answer came within limit.
inline std::optional<bool> readTrustNow(AccessibilityReaderClient& service,
                                        std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    QObject context;
    std::optional<bool> trusted;
    service.readTrust(&context, [&trusted](bool answer) { trusted = answer; });
    turnUntil([&trusted] { return trusted.has_value(); }, limit);
    return trusted;
}

// Switches toolkit accessibility on, as the program asks the desktop to, and whether it then reads as
// trusted: the clients read the switch when they start, so it goes first.
inline bool switchAccessibilityOn(AccessibilityReaderClient& service) {
    service.requestTrust();
    return readTrustNow(service) == true;
}

// Each runs one operation to its end and gives what it delivered; an operation that never ends or
// delivers other than once is a fault no test goes on from.
template <typename Result, typename Start>
Result runToEnd(SelectionCapture& capture, Start start) {
    Result result{};
    int deliveries = 0;
    start([&](Result delivered) {
        result = std::move(delivered);
        ++deliveries;
    });
    if (!settle(capture) || deliveries != 1)
        qFatal("a capture operation delivered %d times", deliveries);
    return result;
}

// pressedAt: the shortcut's press time, where the test has one from the server.
inline std::optional<QString> captureNow(SelectionCapture& capture, const QString& modeName,
                                         std::optional<platform::ServerTime> pressedAt = std::nullopt) {
    return runToEnd<std::optional<QString>>(
        capture, [&](auto done) { capture.captureSelectedText(modeName, std::move(done), pressedAt); });
}

// The primary selection's text as its owner hands it over, read to the end.
inline std::optional<QString> primaryTextOf(platform::PrimarySelection& selection, platform::WindowId window) {
    QObject context;
    std::optional<std::optional<QString>> read;
    selection.readTextOwnedBy(window, &context, [&](std::optional<QString> text) { read = std::move(text); },
                              std::nullopt);
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    while (!read && !timer.hasExpired(10000))
        loop.processEvents(QEventLoop::AllEvents, 10);
    return read.value_or(std::nullopt);
}

inline PasteOutcome pasteNow(SelectionCapture& capture, std::optional<QString> result = std::nullopt) {
    return runToEnd<PasteOutcome>(capture, [&](auto done) { capture.simulatePaste(std::move(done), result); });
}

} // namespace vontel::test
