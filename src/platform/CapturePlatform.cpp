/*
 * Assembles the desktop services that selection capture uses. The reader, clipboard and screens
 * are the same everywhere, while keys, windows and primary selection come as a set, either all X11
 * or all null objects. The null objects give fixed answers, so callers can use every member
 * without checking for a missing backend.
 */
#include "CapturePlatform.h"

#include "platform/PlatformInfo.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtScreenInfo.h"
#include "platform/x11/X11PrimarySelection.h"
#include "platform/x11/X11WindowManager.h"
#include "platform/x11/XTestKeyInjector.h"

#include <QTimer>

namespace vontel::platform {

namespace {

// Reports no held modifiers, so nobody waits for a release, and then refuses each key, which tells
// the caller that typing is impossible.
class NullKeyInjector : public KeyInjector {
public:
    bool waitForModifiersReleased(std::chrono::milliseconds) override { return true; }
    void releaseHeldModifiers() override {}
    bool sendKey(Qt::KeyboardModifiers, Qt::Key) override { return false; }
};

// Knows no window: lookups come back empty and activation fails at once, without using up the
// timeout.
class NullWindowManager : public WindowManager {
public:
    std::optional<WindowId> activeWindow() override { return std::nullopt; }
    std::optional<qint64> processId(WindowId) override { return std::nullopt; }
    std::optional<qint64> claimedProcessId(WindowId) override { return std::nullopt; }
    QStringList windowClass(WindowId) override { return {}; }
    QString clientMachine(WindowId) override { return {}; }
    std::optional<DeviceRect> geometry(WindowId) override { return std::nullopt; }
    bool holdsAnotherClient(WindowId) override { return true; }
    bool activate(WindowId, std::chrono::milliseconds) override { return false; }
};

class NullPrimarySelection : public PrimarySelection {
public:
    void readTextOwnedBy(WindowId, QObject* context, std::function<void(std::optional<QString>)> done,
                         std::optional<ServerTime>) override {
        // Answers from the event loop rather than inside the call, as the interface promises; with
        // context as the receiver, the callback is dropped if context is destroyed first.
        QTimer::singleShot(0, context, [done = std::move(done)] { done(std::nullopt); });
    }
    // Nothing tells: a copy gets its whole wait.
    bool isOwnedBy(WindowId) override { return true; }
    bool isKnownToTake(WindowId) override { return true; }
    std::optional<std::chrono::steady_clock::time_point> takenOverAt() const override {
        // The selection looks freshly taken at whatever moment this is asked.
        return std::chrono::steady_clock::now();
    }
    // This and the next answer are the ones the interface sets for when nothing can be told: true
    // for clicks, false for claims.
    bool clickedSinceTaken() override { return true; }
    bool claimedSinceLastPress(std::optional<ServerTime>) override { return false; }
    void setText(const QString&) override {}
    bool offersText() override { return false; }
};

} // namespace

CapturePlatform CapturePlatform::create(const QString& readerProgram) {
    CapturePlatform platform;
    platform.accessibility = std::make_unique<AccessibilityReaderProcess>(readerProgram);
    platform.clipboard = std::make_unique<QtClipboard>();
    platform.screens = std::make_unique<QtScreenInfo>();
    // One test decides all three, so X11 and null implementations are never mixed.
    if (hasX11Display()) {
        platform.keys = std::make_unique<XTestKeyInjector>();
        platform.windows = std::make_unique<X11WindowManager>();
        platform.primarySelection = std::make_unique<X11PrimarySelection>();
    } else {
        platform.keys = std::make_unique<NullKeyInjector>();
        platform.windows = std::make_unique<NullWindowManager>();
        platform.primarySelection = std::make_unique<NullPrimarySelection>();
    }
    return platform;
}

} // namespace vontel::platform
