#pragma once

#include "platform/Accessibility.h"

namespace vontel::platform {

// Accessibility over AT-SPI 2: trust and its switch on the session bus's org.a11y.Bus, the tree
// through libatspi. Main thread.
class AtspiAccessibility : public Accessibility {
public:
    AtspiAccessibility();

    bool isTrusted() override;
    bool enableToolkitAccessibility() override;
    std::unique_ptr<AccessibleElement> focusedElement(std::optional<qint64> processId) override;

private:
    static bool ensureInitialised();
};

} // namespace vontel::platform
