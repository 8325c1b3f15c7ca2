/*
 * Keeps a grab count per combination and, apart from it, a set of those marked as taken; a press
 * fires only for one that is counted and not marked.
 */
#include "FakeShortcutBackend.h"

namespace vontel::platform {

void FakeShortcutBackend::grab(const Shortcut& shortcut) { ++m_counts[shortcut]; }

void FakeShortcutBackend::release(const Shortcut& shortcut) {
    auto it = m_counts.find(shortcut);
    if (it == m_counts.end())
        return;
    // Two grabs need two releases (2, 1, 0). The entry must go at 0, since presence alone means
    // grabbed elsewhere.
    if (--it.value() == 0)
        m_counts.erase(it);
}

bool FakeShortcutBackend::isTakenByOther(const Shortcut& shortcut) const {
    return m_counts.contains(shortcut) && m_taken.contains(shortcut);
}

int FakeShortcutBackend::grabCount(const Shortcut& shortcut) const { return m_counts.value(shortcut); }

bool FakeShortcutBackend::isHeld(const Shortcut& shortcut) const {
    return m_counts.contains(shortcut) && !m_taken.contains(shortcut);
}

void FakeShortcutBackend::setTakenByOther(const Shortcut& shortcut) { m_taken.insert(shortcut); }

bool FakeShortcutBackend::press(const Shortcut& shortcut) {
    if (!isHeld(shortcut))
        return false;
    emit activated(shortcut, std::nullopt);
    return true;
}

} // namespace vontel::platform
