/*
 * Shows a corrected text with its corrections as chips and opens a popover for the chip under the
 * pointer or the keyboard. rebuild() turns the text into paragraphs of pieces and creates a
 * focusable control per chip; layOut() gives the pieces their rectangles, lazily, whenever the
 * stored width differs from the widget's. Hover, focus and popover events all end in
 * setActiveGroup(), which owns opening and closing, while hiding after the pointer leaves goes
 * through one cancellable delayed call. Chips are named by an index that counts every piece, words
 * included, and is valid only until the next rebuild().
 */
#include "widgets/corrections/SegmentedTextView.h"

#include "core/Localization.h"
#include "kit/screens/ScreenChanges.h"
#include "kit/style/FocusRingOverlay.h"
#include "markdown/style/Typography.h"
#include "widgets/corrections/CorrectionPopover.h"
#include "widgets/corrections/FlowLayout.h"
#include "widgets/corrections/SegmentBuilder.h"
#include "widgets/theme/Theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace vontel::widgets {

namespace {

// The narrowest the view is laid out at; narrower text would only wrap character by character.
constexpr int kMinimumWidth = 40;

// The functions refer to the pieces in place, so the list must be used before m_paragraphs is
// rebuilt.
QList<FlowLayout::Measure> measures(const auto& pieces) {
    QList<FlowLayout::Measure> result;
    for (const auto& piece : pieces)
        result.append([&piece](std::optional<qreal> width) { return piece.run.size(width); });
    return result;
}

} // namespace

// A chip's keyboard stop: it lies over the chip, which the view paints, and leaves the pointer to
// the view. Named by the chip's text and described by its correction.
class SegmentedTextView::ChipControl final : public QWidget {
public:
    // The object name is what chipAccessible() recognises a chip by, so the two must change
    // together. Being transparent for the mouse lets moves over the chip reach the view, whose
    // mouseMoveEvent() does the hit testing.
    ChipControl(SegmentedTextView* view, int index, const Correction& correction, const QString& text)
        : QWidget(view), m_view(view), m_index(index) {
        setObjectName(QStringLiteral("correctionChip"));
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        kit::FocusRingOverlay::setOutline(this, {.radius = SegmentedTextView::kChipCornerRadius});
        setAccessibleName(text);
        setAccessibleDescription(L(QStringLiteral("popup.chipDescription"), correction.original, correction.corrected,
                                   correction.explanation));
    }

    int index() const { return m_index; }
    // From the view's destructor: QWidget's own, which runs after it, may still move the keyboard off
    // a chip (closing the view's window does), and what is left of the view then takes no calls.
    void detachFromView() { m_view = nullptr; }

protected:
    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        // Null once the view's destructor has begun; a focus change after that must not reach it.
        if (m_view)
            m_view->chipFocused(m_index);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QWidget::focusOutEvent(event);
        if (m_view)
            m_view->chipUnfocused(m_index);
    }

private:
    SegmentedTextView* m_view;
    int m_index;
};

namespace {

// A chip takes the keyboard and opens its explanation: to a screen reader a button with a popup,
// whose press brings the keyboard to it and so the explanation up.
class ChipAccessible final : public QAccessibleWidget {
public:
    explicit ChipAccessible(QWidget* chip) : QAccessibleWidget(chip, QAccessible::Button) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = true;
        return s;
    }
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    // Pressing only moves the focus: focusInEvent() then calls chipFocused(), so screen readers
    // and the Tab key open the popover by the same path.
    void doAction(const QString& name) override {
        if (name == pressAction() || name == setFocusAction())
            widget()->setFocus(Qt::OtherFocusReason);
    }
};

// Qt asks an installed factory about objects of other kinds too, so a null result is the normal
// answer and leaves them to the other factories. The parent is checked as well as the name, so a
// widget elsewhere with the same name is not taken for a chip.
QAccessibleInterface* chipAccessible(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->objectName() == QLatin1String("correctionChip") &&
        qobject_cast<SegmentedTextView*>(widget->parentWidget()))
        return new ChipAccessible(widget);
    return nullptr;
}

} // namespace

