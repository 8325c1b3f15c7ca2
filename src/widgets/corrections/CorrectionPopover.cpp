/*
 * Measures, places and paints the bubble that explains one correction. The constructor turns the
 * correction into text runs, and geometry() measures them; the size hint, the bubble's rectangle
 * and the painting are derived from those same measurements, so they agree as long as the runs do.
 * present() asks placement() for a spot near the chip, stores the arrow's edge and x, and only
 * then builds the window mask, because the outline depends on both. The pointer entering or
 * leaving is reported by signals, and the owner decides when to close the bubble.
 */
#include "widgets/corrections/CorrectionPopover.h"

#include "core/Localization.h"
#include "kit/colors/WindowMaterial.h"
#include "kit/screens/ScreenPlacement.h"
#include "markdown/style/Typography.h"
#include "widgets/corrections/FlowLayout.h"
#include "widgets/corrections/SegmentBuilder.h"
#include "widgets/theme/Material.h"
#include "widgets/theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vontel::widgets {

namespace {

constexpr int kFontSize = 12;
constexpr qreal kWordPadding = 2;
constexpr qreal kPhrasePadding = 5;
constexpr qreal kPhraseCornerRadius = 4;
constexpr qreal kExplanationLineSpacing = 2;
// Keeps a bubble that is pushed back onto the screen from touching its edge.
constexpr int kScreenMargin = 4;

// Has the same vertical padding as phrase(), so plain words and filled phrases come out equally
// padded in a row.
TextRun words(const QString& text) {
    return TextRun(text, {markdown::Typography::systemFont(kFontSize, QFont::Normal), Theme::Neutral::textHigh(),
                          QMarginsF(0, kWordPadding, 0, kWordPadding)});
}

TextRun phrase(const QString& text, const Color& foreground) {
    return TextRun(text, {markdown::Typography::systemFont(kFontSize, QFont::Medium), foreground,
                          QMarginsF(kPhrasePadding, kWordPadding, kPhrasePadding, kWordPadding), kPhraseCornerRadius});
}

// Each function refers to its run in place instead of copying it, so the list may be used only
// while the vector lives and is not changed.
QList<FlowLayout::Measure> measures(const std::vector<TextRun>& runs) {
    QList<FlowLayout::Measure> result;
    for (const TextRun& run : runs)
        result.append([&run](std::optional<qreal> width) { return run.size(width); });
    return result;
}

// The first run is compared with an empty string, which joinOf() treats as a free break; each
// later run is compared with the text just before it.
QList<FlowLayout::Join> joins(const std::vector<TextRun>& runs) {
    QList<FlowLayout::Join> result;
    QString previous;
    for (const TextRun& run : runs) {
        result.append(SegmentBuilder::joinOf(previous, run.text()));
        previous = run.text();
    }
    return result;
}

} // namespace

// The fixed parts add up to 12 + 8 + 1 + 8 + 12 = 41, so a row of 20 and an explanation of 30 give
// 91. The arrow is not included.
qreal CorrectionPopover::Geometry::bubbleHeight() const {
    return kPadding + rowHeight + kSpacing + kDividerHeight + kSpacing + explanationHeight + kPadding;
}

CorrectionPopover::CorrectionPopover(const Correction& correction, QWidget* parent)
    : QWidget(parent), m_correction(correction),
      m_explanation(correction.explanation, {markdown::Typography::systemFont(kFontSize, QFont::Normal),
                                             Theme::Neutral::textLow(), QMarginsF(), 0, kExplanationLineSpacing}) {
    // The order matters: paintEvent() fills the runs at index 1 and 3, the original and the
    // corrected phrase. Adding a run before them means changing those indexes too.
    m_row.push_back(words(L(QStringLiteral("popup.replacedPrefix"))));
    m_row.push_back(phrase(correction.original, Theme::Red::textHigh()));
    m_row.push_back(words(L(QStringLiteral("popup.replacedInfix"))));
    m_row.push_back(phrase(correction.corrected, Theme::Green::textHigh()));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The text is painted and not held in child labels, so the sentence and the explanation are
    // given to screen readers here.
    setAccessibleName(L(QStringLiteral("popup.replacedWith"), correction.original, correction.corrected));
    setAccessibleDescription(correction.explanation);
}

