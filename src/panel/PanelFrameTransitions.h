#pragma once

#include "panel/PanelClock.h"
#include "panel/TimingCurve.h"
#include "platform/ScreenGeometry.h"

#include <chrono>
#include <optional>

namespace vontel::panel {

using platform::BottomLeftRect;

enum class PanelFrameAnimationKind { width, height };

struct PanelFrameAnimation {
    quint64 id = 0; // a finish only counts while this is still the current animation
    PanelFrameAnimationKind kind = PanelFrameAnimationKind::height;
    BottomLeftRect startFrame;
    BottomLeftRect targetFrame;
    double startedAt = 0; // seconds on the panel clock
    double duration = 0;  // seconds
    TimingCurve curve = kHeightSettleCurve;
};

// What the transitions move: the shown panel, in the bottom-left convention.
class PanelFrameHost {
public:
    virtual ~PanelFrameHost() = default;
    // None while no panel is shown.
    virtual std::optional<BottomLeftRect> panelFrame() const = 0;
    virtual void setPanelFrame(const BottomLeftRect& frame) = 0;
    // The frame that belongs to a content height in the current placement.
    virtual BottomLeftRect targetFrame(double contentHeight) const = 0;
    // Remembers the panel's top-left corner in the settings.
    virtual void saveTopLeft() = 0;
};

constexpr std::chrono::duration<double> kLayoutWidthDuration{0.25};
constexpr std::chrono::duration<double> kShortestHeightDuration{0.12};
constexpr std::chrono::duration<double> kHeightDurationSpread{0.08};
// Height changes of this size or more take the longest animation.
constexpr double kHeightDurationChange = 240;
// After a width animation, heights wait until none has been reported for this long.
constexpr std::chrono::milliseconds kHeightSettlePause{24};
// Changes this small are not worth a frame update.
constexpr double kFrameTolerance = 0.5;

// How long a height animation over this change takes: 0.12 s to 0.20 s.
double heightAnimationDuration(double heightChange);

// The panel's frame following its content and layout: content heights are applied at once while
// resting, the wide-layout width is animated around the centre, and heights reported meanwhile are
// animated after a short settle pause; with reduced motion every change jumps. Main thread.
class PanelFrameTransitions {
public:
    PanelFrameTransitions(PanelFrameHost& host, PanelClock& clock);
    ~PanelFrameTransitions();
    PanelFrameTransitions(const PanelFrameTransitions&) = delete;
    PanelFrameTransitions& operator=(const PanelFrameTransitions&) = delete;

    // A new content height from the panel's content.
    void resizePanel(double contentHeight);
    // A new width, target already placed inside the visible frame.
    void applyLayoutWidth(const BottomLeftRect& target);
    // Drops the running animation, the settle pause, the pending height and the frame ticks.
    void cancel();

    // True while the program itself moves or resizes the panel; such moves are not the user's.
    bool isUpdatingPanelFrame() const { return m_isUpdatingPanelFrame; }
    void setUpdatingPanelFrame(bool updating) { m_isUpdatingPanelFrame = updating; }

    const std::optional<PanelFrameAnimation>& animation() const { return m_animation; }
    bool isAwaitingHeightSettle() const { return m_isAwaitingHeightSettle; }
    std::optional<double> pendingPanelHeight() const { return m_pendingPanelHeight; }

private:
    void beginHeightSettle(double contentHeight);
    void scheduleHeightSettle();
    void settlePauseEnded();
    // Settles the height that came in meanwhile, or ends the frame's update when none did.
    void settlePendingHeight();
    void startAnimation(PanelFrameAnimationKind kind, const BottomLeftRect& from, const BottomLeftRect& to,
                        double duration, const TimingCurve& curve);
    void tick();
    void finish(quint64 id);
    void setFrameAtOnce(const BottomLeftRect& frame);

    PanelFrameHost& m_host;
    PanelClock& m_clock;
    bool m_isUpdatingPanelFrame = false;
    std::optional<PanelFrameAnimation> m_animation;
    bool m_isAwaitingHeightSettle = false;
    std::optional<double> m_pendingPanelHeight;
    quint64 m_nextAnimationId = 1;
};

} // namespace vontel::panel
