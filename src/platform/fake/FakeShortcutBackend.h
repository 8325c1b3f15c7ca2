#pragma once

#include "platform/ShortcutBackend.h"

#include <QHash>
#include <QSet>

namespace vontel::platform {

// A backend for tests: counts grabs like the real one, can pretend another program holds a
// combination, and presses held combinations on request.
class FakeShortcutBackend : public ShortcutBackend {
public:
    void grab(const Shortcut& shortcut) override;
    void release(const Shortcut& shortcut) override;
    bool isTakenByOther(const Shortcut& shortcut) const override;

    // How often the combination is currently grabbed.
    int grabCount(const Shortcut& shortcut) const;
    // Whether the combination is held for this program (grabbed and not taken by another).
    bool isHeld(const Shortcut& shortcut) const;
    // Combinations that another program holds can be grabbed but never fire.
    void setTakenByOther(const Shortcut& shortcut);

    // Press and release: fires when the combination is held, returns whether it did.
    bool press(const Shortcut& shortcut);

private:
    QHash<Shortcut, int> m_counts;
    QSet<Shortcut> m_taken;
};

} // namespace vontel::platform
