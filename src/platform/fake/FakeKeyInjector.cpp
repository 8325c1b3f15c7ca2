/*
 * Answers modifier waits at once from a flag, without sleeping, and logs each key sent.
 */
#include "FakeKeyInjector.h"

namespace vontel::platform {

bool FakeKeyInjector::waitForModifiersReleased(std::chrono::milliseconds limit) {
    waits.push_back(limit);
    return !modifiersHeld;
}

void FakeKeyInjector::releaseHeldModifiers() { modifiersHeld = false; }

bool FakeKeyInjector::sendKey(Qt::KeyboardModifiers modifiers, Qt::Key key) {
    // Logged before the callback, so onKey already finds this key in the list.
    sent.push_back({modifiers, key, modifiersHeld});
    if (onKey)
        onKey(modifiers, key);
    return true;
}

} // namespace vontel::platform
