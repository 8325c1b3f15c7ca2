#pragma once

#include "widgets/motion/MotionClock.h"

#include <QWidget>

#include <optional>

namespace vontel::panel {

// The small indeterminate progress indicator: twelve spokes fading round a 16-point circle, one
// step every twelfth of a second while shown. Main thread.
class ProgressSpinner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 16;
    static constexpr int kSpokes = 12;

    explicit ProgressSpinner(QWidget* parent = nullptr);

    void setMotionClock(widgets::MotionClock* clock);
    int step() const { return m_step; }

    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void scheduleStep();
    void stop();

    widgets::MotionClock* m_clock;
    std::optional<widgets::MotionClock::CallID> m_next;
    int m_step = 0;
};

} // namespace vontel::panel
