#pragma once

#include "platform/KeyInjector.h"

#include <functional>
#include <vector>

namespace vontel::platform {

// Records the keys it is asked to send; onKey plays the target application's part.
class FakeKeyInjector : public KeyInjector {
public:
    struct SentKey {
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        bool modifiersHeld; // whether the user still held modifiers when it went out
    };

    bool waitForModifiersReleased(std::chrono::milliseconds limit) override;
    void releaseHeldModifiers() override;
    bool sendKey(Qt::KeyboardModifiers modifiers, Qt::Key key) override;
    UserKeys userKeys() override { return user; }

    bool modifiersHeld = false;
    std::vector<std::chrono::milliseconds> waits;
    std::vector<SentKey> sent;
    std::function<void(Qt::KeyboardModifiers, Qt::Key)> onKey;
    // The user's keys, as the test plays them.
    UserKeys user;
};

} // namespace vontel::platform