SegmentedTextView::SegmentedTextView(QWidget* parent) : QWidget(parent), m_clock(&MotionClock::system()) {
    // Without tracking, move events would arrive only while a button is held down, and hovering
    // would go unnoticed.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The factory is installed for the whole process; the static makes that happen once, however
    // many views are created.
    static const bool accessibleInstalled = (QAccessible::installFactory(chipAccessible), true);
    Q_UNUSED(accessibleInstalled);
    // Even without content this sets up one empty paragraph, so the view has the height of a blank
    // line.
    rebuild();
    kit::followScreenChanges(this, [this] { screensChanged(); });
}

SegmentedTextView::SegmentedTextView(const QString& correctedText, const QList<Correction>& corrections,
                                     QWidget* parent)
    : SegmentedTextView(parent) {
    setContent(correctedText, corrections);
}

// The chips are detached first, while they and the view are still whole. The popover is deleted
// here by hand because its parent is the panel's window and not this view, so it would otherwise
// outlive the view.
SegmentedTextView::~SegmentedTextView() {
    for (ChipControl* control : std::as_const(m_chipControls))
        control->detachFromView();
    cancelHide();
    delete m_popover;
}

void SegmentedTextView::setContent(const QString& correctedText, const QList<Correction>& corrections) {
    m_correctedText = correctedText;
    m_corrections = corrections;
    rebuild();
}

void SegmentedTextView::setMotionClock(MotionClock* clock) {
    // The pending hide belongs to the old clock and has to be cancelled there before the clock is
    // exchanged.
    cancelHide();
    m_clock = clock != nullptr ? clock : &MotionClock::system();
}

// Everything that refers to the old pieces is renewed here: the rectangles, the hovered index and
// the chip controls. The active group is kept by its identifier, not by index, so it can survive
// new content that still has its chip.
void SegmentedTextView::rebuild() {
    const QFont font = markdown::Typography::systemFont(kFontSize, QFont::Normal);
    const TextRun::Style word{font, Theme::Neutral::textHigh(), QMarginsF(0, kWordPadding, 0, kWordPadding)};
    const TextRun::Style chip{font, Theme::Green::textHigh(),
                              QMarginsF(kChipPadding, kWordPadding, kChipPadding, kWordPadding), kChipCornerRadius};
    m_paragraphs.clear();
    for (const SegmentParagraph& paragraph :
         SegmentBuilder::paragraphs(SegmentBuilder::build(m_correctedText, m_corrections))) {
        Paragraph built;
        QString previous;
        for (const TextSegment& segment : paragraph) {
            // The rectangle stays empty until layOut() runs with `place` set.
            built.pieces.push_back({TextRun(segment.text, segment.isChip() ? chip : word), segment.correction,
                                    segment.groupID, QRectF()});
            built.joins.append(SegmentBuilder::joinOf(previous, segment.text));
            previous = segment.text;
        }
        m_paragraphs.push_back(std::move(built));
    }
    // No widget has a width of -1, so the next use of the rectangles lays the text out again even
    // if the width is unchanged.
    m_laidOutWidth = -1;
    m_hoveredChip = -1;
    // New stops in text order, so Tab follows the reading order.
    qDeleteAll(std::exchange(m_chipControls, {}));
    // Counts words as well as chips, in the order pieceAt() and chipAt() do: in "I ", "have ",
    // "two" the chip has index 2.
    int index = 0;
    for (const Paragraph& paragraph : m_paragraphs) {
        for (const Piece& piece : paragraph.pieces) {
            if (piece.correction) {
                auto* control = new ChipControl(this, index, *piece.correction, piece.run.text());
                // A child added to a parent that is already visible stays hidden until it is
                // shown.
                control->show();
                m_chipControls.append(control);
            }
            ++index;
        }
    }
    placeChipControls();
    // A group that no longer has a chip cannot keep its popover.
    if (m_activeGroupID && chipRects(*m_activeGroupID).isEmpty())
        setActiveGroup(std::nullopt);
    setAccessibleName(m_correctedText);
    updateGeometry();
    update();
}

