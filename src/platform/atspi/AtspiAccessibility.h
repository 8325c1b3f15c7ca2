#pragma once

#include "platform/Accessibility.h"

#include <memory>

namespace vontel::platform {

// Accessibility over AT-SPI 2: trust and its switch on the session bus's org.a11y.Bus, the tree
// through libatspi. Follows focus events as screen readers do, so the focused element is usually known
// without walking a tree. The tree is read and the events handled on the library's own thread
// (AtspiThread): work handed to post() runs there while the caller goes on, and a call made elsewhere
// waits for it; the trust is asked on the caller's. Owned through a shared pointer, it lives on until
// the work posted is done, so that letting go of it never waits for an application that does not answer.
class AtspiAccessibility : public Accessibility, public std::enable_shared_from_this<AtspiAccessibility> {
public:
    AtspiAccessibility();
    ~AtspiAccessibility() override;
    AtspiAccessibility(const AtspiAccessibility&) = delete;
    AtspiAccessibility& operator=(const AtspiAccessibility&) = delete;

    void post(std::function<void()> work) override;
    bool isTrusted() override;
    bool enableToolkitAccessibility() override;
    std::unique_ptr<AccessibleElement> focusedElement(std::optional<qint64> processId) override;

private:
    class FocusTracker;

    // On the library's thread.
    static bool ensureInitialised();
    std::unique_ptr<AccessibleElement> findFocusedElement(std::optional<qint64> processId);

    std::unique_ptr<FocusTracker> m_focus;
};

} // namespace vontel::platform
