#pragma once

#include "platform/Accessibility.h"

#include <memory>

namespace vontel::platform {

// Accessibility over AT-SPI 2: trust and its switch on the session bus's org.a11y.Bus, the tree
// through libatspi. Follows focus events as screen readers do, so the focused element is usually known
// without walking a tree. libatspi attaches every connection it opens to GLib's default context and
// keeps one connection and one cache for the whole process: this object is used on the thread that
// turns that context, whose loop delivers the focus events between questions (the accessibility
// reader's main thread). An application slow to answer holds up that thread alone, each call within
// its time-out.
class AtspiAccessibility : public Accessibility {
public:
    // programProcess: the process whose windows are ours, which never hold a selection to read.
    AtspiAccessibility();
    explicit AtspiAccessibility(qint64 programProcess);
    ~AtspiAccessibility() override;
    AtspiAccessibility(const AtspiAccessibility&) = delete;
    AtspiAccessibility& operator=(const AtspiAccessibility&) = delete;

    // At once.
    void post(std::function<void()> work) override { work(); }
    bool isTrusted() override;
    bool enableToolkitAccessibility() override;
    std::unique_ptr<AccessibleElement> focusedElement(std::optional<qint64> processId) override;
    std::optional<WindowText> textOfActiveWindow(std::optional<qint64> processId) override;

private:
    class FocusTracker;

    static bool ensureInitialised();

    qint64 m_programProcess;
    std::unique_ptr<FocusTracker> m_focus;
};

} // namespace vontel::platform
