#pragma once

#include "platform/KeyInjector.h"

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
        return m_keys.sendKey(modifiers, key);
    }

    std::vector<Chord> sent;

private:
    platform::KeyInjector& m_keys;
};

} // namespace vontel::test