// Stacks the paragraphs and returns their total height. With `place` false it only measures, so a
// layout asking for the height at some other width does not disturb the rectangles in use. With
// `place` true it also stores each piece's rectangle and the width they are valid for, which is
// why it can change state although it is const.
qreal SegmentedTextView::layOut(qreal width, bool place) const {
    qreal y = 0;
    for (Paragraph& paragraph : m_paragraphs) {
        // An empty paragraph has no pieces to take a height from, so it gets a fixed one.
        if (paragraph.pieces.empty()) {
            y += kBlankLineHeight;
            continue;
        }
        const FlowLayout flow{kRowSpacing};
        const QList<FlowLayout::Measure> children = measures(paragraph.pieces);
        const qreal height = flow.sizeThatFits(width, children, paragraph.joins).height();
        if (place) {
            const QList<FlowLayout::Placement> placements =
                flow.placeSubviews(QRectF(0, y, width, height), children, paragraph.joins);
            for (size_t i = 0; i < paragraph.pieces.size(); ++i)
                paragraph.pieces[i].rect = QRectF(placements[qsizetype(i)].origin, placements[qsizetype(i)].size);
        }
        y += height;
    }
    if (place)
        m_laidOutWidth = width;
    return y;
}

// The ideal width is that of the longest paragraph on a single row. Joins are left out because
// they matter only where rows wrap.
QSize SegmentedTextView::sizeHint() const {
    qreal ideal = 0;
    for (const Paragraph& paragraph : m_paragraphs)
        ideal = std::max(ideal, FlowLayout{kRowSpacing}.sizeThatFits(std::nullopt, measures(paragraph.pieces)).width());
    const int width = std::max(kMinimumWidth, int(std::ceil(ideal)));
    return {width, heightForWidth(width)};
}

QSize SegmentedTextView::minimumSizeHint() const { return {kMinimumWidth, heightForWidth(kMinimumWidth)}; }

// Rounds up, so a text 50.2 high gets 51 and its last row is not clipped. This measures without
// placing.
int SegmentedTextView::heightForWidth(int width) const { return int(std::ceil(layOut(width, false))); }

// The focus controls have to follow their chips at once; without any chips the new layout waits
// until something, such as a paint, needs it.
void SegmentedTextView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_laidOutWidth = -1;
    placeChipControls();
}

void SegmentedTextView::placeChipControls() {
    if (m_chipControls.isEmpty())
        return;
    if (m_laidOutWidth != width())
        layOut(width(), true);
    for (ChipControl* control : std::as_const(m_chipControls)) {
        // toAlignedRect() gives the smallest whole-pixel rectangle around the chip: 10.4 to 30.6
        // becomes 10 to 31, so the control covers the chip fully.
        if (const Piece* piece = pieceAt(control->index()))
            control->setGeometry(piece->rect.toAlignedRect());
    }
}

QList<QWidget*> SegmentedTextView::chipControls() const {
    QList<QWidget*> controls;
    for (ChipControl* control : m_chipControls)
        controls.append(control);
    return controls;
}

// The keyboard opens a chip just as the pointer does, including cancelling a hide that is pending.
void SegmentedTextView::chipFocused(int index) {
    chipEntered(index);
}

// Closes at once, without the delay used for the pointer, since the keyboard has no gap to cross
// between chip and popover. If another group has become active in the meantime, its popover is
// left alone.
void SegmentedTextView::chipUnfocused(int index) {
    const Piece* piece = pieceAt(index);
    if (piece == nullptr || m_activeGroupID != piece->groupID)
        return;
    // The pointer on a chip of the group keeps it open, as hovering does.
    if (const Piece* hovered = pieceAt(m_hoveredChip); hovered && hovered->groupID == piece->groupID)
        return;
    cancelHide();
    setActiveGroup(std::nullopt);
}

// Walks the paragraphs, taking each one's piece count off the index: with 3 and 4 pieces, index 5
// is piece 2 of the second paragraph. A negative index, used for no chip, and one past the end
// both give null. The pointer is valid until the next rebuild().
const SegmentedTextView::Piece* SegmentedTextView::pieceAt(int index) const {
    if (m_laidOutWidth != width())
        layOut(width(), true);
    for (const Paragraph& paragraph : m_paragraphs) {
        if (index < int(paragraph.pieces.size()))
            return index >= 0 ? &paragraph.pieces[size_t(index)] : nullptr;
        index -= int(paragraph.pieces.size());
    }
    return nullptr;
}

