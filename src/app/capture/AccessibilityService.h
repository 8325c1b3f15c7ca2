#pragma once

#include "platform/Accessibility.h"
#include "platform/ScreenInfo.h"
#include "platform/WindowManager.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vontel {

// Reads the selection and the focused element of the frontmost application through the accessibility
// interface and turns what it reports into checked bottom-left screen rectangles. Outside a capture every
// question goes to the platform again; within one, each is asked once. Main thread.
class AccessibilityService {
public:
    AccessibilityService(platform::Accessibility& accessibility, platform::WindowManager& windows,
                         const platform::ScreenInfo& screens, QString procRoot = QStringLiteral("/proc"));

    // From here to endCapture(), the trust, the active window and the focused element are asked for once
    // and kept, and each value of the element is read once: a slow application answers a handful of
    // questions per capture instead of a search per question.
    void beginCapture();
    void endCapture();

    bool isTrusted();
    // The prompt of a desktop that asks the user: here it switches toolkit accessibility on.
    void requestTrust();

    // Nullopt when nothing or an empty string is selected.
    std::optional<QString> getSelectedText();
    std::optional<platform::BottomLeftRect> getSelectionBounds();
    // Refused when larger than the largest element worth anchoring to.
    std::optional<platform::BottomLeftRect> getFocusedElementFrame();
    bool focusedElementIsTerminal();

    // Checks a top-left rectangle from the accessibility interface and converts it; nullopt when it is
    // degenerate, not finite, or off every screen.
    static std::optional<platform::BottomLeftRect> validatedScreenRect(const platform::TopLeftRect& rect,
                                                                       const std::vector<platform::Screen>& screens);

    bool isChromiumBased(qint64 processId) const;
    // True when the frontmost application is built on Chromium and was asked to build its tree.
    bool wakeChromiumAccessibilityIfNeeded();

private:
    struct ActiveWindow {
        std::optional<platform::WindowId> window;
        std::optional<qint64> processId;
    };
    struct Capture {
        std::optional<bool> trusted;
        std::optional<ActiveWindow> active;
        bool searched = false;
        std::unique_ptr<platform::AccessibleElement> element;
    };

    ActiveWindow activeWindow();
    std::unique_ptr<platform::AccessibleElement> findFocusedElement();
    // The focused element; within a capture the one found first, otherwise found afresh into holder.
    const platform::AccessibleElement* focusedElement(std::unique_ptr<platform::AccessibleElement>& holder);
    std::optional<platform::BottomLeftRect> boundsForSelectedTextRange(const platform::AccessibleElement& element);

    platform::Accessibility& m_accessibility;
    platform::WindowManager& m_windows;
    const platform::ScreenInfo& m_screens;
    QString m_procRoot;
    std::optional<Capture> m_capture;
};

} // namespace vontel
