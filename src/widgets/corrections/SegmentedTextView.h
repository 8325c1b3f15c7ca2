#pragma once

#include "core/CorrectionResult.h"
#include "widgets/corrections/FlowLayout.h"
#include "widgets/corrections/TextRun.h"
#include "widgets/corrections/TextSegment.h"
#include "widgets/motion/MotionClock.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace vontel::widgets {

class CorrectionPopover;

// The corrected text of a grammar check with every correction that can be located marked as an
// inline chip; hovering a chip opens a popover with the replaced phrase, its replacement and the
// explanation. Read-only: chips have no click action. Paragraphs follow the text's line feeds (an
// empty one is a 10-point blank line); words and chips wrap like running text. A chip's popover
// closes 0.35 s after the pointer leaves the chip and 0.25 s after it leaves the popover, unless
// the pointer comes back first. An open popover follows its chip when the window moves and stays
// wholly on a screen when the screens change. Each chip is also a keyboard stop, in reading order,
// that opens its popover while it has the focus and tells a screen reader its text and what was
// replaced by what, and why. Main thread.
class SegmentedTextView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFontSize = 13;
    static constexpr qreal kWordPadding = 2;
    static constexpr qreal kChipPadding = 4;
    static constexpr qreal kChipCornerRadius = 4;
    static constexpr qreal kRowSpacing = 2;
    static constexpr qreal kBlankLineHeight = 10;
    static constexpr MotionClock::Seconds kChipHideDelay{0.35};
    static constexpr MotionClock::Seconds kPopoverHideDelay{0.25};

    explicit SegmentedTextView(QWidget* parent = nullptr);
    SegmentedTextView(const QString& correctedText, const QList<Correction>& corrections, QWidget* parent = nullptr);
    ~SegmentedTextView() override;

    void setContent(const QString& correctedText, const QList<Correction>& corrections);
    const QString& correctedText() const { return m_correctedText; }
    const QList<Correction>& corrections() const { return m_corrections; }

    void setMotionClock(MotionClock* clock);

    // The group whose popover is open; at most one at a time.
    const std::optional<QString>& activeGroupID() const { return m_activeGroupID; }
    // The open popover, if any.
    CorrectionPopover* popover() const { return m_popover; }

    // After screens came, went or changed their work areas: the open popover is placed again at its
    // chip. Qt's screens are watched; tests call it directly.
    void screensChanged();

    // Where the chips of a group stand, in the widget's coordinates, in text order.
    QList<QRectF> chipRects(const QString& groupID) const;
    // The text of each row as laid out now, paragraph after paragraph.
    QStringList rowTexts() const;
    // The chip fill drawn now for a group.
    Color chipFill(const QString& groupID) const;
    // The chips' keyboard stops, in text order.
    QList<QWidget*> chipControls() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void activeGroupChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ChipControl;

    struct Piece {
        TextRun run;
        std::optional<Correction> correction;
        QString groupID;
        QRectF rect;
    };
    struct Paragraph {
        std::vector<Piece> pieces;
        // Per piece: how it stands to the piece before it.
        QList<FlowLayout::Join> joins;
    };

    void rebuild();
    // Puts each chip's stop over its chip as laid out now.
    void placeChipControls();
    void chipFocused(int index);
    void chipUnfocused(int index);
    // Lays the paragraphs out for a width; returns the height they take. With `place`, the
    // pieces' rects are written too.
    qreal layOut(qreal width, bool place) const;
    int chipAt(const QPointF& point) const;
    const Piece* pieceAt(int index) const;

    void chipEntered(int index);
    void chipLeft(int index);
    void popoverEntered();
    void popoverLeft();
    void scheduleHide(const QString& groupID, MotionClock::Seconds delay);
    void cancelHide();
    void setActiveGroup(std::optional<QString> groupID, int anchor = -1);
    void closePopover();
    void placePopover();

    QString m_correctedText;
    QList<Correction> m_corrections;
    mutable std::vector<Paragraph> m_paragraphs;
    mutable qreal m_laidOutWidth = -1;

    MotionClock* m_clock;
    std::optional<QString> m_activeGroupID;
    std::optional<MotionClock::CallID> m_dismissWork;
    int m_hoveredChip = -1;
    QPointer<CorrectionPopover> m_popover;
    // The chip the open popover points at.
    int m_popoverAnchor = -1;
    QList<ChipControl*> m_chipControls;
};

} // namespace vontel::widgets
