#pragma once

#include <QScrollBar>

#include <array>
#include <optional>

namespace vontel::panel {

// A scroll bar that repaints for a new range or new steps only when that changes what it draws:
// an answer streaming into a scroll view longer than the panel changes the range at every piece
// while the handle mostly keeps its pixels. Every other change repaints as in any scroll bar.
// Main thread.
class SteadyScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit SteadyScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look {
        std::array<QRect, 6> parts;
        bool scrolls = false;
        bool operator==(const Look&) const = default;
    };
    Look look() const;

    // What the bar showed when it was last painted; none before its first paint.
    std::optional<Look> m_shown;
};

} // namespace vontel::panel
