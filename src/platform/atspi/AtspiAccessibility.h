#pragma once

#include "platform/Accessibility.h"

namespace vontel::platform {

// Accessibility over AT-SPI 2: trust and its switch on the session bus's org.a11y.Bus, the tree
// through libatspi. Follows focus events as screen readers do, so the focused element is usually known
// without walking a tree; the events arrive through the GLib main context that Qt's event loop runs.
// Main thread.
class AtspiAccessibility : public Accessibility {
public:
    AtspiAccessibility();
    ~AtspiAccessibility() override;
    AtspiAccessibility(const AtspiAccessibility&) = delete;
    AtspiAccessibility& operator=(const AtspiAccessibility&) = delete;

    bool isTrusted() override;
    bool enableToolkitAccessibility() override;
    std::unique_ptr<AccessibleElement> focusedElement(std::optional<qint64> processId) override;

private:
    class FocusTracker;

    static bool ensureInitialised();

    std::unique_ptr<FocusTracker> m_focus;
};

} // namespace vontel::platform
