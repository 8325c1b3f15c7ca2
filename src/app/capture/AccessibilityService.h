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
    // Within a capture, the focused element found is looked for again at the next question and read
    // afresh: its application may have caught up with the user since (a selection just made, or one a
    // copy has brought). Nothing is asked when no element was found.
    void refreshFocusedElement();

    bool isTrusted();
    // The prompt of a desktop that asks the user: here it switches toolkit accessibility on.
    void requestTrust();

    // Nullopt when nothing or an empty string is selected.
    std::optional<QString> getSelectedText();
    bool hasFocusedElement();
    // Of the selection's first and last lines where they are known, the part selected: a selection over
    // several lines is as wide as the wider of them, not only as its ends.
    std::optional<platform::BottomLeftRect> getSelectionBounds();
    // The character at the focused element's caret, when it has a caret and no selection.
    std::optional<platform::BottomLeftRect> getCaretBounds();
    // Refused when larger than the largest element worth anchoring to.
    std::optional<platform::BottomLeftRect> getFocusedElementFrame();
    bool focusedElementIsTerminal();

    // Checks a rectangle from the accessibility interface and converts it to points, screen by screen;
    // nullopt when it is degenerate, not finite, or off every screen. sourceScale: device pixels per pixel
    // of the application that reported it.
    static std::optional<platform::BottomLeftRect> validatedScreenRect(const platform::ApplicationRect& rect,
                                                                       double sourceScale,
                                                                       const std::vector<platform::Screen>& screens);
    // Device pixels per pixel of an application whose window measures onServer on the X server and
    // reports onBus on the accessibility bus; 1 when they do not tell.
    static double sourceScale(const std::optional<platform::ApplicationRect>& onBus,
                              const std::optional<platform::DeviceRect>& onServer);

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
        std::optional<double> sourceScale;
    };

    ActiveWindow activeWindow();
    std::unique_ptr<platform::AccessibleElement> findFocusedElement();
    // The focused element; within a capture the one found first, otherwise found afresh into holder.
    const platform::AccessibleElement* focusedElement(std::unique_ptr<platform::AccessibleElement>& holder);
    // Of the application that owns element, which runs the active window.
    double sourceScale(const platform::AccessibleElement& element);
    std::optional<platform::BottomLeftRect> validated(const platform::ApplicationRect& rect,
                                                      const platform::AccessibleElement& owner);
    std::optional<platform::BottomLeftRect> characterBounds(const platform::AccessibleElement& element, int offset,
                                                            const platform::AccessibleElement& focused);
    std::optional<platform::BottomLeftRect> boundsForSelectedTextRange(const platform::AccessibleElement& element,
                                                                       const platform::AccessibleElement& focused);

    platform::Accessibility& m_accessibility;
    platform::WindowManager& m_windows;
    const platform::ScreenInfo& m_screens;
    QString m_procRoot;
    std::optional<Capture> m_capture;
};

} // namespace vontel