// Works in two passes: the ideal widths of the row and the explanation choose the bubble's width,
// then both are measured again at the inner width to find their wrapped heights. An ideal of 150
// gives 174 with padding and is raised to 200, leaving 176 inside; an ideal of 500 is cut to 320,
// leaving 296, and the text wraps.
CorrectionPopover::Geometry CorrectionPopover::geometry() const {
    const FlowLayout row{kRowSpacing};
    const qreal ideal = std::max(row.sizeThatFits(std::nullopt, measures(m_row)).width(),
                                 m_explanation.size(std::nullopt).width());
    Geometry result;
    result.width = std::clamp(std::ceil(ideal + 2 * kPadding), kMinWidth, kMaxWidth);
    const qreal inner = result.width - 2 * kPadding;
    result.rowHeight = row.sizeThatFits(inner, measures(m_row), joins(m_row)).height();
    result.explanationHeight = m_explanation.size(inner).height();
    return result;
}

// The arrow's height is added whichever edge it is on, so the size stays the same when placement()
// flips the bubble. Rounding up keeps a fractional text height from being cut off.
QSize CorrectionPopover::sizeHint() const {
    const Geometry g = geometry();
    return {int(g.width), int(std::ceil(g.bubbleHeight() + kArrowHeight))};
}

// With the arrow on top the bubble starts 8 below the widget's top edge; with the arrow at the
// bottom it starts at 0 and the arrow takes the space beneath.
QRectF CorrectionPopover::bubbleRect() const {
    const Geometry g = geometry();
    const qreal top = m_arrowEdge == ArrowEdge::top ? kArrowHeight : 0;
    return {0, top, g.width, g.bubbleHeight()};
}

QPointF CorrectionPopover::arrowTip() const {
    const QRectF bubble = bubbleRect();
    // A negative x means present() has not placed the bubble yet; the arrow then points from the
    // middle.
    const qreal x = m_arrowX < 0 ? bubble.center().x() : m_arrowX;
    return m_arrowEdge == ArrowEdge::top ? QPointF(x, 0) : QPointF(x, bubble.bottom() + kArrowHeight);
}

// Pure arithmetic on global coordinates, without touching the widget. QRect::bottom() is the last
// row inside the rectangle, so chip.bottom() + 1 is the first row below the chip. For a chip
// ending at 500 and a bubble 100 high, 501 + 100 = 601 is compared with the area's bottom less its
// margin.
CorrectionPopover::Placement CorrectionPopover::placement(QSize size, const QRect& chip, const QRect& available) {
    const int left = available.left() + kScreenMargin;
    const int top = available.top() + kScreenMargin;
    const int right = available.right() - kScreenMargin;
    const int bottom = available.bottom() - kScreenMargin;
    const QPointF chipCentre = QRectF(chip).center();
    Placement result;
    result.arrowEdge = chip.bottom() + 1 + size.height() <= bottom ? ArrowEdge::top : ArrowEdge::bottom;
    int y = result.arrowEdge == ArrowEdge::top ? chip.bottom() + 1 : chip.top() - size.height();
    // The upper limit is applied before the lower one, so a bubble too large for the area keeps
    // its top left corner inside and runs over at the far side.
    y = std::max(top, std::min(y, bottom - size.height()));
    int x = qRound(chipCentre.x() - size.width() / 2.0);
    x = std::max(left, std::min(x, right - size.width()));
    // The arrow's base must stay clear of the rounded corners: 9 + 9 = 18 from either side, so 18
    // to 182 in a bubble 200 wide. With a chip centre at 10 and the bubble pushed to x = 4, the
    // wanted 6 becomes 18. The inner max keeps the upper limit from falling below the lower one,
    // which std::clamp requires.
    const qreal arrowMin = kCornerRadius + kArrowHalfWidth;
    result.arrowX = std::clamp(chipCentre.x() - x, arrowMin, std::max(arrowMin, size.width() - arrowMin));
    result.frame = QRect(QPoint(x, y), size);
    return result;
}