// Returns the index of the chip under the point, or -1; words are counted but never returned. The
// numbering must stay the same as in pieceAt().
int SegmentedTextView::chipAt(const QPointF& point) const {
    if (m_laidOutWidth != width())
        layOut(width(), true);
    int index = 0;
    for (const Paragraph& paragraph : m_paragraphs) {
        for (const Piece& piece : paragraph.pieces) {
            if (piece.correction && piece.rect.contains(point))
                return index;
            ++index;
        }
    }
    return -1;
}

// An empty result tells rebuild() that the group has no chip in the new text.
QList<QRectF> SegmentedTextView::chipRects(const QString& groupID) const {
    if (m_laidOutWidth != width())
        layOut(width(), true);
    QList<QRectF> result;
    for (const Paragraph& paragraph : m_paragraphs) {
        for (const Piece& piece : paragraph.pieces) {
            if (piece.correction && piece.groupID == groupID)
                result.append(piece.rect);
        }
    }
    return result;
}

QStringList SegmentedTextView::rowTexts() const {
    if (m_laidOutWidth != width())
        layOut(width(), true);
    QStringList rows;
    for (const Paragraph& paragraph : m_paragraphs) {
        for (size_t i = 0; i < paragraph.pieces.size(); ++i) {
            const Piece& piece = paragraph.pieces[i];
            // Every row is placed from x = 0, so a piece at the left edge begins a new one. A
            // blank paragraph has no pieces and adds no entry.
            if (i == 0 || piece.rect.left() <= 0)
                rows.append(QString());
            rows.last() += piece.run.text();
        }
    }
    return rows;
}

Color SegmentedTextView::chipFill(const QString& groupID) const {
    // With no active group the comparison is false, so each chip gets its resting colour.
    return m_activeGroupID == groupID ? Theme::Green::bgHover() : Theme::Green::bgInteractive();
}

void SegmentedTextView::paintEvent(QPaintEvent*) {
    if (m_laidOutWidth != width())
        layOut(width(), true);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Paragraph& paragraph : m_paragraphs) {
        for (const Piece& piece : paragraph.pieces) {
            std::optional<Color> fill;
            if (piece.correction)
                fill = chipFill(piece.groupID);
            piece.run.paint(painter, piece.rect, fill);
        }
    }
}

void SegmentedTextView::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    const int chip = chipAt(event->position());
    // Moves within one chip, or within the text between chips, change nothing and so do not
    // restart the hide delay.
    if (chip == m_hoveredChip)
        return;
    // The old chip is left before the new one is entered: leaving schedules a hide, and entering
    // cancels it. The other way round, moving between two chips of one group would leave a hide
    // pending that closes it.
    const int previous = std::exchange(m_hoveredChip, chip);
    if (previous >= 0)
        chipLeft(previous);
    if (chip >= 0)
        chipEntered(chip);
}

// Also runs when the pointer moves on to the popover, which is a window of its own; the delay
// gives it time to arrive there and cancel the hide.
void SegmentedTextView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (m_hoveredChip >= 0)
        chipLeft(std::exchange(m_hoveredChip, -1));
}

// Closes without delay: the popover belongs to the panel's window, so hiding just this view would
// leave it on the screen.
void SegmentedTextView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_hoveredChip = -1;
    cancelHide();
    setActiveGroup(std::nullopt);
}

void SegmentedTextView::chipEntered(int index) {
    const Piece* piece = pieceAt(index);
    if (piece == nullptr)
        return;
    // Cancelled before the group is set, because setActiveGroup() returns early for a group that
    // is already open and the old hide would then still close it.
    cancelHide();
    setActiveGroup(piece->groupID, index);
}

void SegmentedTextView::chipLeft(int index) {
    const Piece* piece = pieceAt(index);
    if (piece == nullptr)
        return;
    scheduleHide(piece->groupID, kChipHideDelay);
}

void SegmentedTextView::popoverEntered() { cancelHide(); }

// The popover may report the pointer leaving after its group was closed; then there is nothing to
// hide.
void SegmentedTextView::popoverLeft() {
    if (m_activeGroupID)
        scheduleHide(*m_activeGroupID, kPopoverHideDelay);
}

void SegmentedTextView::cancelHide() {
    // The stored handle is cleared as it is passed on, so a second call does nothing.
    if (m_dismissWork)
        m_clock->cancel(*std::exchange(m_dismissWork, std::nullopt));
}

