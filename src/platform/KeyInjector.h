#pragma once

#include <QtCore/qnamespace.h>

#include <chrono>
#include <cstdint>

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

    // The user's own keys as far as the server has told, the keys sent here aside.
    struct UserKeys {
        // A key is down now.
        bool down = false;
        // How many keys the user has pressed since the injector began: a count to compare with a later one.
        std::uint64_t presses = 0;
    };
    // Where that cannot be told: nothing down, nothing pressed.
    virtual UserKeys userKeys() { return {}; }
};

} // namespace vontel::platform
