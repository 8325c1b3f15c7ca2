#pragma once

class QWidget;

namespace vontel {

// The page-translation window as the state sees it; its plugin makes the real one. Main thread.
class AbstractTranslationWindow {
public:
    virtual ~AbstractTranslationWindow() = default;

    // Shows the window and starts translating the state's page: its markup when there is one,
    // else its text. A window already shown starts over with the state's current page.
    virtual void show() = 0;
    // Hides the window and lets its page go; a run still waiting for its translation ends.
    virtual void close() = 0;
    virtual bool isVisible() const = 0;
    // The top-level window, while it exists (for the gallery and tests).
    virtual QWidget* panelWidget() const = 0;
};

} // namespace vontel
