#pragma once

#include "panel/PanelClock.h"

#include <QtGlobal>

#include <cmath>

namespace vontel::test {

// A clock that moves only when the test advances it, a frame of 16 ms at a time: a delayed call
// fires at its own time, frame ticks at the end of each step. Kept in whole microseconds, so that
// times like 0.25 s come out exactly.
class FakePanelClock : public panel::PanelClock {
public:
    static constexpr qint64 kFrameMicros = 16000;
    static constexpr double kFrame = kFrameMicros / 1e6;

    double now() const override { return double(m_now) / 1e6; }
    void startFrames(std::function<void()> tick) override { m_tick = std::move(tick); }
    void stopFrames() override { m_tick = nullptr; }
    bool framesRunning() const override { return bool(m_tick); }
    void callAfter(std::chrono::milliseconds delay, std::function<void()> call) override {
        m_call = std::move(call);
        m_callAt = m_now + qint64(delay.count()) * 1000;
    }
    void cancelCall() override { m_call = nullptr; }
    bool callPending() const override { return bool(m_call); }

    void advance(double seconds) {
        const qint64 end = m_now + std::llround(seconds * 1e6);
        while (m_now < end) {
            const qint64 next = std::min(m_now + kFrameMicros, end);
            if (m_call && m_callAt <= next) {
                m_now = std::max(m_now, m_callAt);
                auto call = std::move(m_call);
                m_call = nullptr;
                call();
                continue;
            }
            m_now = next;
            if (m_tick) {
                auto tick = m_tick;
                tick();
            }
        }
    }

private:
    qint64 m_now = 0;
    std::function<void()> m_tick;
    std::function<void()> m_call;
    qint64 m_callAt = 0;
};

} // namespace vontel::test
