#pragma once

#include "platform/KeyInjector.h"

#include <functional>
#include <vector>

namespace vontel::test {

// Passes every key on to a real injector and keeps a record of the chords, so a test against a real
// application can tell that no key was sent at all.
class RecordingKeyInjector : public platform::KeyInjector {
public:
    struct Chord {
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        friend bool operator==(const Chord&, const Chord&) = default;
    };

    explicit RecordingKeyInjector(platform::KeyInjector& keys) : m_keys(keys) {}

    bool waitForModifiersReleased(std::chrono::milliseconds limit) override {
        return m_keys.waitForModifiersReleased(limit);
    }
    void releaseHeldModifiers() override { m_keys.releaseHeldModifiers(); }
    bool sendKey(Qt::KeyboardModifiers modifiers, Qt::Key key) override {
        sent.push_back({modifiers, key});
        const bool delivered = m_keys.sendKey(modifiers, key);
        if (afterKey)
            afterKey({modifiers, key});
        return delivered;
    }

    UserKeys userKeys() override { return m_keys.userKeys(); }

    std::vector<Chord> sent;
    // Runs once a key has gone out, before the caller goes on: what another application does at that
    // moment.
    std::function<void(const Chord&)> afterKey;

private:
    platform::KeyInjector& m_keys;
};

} // namespace vontel::test
