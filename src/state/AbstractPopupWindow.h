#pragma once

#include "platform/ScreenGeometry.h"

#include <QObject>

#include <optional>

namespace vontel {

// What the application state needs of the floating panel's controller. PopupWindow implements it;
// the state creates it on the first show through its factory and keeps it (closed and shown again,
// never recreated). Main thread.
class AbstractPopupWindow : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AbstractPopupWindow() override = default;

    // Builds and shows a new panel next to the selection rectangle, or at the remembered or a
    // default place without one (bottom-left screen coordinates).
    virtual void show(const std::optional<platform::BottomLeftRect>& anchor) = 0;
    // Remembers the height, removes the monitors and hides the panel; no-op without one.
    virtual void close() = 0;
    // Whether a panel is shown right now.
    virtual bool isPanelVisible() const = 0;
    // Moves the shown panel to the state's toolPanelWidth (animated unless motion is reduced).
    virtual void applyLayoutWidth() = 0;
    // The monitor of clicks into other applications that dismisses an unpinned panel.
    virtual void removeClickMonitor() = 0;
    // Installs it unless one is installed or the state says the panel is pinned.
    virtual void installClickMonitor() = 0;
    // Does ahead, while nothing is shown, the work that makes a run's first panel slow (fonts,
    // the content views' first layout and paint); keeps nothing of it but what Qt caches.
    virtual void prepare() {}
    // A shortcut that asks for an answer was pressed: what showing the answer takes (the code
    // highlighter) may get ready while the selection is read and the answer comes.
    virtual void expectAnswer() {}
};

} // namespace vontel
