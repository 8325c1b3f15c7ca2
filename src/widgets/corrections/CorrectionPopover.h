#pragma once

#include "core/CorrectionResult.h"
#include "widgets/corrections/TextRun.h"

#include <QPainterPath>
#include <QWidget>

#include <vector>

namespace vontel::widgets {

// The bubble that explains one correction: "replaced <original> with <corrected>" (the words from
// the string tables, the two phrases on red and green fills), a divider and the explanation,
// 12 points inside a bubble 200 to 320 points wide whose arrow points at the chip. The
// correction's pattern is not shown. Shown as a window of its own by present(); as a plain child
// it paints the same bubble with its arrow on top. Main thread.
class CorrectionPopover : public QWidget {
    Q_OBJECT

public:
    enum class ArrowEdge { top, bottom };

    static constexpr qreal kPadding = 12;
    static constexpr qreal kSpacing = 8;
    static constexpr qreal kRowSpacing = 4;
    static constexpr qreal kMinWidth = 200;
    static constexpr qreal kMaxWidth = 320;
    static constexpr qreal kArrowHeight = 8;
    static constexpr qreal kArrowHalfWidth = 9;
    static constexpr qreal kCornerRadius = 9;
    static constexpr qreal kDividerHeight = 1;

    explicit CorrectionPopover(const Correction& correction, QWidget* parent = nullptr);

    const Correction& correction() const { return m_correction; }
    ArrowEdge arrowEdge() const { return m_arrowEdge; }
    // The bubble without its arrow, in the widget's coordinates.
    QRectF bubbleRect() const;
    // The tip of the arrow, in the widget's coordinates.
    QPointF arrowTip() const;

    // Where a bubble of `size` goes for a chip in the available area of a screen (global
    // coordinates): below the chip, above it when the area ends first, and wholly inside the area
    // (4 points from its edges) even when the chip is not; the arrow's x is in the bubble's
    // coordinates, on the chip where it can be.
    struct Placement {
        QRect frame;
        ArrowEdge arrowEdge = ArrowEdge::top;
        qreal arrowX = 0;
    };
    static Placement placement(QSize size, const QRect& chip, const QRect& available);

    // Opens as a window of its own, placed as above in the available area of the screen under the
    // chip's centre (else the primary one); called again, it moves there. `chip` is in global
    // coordinates.
    void present(const QRect& chip);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void entered();
    void left();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Geometry {
        qreal width = 0;
        qreal rowHeight = 0;
        qreal explanationHeight = 0;
        qreal bubbleHeight() const;
    };
    Geometry geometry() const;
    // The bubble and its arrow as one outline.
    QPainterPath outline() const;

    Correction m_correction;
    std::vector<TextRun> m_row;
    TextRun m_explanation;
    ArrowEdge m_arrowEdge = ArrowEdge::top;
    qreal m_arrowX = -1;
};

} // namespace vontel::widgets