// At most one hide is pending at a time, as a new one replaces the last. The group's identifier is
// copied into the call, so it still names the group that was left when the delay ends.
void SegmentedTextView::scheduleHide(const QString& groupID, MotionClock::Seconds delay) {
    cancelHide();
    m_dismissWork = m_clock->callAfter(delay, this, [this, groupID] {
        // The call has run, so its handle is dropped first; otherwise the cancelHide() calls that
        // follow would cancel one that is already spent.
        m_dismissWork.reset();
        // A hide meant for a group that is no longer active never closes another one.
        if (m_activeGroupID == groupID)
            setActiveGroup(std::nullopt);
    });
}

// The single place where the active group changes. `anchor` is the index of the piece the popover
// points at, and nullopt closes it. A popover appears only for a chip in a visible view; otherwise
// the group is active without one.
void SegmentedTextView::setActiveGroup(std::optional<QString> groupID, int anchor) {
    // Nothing to do when no group stays no group, or when the group's popover is already open. An
    // active group without a popover goes on, so that entering its chip again can open one.
    if (groupID == m_activeGroupID && (!groupID || m_popover))
        return;
    // Has to be worked out before the member is overwritten, which also moves the argument away.
    const bool changed = groupID != m_activeGroupID;
    m_activeGroupID = std::move(groupID);
    closePopover();
    if (m_activeGroupID) {
        const Piece* piece = pieceAt(anchor);
        if (piece != nullptr && piece->correction && isVisible()) {
            // Owned by the panel's window, so the popover is transient for it and stacks above it.
            m_popover = new CorrectionPopover(*piece->correction, window());
            connect(m_popover, &CorrectionPopover::entered, this, &SegmentedTextView::popoverEntered);
            connect(m_popover, &CorrectionPopover::left, this, &SegmentedTextView::popoverLeft);
            // placePopover() finds the chip by this index, now and whenever the window, the view
            // or the screens change later.
            m_popoverAnchor = anchor;
            placePopover();
            // A press anywhere else closes it, as the platform closes a popover on an outside click;
            // a move of the window takes it along.
            qApp->installEventFilter(this);
        }
    }
    // The chips' fill depends on the active group, so they are repainted; the signal comes last,
    // when group and popover are already in their new state.
    update();
    if (changed)
        emit activeGroupChanged();
}

// Safe to call at any time: without a popover or its piece it does nothing. The chip's rectangle
// is in the view's coordinates and is turned into global ones, which present() expects; calling
// that again moves the open bubble.
void SegmentedTextView::placePopover() {
    const Piece* piece = pieceAt(m_popoverAnchor);
    if (!m_popover || piece == nullptr)
        return;
    const QRectF rect = piece->rect;
    m_popover->present(QRect(mapToGlobal(rect.topLeft().toPoint()), rect.size().toSize()));
}

void SegmentedTextView::screensChanged() { placePopover(); }

// The application-wide filter is needed only while a popover is open, and removing one that is not
// installed is harmless. The popover disappears at once but is deleted later, because this can run
// while an event is still being delivered.
void SegmentedTextView::closePopover() {
    qApp->removeEventFilter(this);
    if (m_popover) {
        m_popover->hide();
        m_popover->deleteLater();
        m_popover = nullptr;
    }
}

// Only watches: the result is the base class's, so a press that closes the popover still reaches
// the widget it was meant for.
bool SegmentedTextView::eventFilter(QObject* watched, QEvent* event) {
    // Widgets only: a press reaches the window first and then the widget under the pointer.
    auto* widget = qobject_cast<QWidget*>(watched);
    // The window moves, or the view within it (a scroll brings a chip that took the keyboard in).
    if (event->type() == QEvent::Move && m_popover && widget && (widget == window() || widget->isAncestorOf(this)))
        placePopover();
    if (event->type() == QEvent::MouseButtonPress && m_popover && widget != nullptr) {
        // Presses on the popover or its children leave it open. A press on the chip itself does
        // close it, and as m_hoveredChip is unchanged, moving within that chip does not open it
        // again.
        if (widget != m_popover && !m_popover->isAncestorOf(widget)) {
            cancelHide();
            setActiveGroup(std::nullopt);
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vontel::widgets
