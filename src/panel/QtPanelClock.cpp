/*
 * Runs a repeating frame tick and a single delayed call on two precise Qt timers, with time read
 * in seconds since construction.
 */
#include "QtPanelClock.h"

namespace vontel::panel {

namespace {

// About one refresh of a 60 Hz display.
constexpr std::chrono::milliseconds kFrameInterval{16};

} // namespace

QtPanelClock::QtPanelClock() {
    m_elapsed.start();
    m_frames.setTimerType(Qt::PreciseTimer);
    m_frames.setInterval(kFrameInterval);
    QObject::connect(&m_frames, &QTimer::timeout, [this] {
        // The tick may stop the frames and so replace m_tick: call a copy.
        const auto tick = m_tick;
        if (tick)
            tick();
    });
    m_delay.setSingleShot(true);
    m_delay.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_delay, &QTimer::timeout, [this] {
        // Moved out and cleared before it runs, so that a call which schedules another through
        // callAfter does not have the new one wiped.
        const auto call = std::move(m_call);
        m_call = nullptr;
        if (call)
            call();
    });
}

double QtPanelClock::now() const { return double(m_elapsed.nsecsElapsed()) / 1e9; }

void QtPanelClock::startFrames(std::function<void()> tick) {
    m_tick = std::move(tick);
    // A running timer is left alone, so replacing the tick does not shift the frame rhythm.
    if (!m_frames.isActive())
        m_frames.start();
}

void QtPanelClock::stopFrames() {
    m_frames.stop();
    m_tick = nullptr;
}

void QtPanelClock::callAfter(std::chrono::milliseconds delay, std::function<void()> call) {
    m_call = std::move(call);
    m_delay.start(delay);
}

void QtPanelClock::cancelCall() {
    m_delay.stop();
    m_call = nullptr;
}

} // namespace vontel::panel
