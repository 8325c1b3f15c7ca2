#pragma once

#include "state/ToolPanelMode.h"
#include "widgets/motion/MotionClock.h"
#include "widgets/motion/SpringValue.h"

#include <QWidget>

#include <array>
#include <optional>

class QAbstractButton;

namespace vontel::widgets {

// The two-segment switch between the grammar and the translation tool: a 60 × 24 translucent
// capsule with one icon per tool and a highlight that springs to the chosen one. Picking the other
// tool moves the highlight and the icon colours together (at once under reduced motion) and
// reports the new mode; a change from outside (setSelection) moves them at once. Each segment is
// a button with the tool's name as tooltip and accessible name, checked while selected. Tab
// reaches the selector as one control: the arrow keys pick a tool, Space, Return and Enter switch
// to the other; the focus ring around it is the kit's (kit::FocusRingOverlay). Main thread.
class GlassModeSelector : public QWidget {
    Q_OBJECT

public:
    using Mode = ToolPanelMode;

    static constexpr qreal kInset = 3;
    static constexpr qreal kSpacing = 2;
    static constexpr qreal kSegmentWidth = 26;
    static constexpr qreal kSegmentHeight = 18;
    static constexpr qreal kIconSize = 14;
    static constexpr qreal kIconStrokeWidth = 1.4;
    static constexpr double kSpringResponse = 0.28;
    static constexpr double kSpringDampingFraction = 0.86;

    explicit GlassModeSelector(QWidget* parent = nullptr);

    Mode selection() const { return m_selection; }
    void setMotionClock(MotionClock* clock);

    // Where a segment stands, in the widget's coordinates.
    static QRectF segmentRect(Mode mode);
    // The highlight and an icon's colour as drawn now.
    QRectF highlightRect() const;
    QColor iconColor(Mode mode) const;
    bool isAnimating() const;
    QAbstractButton* segment(Mode mode) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

public slots:
    // The bound mode changed elsewhere: shown at once, nothing reported.
    void setSelection(vontel::ToolPanelMode mode);

signals:
    // The user picked the other tool.
    void selectionChanged(vontel::ToolPanelMode mode);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(Mode mode);
    void scheduleFrame();
    void retranslate();

    Mode m_selection = Mode::grammar;
    MotionClock* m_clock;
    SpringRect m_highlight;
    std::optional<MotionClock::CallID> m_frame;
    std::array<QAbstractButton*, 2> m_segments{};
};

} // namespace vontel::widgets
