#include "FakeShortcutBackend.h"

namespace vontel::platform {

void FakeShortcutBackend::grab(const Shortcut& shortcut) { ++counts_[shortcut]; }

void FakeShortcutBackend::release(const Shortcut& shortcut) {
    auto it = counts_.find(shortcut);
    if (it == counts_.end())
        return;
    if (--it.value() == 0)
        counts_.erase(it);
}

int FakeShortcutBackend::grabCount(const Shortcut& shortcut) const { return counts_.value(shortcut); }

bool FakeShortcutBackend::isHeld(const Shortcut& shortcut) const {
    return counts_.contains(shortcut) && !taken_.contains(shortcut);
}

void FakeShortcutBackend::setTakenByOther(const Shortcut& shortcut) { taken_.insert(shortcut); }

bool FakeShortcutBackend::press(const Shortcut& shortcut) {
    if (!isHeld(shortcut))
        return false;
    emit activated(shortcut);
    return true;
}

} // namespace vontel::platform