void CorrectionPopover::present(const QRect& chip) {
    // A bubble over the window it belongs to: no frame, no focus, above that window.
    if (windowType() != Qt::ToolTip)
        setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    const std::optional<kit::ScreenArea> screen = kit::screenAt(QRectF(chip).center().toPoint(), kit::screenAreas());
    // Without a screen, a large area starting at the chip stands in, so that placement() still has
    // limits to work with.
    const QRect available = screen ? screen->available : QRect(chip.topLeft(), QSize(4096, 4096));
    const Placement placed = placement(sizeHint(), chip, available);
    // Both must be set before outline() is called for the mask below, since bubbleRect() and
    // arrowTip() read them.
    m_arrowEdge = placed.arrowEdge;
    m_arrowX = placed.arrowX;
    setGeometry(placed.frame);
    // Shaped like the panel: without a compositor, the window's clear pixels round the arrow and in
    // the corners would show black.
    setMask(QRegion(outline().toFillPolygon().toPolygon()));
    show();
    // show() does nothing for a bubble that is already visible, yet its arrow may have moved, so a
    // repaint is asked for.
    update();
}

QPainterPath CorrectionPopover::outline() const {
    const QRectF bubble = bubbleRect();
    const QPointF tip = arrowTip();
    QPainterPath shape;
    shape.addRoundedRect(bubble, kCornerRadius, kCornerRadius);
    QPainterPath arrow;
    // The arrow's base lies 1 inside the bubble so that the two shapes overlap; united() then
    // gives a single outline with no line between them.
    const qreal base = m_arrowEdge == ArrowEdge::top ? bubble.top() + 1 : bubble.bottom() - 1;
    arrow.moveTo(tip.x() - kArrowHalfWidth, base);
    arrow.lineTo(tip);
    arrow.lineTo(tip.x() + kArrowHalfWidth, base);
    arrow.closeSubpath();
    return shape.united(arrow);
}

void CorrectionPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bubble = bubbleRect();
    const QPainterPath shape = outline();
    // On the panel's material: nothing blurs what lies beneath the window.
    painter.fillPath(shape, kit::WindowMaterial::behind(Material::popover().resolved(),
                                                        platform::AppearanceValue::isDark()));
    painter.strokePath(shape, QPen(Material::popoverBorder().resolved(), 1));

    const Geometry g = geometry();
    const qreal inner = g.width - 2 * kPadding;
    const QRectF rowBounds(bubble.left() + kPadding, bubble.top() + kPadding, inner, g.rowHeight);
    // Uses the same inner width, spacing and joins as geometry(), so the row wraps here exactly as
    // it did when its height was measured.
    const QList<FlowLayout::Placement> placements =
        FlowLayout{kRowSpacing}.placeSubviews(rowBounds, measures(m_row), joins(m_row));
    for (size_t i = 0; i < m_row.size(); ++i) {
        const FlowLayout::Placement& placed = placements[qsizetype(i)];
        std::optional<Color> fill;
        // Index 1 is the original phrase and index 3 the corrected one, as the constructor added
        // them; the words around them get no fill.
        if (i == 1)
            fill = Theme::Red::bgSubtle();
        else if (i == 3)
            fill = Theme::Green::bgSubtle();
        m_row[i].paint(painter, QRectF(placed.origin, placed.size), fill);
    }
    const qreal dividerTop = rowBounds.bottom() + kSpacing;
    painter.fillRect(QRectF(rowBounds.left(), dividerTop, inner, kDividerHeight), Theme::Neutral::bgActive().resolved());
    const QRectF explanation(rowBounds.left(), dividerTop + kDividerHeight + kSpacing, inner, g.explanationHeight);
    m_explanation.paint(painter, explanation, std::nullopt);
}

// SegmentedTextView cancels its pending hide on this signal, which lets the pointer travel from
// the chip onto the bubble.
void CorrectionPopover::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    emit entered();
}

void CorrectionPopover::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    emit left();
}

} // namespace vontel::widgets
