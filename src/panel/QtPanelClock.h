#pragma once

#include "panel/PanelClock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace vontel::panel {

// PanelClock over the steady clock and two Qt timers; the frame timer runs only while something
// moves. Main thread.
class QtPanelClock : public PanelClock {
public:
    QtPanelClock();

    double now() const override;
    void startFrames(std::function<void()> tick) override;
    void stopFrames() override;
    bool framesRunning() const override { return m_frames.isActive(); }
    void callAfter(std::chrono::milliseconds delay, std::function<void()> call) override;
    void cancelCall() override;
    bool callPending() const override { return m_delay.isActive(); }

private:
    QElapsedTimer m_elapsed;
    QTimer m_frames;
    QTimer m_delay;
    std::function<void()> m_tick;
    std::function<void()> m_call;
};

} // namespace vontel::panel
