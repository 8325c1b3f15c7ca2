#pragma once

#include <QtCore/qnamespace.h>

#include <chrono>

namespace vontel::platform {

// Synthetic key presses, delivered to whichever window has the keyboard focus. Main thread.
class KeyInjector {
public:
    virtual ~KeyInjector() = default;

    // Waits until the user holds no modifier key (Caps Lock and Num Lock do not count), at most limit.
    // True when none is held.
    virtual bool waitForModifiersReleased(std::chrono::milliseconds limit) = 0;
    // Sends a release for every modifier key still down, so the next key goes out with our modifiers only.
    virtual void releaseHeldModifiers() = 0;
    // Presses and releases key with exactly these modifiers; false when the key cannot be typed.
    virtual bool sendKey(Qt::KeyboardModifiers modifiers, Qt::Key key) = 0;
};

} // namespace vontel::platform
