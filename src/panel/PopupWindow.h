#pragma once

#include "panel/PanelClock.h"
#include "panel/PanelContentContext.h"
#include "panel/PanelFrameTransitions.h"
#include "panel/PanelPlacement.h"
#include "platform/Compositing.h"
#include "platform/OutsideClickMonitor.h"
#include "platform/ScreenInfo.h"
#include "state/AbstractPopupWindow.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSettings>

#include <functional>
#include <memory>
#include <optional>

namespace vontel {
class AppState;
}

namespace vontel::panel {

class PopupPanel;

// The controller of the floating tool panel: builds a fresh panel at every show, places it beside
// the selection (or at the remembered or a default place), resizes it to its content, animates the
// wide-layout width, remembers where the user moved it and how tall it was, and dismisses it on a
// click into another application (unless pinned), Escape or Ctrl+W. Placement is computed in the
// bottom-left convention and converted to Qt's coordinates only where the panel is moved.
// Main thread.
class PopupWindow : public AbstractPopupWindow, private PanelFrameHost {
    Q_OBJECT
public:
    static constexpr double kDefaultPanelWidth = 440;
    static constexpr double kDefaultMaximumPanelHeight = 600;
    // Settings keys.
    static constexpr const char* kLastHeightKey = "tool_panel_last_height";
    static constexpr const char* kTopLeftXKey = "tool_panel_top_left_x";
    static constexpr const char* kTopLeftYKey = "tool_panel_top_left_y";

    // What the window reaches outside itself. The state's callbacks check that the state still
    // exists; unset ones stand for a state that is gone.
    struct Services {
        std::function<double()> toolPanelWidth;
        std::function<bool()> isPinned;
        std::function<void()> dismissPopup;
        PanelContentFactory makeContent;
        // Not owned; must outlive the window.
        const platform::ScreenInfo* screens = nullptr;
        std::unique_ptr<platform::OutsideClickMonitor> clickMonitor;
        std::unique_ptr<PanelClock> clock;
        std::unique_ptr<platform::CompositingWatch> compositing;
        // Opened afresh at every access.
        std::function<std::unique_ptr<QSettings>()> openSettings;
    };

    explicit PopupWindow(Services services, QObject* parent = nullptr);
    ~PopupWindow() override;

    // The window of the state: its width, pinned flag and dismissal, the state held weakly; the
    // other services as given (unset ones are the real screens, clock, monitor and settings).
    static std::unique_ptr<PopupWindow> forState(AppState& state, Services services);

    // Builds, sizes, places and shows a new panel; the earlier one is remembered and dropped.
    void show(const std::optional<platform::BottomLeftRect>& anchor) override;
    // Remembers the panel's height, removes the monitors and drops the panel; no-op without one.
    void close() override;
    bool isPanelVisible() const override;
    // Moves the shown panel to the state's width around its centre (animated unless motion is reduced).
    void applyLayoutWidth() override;
    void removeClickMonitor() override;
    void installClickMonitor() override;
    void prepare() override;
    void expectAnswer() override;

    // A new height of the whole content; entered through the event loop.
    void resizePanel(double contentHeight);
    // After screens came, went or changed their work areas or the primary one: the shown panel
    // goes back beside its selection where that is still in sight, else wholly onto the screen
    // the kit chooses for every window that follows the screens. Called after every burst of
    // changes to Qt's screens.
    void screensChanged();

    // The panel shown right now, for tests and the gallery.
    PopupPanel* panel() const { return m_panel; }
    std::optional<platform::BottomLeftRect> frame() const { return panelFrame(); }
    GrowthEdge growthEdge() const { return m_growthEdge; }
    double maximumPanelHeight() const { return m_maximumPanelHeight; }
    bool hasClickMonitor() const { return m_hasClickMonitor; }
    bool hasKeyMonitor() const { return m_hasKeyMonitor; }
    const PanelFrameTransitions& transitions() const { return m_transitions; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // PanelFrameHost
    std::optional<platform::BottomLeftRect> panelFrame() const override;
    void setPanelFrame(const platform::BottomLeftRect& frame) override;
    platform::BottomLeftRect targetFrame(double contentHeight) const override;
    void saveTopLeft() override;

    BottomLeftRect bottomLeftFrame() const;
    void applyGeometry();
    void installMonitors();
    void removeMonitors();
    void dropPanel();
    void panelMoved();
    bool isDismissKey(const QEvent* event) const;
    void dismiss();

    Desktop desktop() const;
    RememberedPanel remembered() const;
    double primaryHeight() const;
    bool isPinned() const;
    double toolPanelWidth() const;
    std::unique_ptr<QSettings> settings() const;

    Services m_services;
    QPointer<PopupPanel> m_panel;
    bool m_hasClickMonitor = false;
    bool m_hasKeyMonitor = false;
    PanelFrameTransitions m_transitions;
    GrowthEdge m_growthEdge = GrowthEdge::top;
    double m_maximumPanelHeight = kDefaultMaximumPanelHeight;
    quint64 m_panelGeneration = 0;
    // The frame the program last gave the panel, or where the user moved it, in Qt's coordinates:
    // those stay when another screen becomes the primary one.
    platform::TopLeftRect m_frame;
    // The selection the panel opened beside, until the user moves it away.
    std::optional<platform::TopLeftRect> m_selection;
    // The horizontal centre the panel keeps through width changes: the selection's, else its own.
    double m_centerX = 0;
    // A move counts as the user's only after a press on the panel's background, and only when it is
    // not the echo of a position the program set: window managers also move windows on their own
    // (while framing them, for one).
    bool m_userDragging = false;
    // The panel's window has been on the screen: once it has, leaving it (another virtual
    // desktop, minimised) makes the panel no longer visible.
    bool m_panelExposed = false;
    QList<QPoint> m_programMoves;
};

} // namespace vontel::panel
