/*
 * Lays out and paints the compound parts of a formula: fractions, radicals, operators with limits,
 * ruled content, accents, stacks and delimited groups. Each class holds child displays, passes its
 * text colour on to them and draws them after the base class has drawn. Child positions are kept
 * in the engine's space, where a larger y is higher, and toPainter converts them for painting.
 * Children are placed ahead of time by the setters, so drawAt hands its origin on unchanged,
 * except for the accent and the radical sign, which get a shifted one.
 */
#include "math/render/MTConstructionDisplays.h"

#include "math/lib/MTException.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vontel::math {

namespace {

// A rule between two points of the engine's space.
void strokeRule(QPainter& painter, const QPointF& origin, const QPointF& from, const QPointF& to, double thickness,
                const QColor& color, Qt::PenCapStyle cap = Qt::FlatCap) {
    // Both points need the same y, since the flat case takes its height from the first one alone.
    const QPointF a = origin + toPainter(from);
    const QPointF b = origin + toPainter(to);
    // The rectangle is centred on the line: a thickness of 2 at y 10 covers 9 to 11. The minimum
    // and the absolute value let the points come in either order.
    if (cap == Qt::FlatCap) {
        // A flat rule is a rectangle: filled, it costs a fraction of a stroked path.
        painter.fillRect(QRectF(QPointF(std::min(a.x(), b.x()), a.y() - thickness / 2),
                                QSizeF(std::abs(b.x() - a.x()), thickness)),
                         color);
        return;
    }
    // The pen is put back because the painter is shared with whatever draws next. A round cap
    // reaches half the thickness past each end.
    const QPen previous = painter.pen();
    painter.setPen(QPen(color, thickness, Qt::SolidLine, cap));
    painter.drawLine(a, b);
    painter.setPen(previous);
}

// Skips a null child, so callers needn't test for a missing limit, degree or delimiter. An empty
// optional is passed on like a colour.
template <typename Display>
void colorChild(const Display& child, const std::optional<QColor>& color) {
    if (child)
        child->setTextColor(color);
}

template <typename Display>
void drawChild(QPainter& painter, const QPointF& origin, const Display& child) {
    if (child)
        child->drawAt(painter, origin);
}

} // namespace

// Both children must be non-null, as the metrics read them without a test. They aren't placed
// here; the setters below do that through updatePositions.
MTFractionDisplay::MTFractionDisplay(MTMathListDisplayPtr numerator, MTMathListDisplayPtr denominator,
                                     const QPointF& position, MTRange range)
    : m_numerator(std::move(numerator)), m_denominator(std::move(denominator)) {
    mtAssert(range.length == 1, [&] {
        return QStringLiteral("Fraction range length not 1 - range (%1, %2)").arg(range.location).arg(range.length);
    });
    m_position = position;
    m_range = range;
}

// The numerator's baseline lies m_numeratorUp above the fraction's, so a rise of 8 and a numerator
// ascent of 7 give 15. The descent mirrors this with the denominator.
double MTFractionDisplay::ascent() const {
    return m_numerator->ascent() + m_numeratorUp;
}

double MTFractionDisplay::descent() const {
    return m_denominator->descent() + m_denominatorDown;
}

double MTFractionDisplay::width() const {
    return std::max(m_numerator->width(), m_denominator->width());
}

void MTFractionDisplay::setNumeratorUp(double up) {
    m_numeratorUp = up;
    updatePositions();
}

void MTFractionDisplay::setDenominatorDown(double down) {
    m_denominatorDown = down;
    updatePositions();
}

void MTFractionDisplay::setNumeratorAlignment(quint64 alignment) {
    m_numeratorAlignment = alignment;
    updatePositions();
}

// The children hold positions that include the fraction's own, so a move has to place them again.
void MTFractionDisplay::setPosition(const QPointF& position) {
    MTDisplay::setPosition(position);
    updatePositions();
}

// The denominator is centred in the wider of the two widths. The numerator follows its alignment:
// 1 is left, 2 is right and other values centre it. With widths 10 and 30 it starts at 0, 20 or 10
// from the left edge.
void MTFractionDisplay::updatePositions() {
    const double w = width();
    m_denominator->setPosition(
        QPointF(m_position.x() + (w - m_denominator->width()) / 2, m_position.y() - m_denominatorDown));
    double x = m_position.x() + (w - m_numerator->width()) / 2;
    if (m_numeratorAlignment == 1)
        x = m_position.x();
    else if (m_numeratorAlignment == 2)
        x = m_position.x() + (w - m_numerator->width());
    m_numerator->setPosition(QPointF(x, m_position.y() + m_numeratorUp));
}

void MTFractionDisplay::setTextColor(const std::optional<QColor>& color) {
    MTDisplay::setTextColor(color);
    colorChild(m_numerator, color);
    colorChild(m_denominator, color);
}

void MTFractionDisplay::drawAt(QPainter& painter, const QPointF& origin) const {
    MTDisplay::drawAt(painter, origin);
    m_numerator->drawAt(painter, origin);
    m_denominator->drawAt(painter, origin);
    // A thickness of 0 leaves the bar out. Otherwise the bar spans the wider child, with its
    // middle m_linePosition above the baseline.
    if (m_lineThickness > 0) {
        const double y = m_position.y() + m_linePosition;
        strokeRule(painter, origin, QPointF(m_position.x(), y), QPointF(m_position.x() + width(), y), m_lineThickness,
                   drawingColor());
    }
}

// The sign must be non-null too, because its width decides where the radicand starts.
MTRadicalDisplay::MTRadicalDisplay(MTMathListDisplayPtr radicand, MTDisplayPtr radicalGlyph, const QPointF& position,
                                   MTRange range)
    : m_radicand(std::move(radicand)), m_radicalGlyph(std::move(radicalGlyph)) {
    m_position = position;
    m_range = range;
    updateRadicandPosition();
}

// Reads m_position, ascent and descent, so these have to be set beforehand, and the degree must
// not be null.
void MTRadicalDisplay::setDegree(MTMathListDisplayPtr degree, const MTFontMathTable& fontMetrics) {
    double kernBefore = fontMetrics.radicalKernBeforeDegree();
    const double kernAfter = fontMetrics.radicalKernAfterDegree();
    const double raise = fontMetrics.radicalDegreeBottomRaisePercent() * (ascent() - descent());
    m_degree = std::move(degree);
    m_radicalShift = kernBefore + m_degree->width() + kernAfter;
    // A strongly negative kern would push the sign left of the radical's own start. Kerns of 5 and
    // -10 around a degree 4 wide give a shift of -1, so the degree moves right to 6 and the sign
    // starts at 0, which keeps their overlap the same.
    if (m_radicalShift < 0) {
        kernBefore -= m_radicalShift;
        m_radicalShift = 0;
    }
    m_degree->setPosition(QPointF(m_position.x() + kernBefore, m_position.y() + raise));
    // The shift counts towards the width and moves the radicand, so both are brought up to date
    // here.
    m_width = m_radicalShift + m_radicalGlyph->width() + m_radicand->width();
    updateRadicandPosition();
}

void MTRadicalDisplay::setPosition(const QPointF& position) {
    MTDisplay::setPosition(position);
    updateRadicandPosition();
}

// The radicand begins where the sign ends, on the radical's own baseline.
void MTRadicalDisplay::updateRadicandPosition() {
    m_radicand->setPosition(QPointF(m_position.x() + m_radicalShift + m_radicalGlyph->width(), m_position.y()));
}

void MTRadicalDisplay::setTextColor(const std::optional<QColor>& color) {
    MTDisplay::setTextColor(color);
    colorChild(m_radicand, color);
    colorChild(m_degree, color);
    // The sign is drawn in the radical's colour.
    colorChild(m_radicalGlyph, color);
}

void MTRadicalDisplay::drawAt(QPainter& painter, const QPointF& origin) const {
    MTDisplay::drawAt(painter, origin);
    m_radicand->drawAt(painter, origin);
    drawChild(painter, origin, m_degree);
    // The sign and the rule are placed relative to the sign's corner.
    const QPointF corner = origin + toPainter(QPointF(m_position.x() + m_radicalShift, m_position.y()));
    m_radicalGlyph->drawAt(painter, corner);
    // The middle of the rule, leaving m_topKern free above it: an ascent of 20, a kern of 2 and a
    // thickness of 1 give 17.5, so the rule fills 17 to 18.
    const double y = ascent() - m_topKern - m_lineThickness / 2;
    const double glyphWidth = m_radicalGlyph->width();
    strokeRule(painter, corner, QPointF(glyphWidth, y), QPointF(glyphWidth + m_radicand->width(), y), m_lineThickness,
               drawingColor(), Qt::RoundCap);
}

// Takes the widest of the nucleus and the limits present, since either limit may be null. The
// limit shift isn't part of this width.
MTLargeOpLimitsDisplay::MTLargeOpLimitsDisplay(MTDisplayPtr nucleus, MTMathListDisplayPtr upperLimit,
                                               MTMathListDisplayPtr lowerLimit, double limitShift, double extraPadding)
    : m_nucleus(std::move(nucleus)), m_upperLimit(std::move(upperLimit)), m_lowerLimit(std::move(lowerLimit)),
      m_limitShift(limitShift), m_extraPadding(extraPadding) {
    double width = m_nucleus->width();
    if (m_upperLimit)
        width = std::max(width, m_upperLimit->width());
    if (m_lowerLimit)
        width = std::max(width, m_lowerLimit->width());
    m_width = width;
}

// Stacks the gap and the limit's full height on the nucleus, with the padding on top. A nucleus of
// 10, padding of 1, gap of 2 and a limit with ascent 4 and descent 1 give 18.
double MTLargeOpLimitsDisplay::ascent() const {
    if (!m_upperLimit)
        return m_nucleus->ascent();
    return m_nucleus->ascent() + m_extraPadding + m_upperLimit->ascent() + m_upperLimitGap + m_upperLimit->descent();
}

double MTLargeOpLimitsDisplay::descent() const {
    if (!m_lowerLimit)
        return m_nucleus->descent();
    return m_nucleus->descent() + m_extraPadding + m_lowerLimitGap + m_lowerLimit->descent() + m_lowerLimit->ascent();
}

// Only the upper limit depends on this gap, so nothing else is moved.
void MTLargeOpLimitsDisplay::setUpperLimitGap(double gap) {
    m_upperLimitGap = gap;
    updateUpperLimitPosition();
}

void MTLargeOpLimitsDisplay::setLowerLimitGap(double gap) {
    m_lowerLimitGap = gap;
    updateLowerLimitPosition();
}

void MTLargeOpLimitsDisplay::setPosition(const QPointF& position) {
    MTDisplay::setPosition(position);
    updateLowerLimitPosition();
    updateUpperLimitPosition();
    updateNucleusPosition();
}

void MTLargeOpLimitsDisplay::updateLowerLimitPosition() {
    if (!m_lowerLimit)
        return;
    // The shift has opposite signs for the two limits: the lower one moves left and the upper one
    // right, as suits a slanted operator.
    m_lowerLimit->setPosition(QPointF(
        m_position.x() - m_limitShift + (m_width - m_lowerLimit->width()) / 2,
        m_position.y() - m_nucleus->descent() - m_lowerLimitGap - m_lowerLimit->ascent()));
}

void MTLargeOpLimitsDisplay::updateUpperLimitPosition() {
    if (!m_upperLimit)
        return;
    // The limit's descent is added so that its bottom edge, not its baseline, clears the nucleus
    // by the gap.
    m_upperLimit->setPosition(QPointF(
        m_position.x() + m_limitShift + (m_width - m_upperLimit->width()) / 2,
        m_position.y() + m_nucleus->ascent() + m_upperLimitGap + m_upperLimit->descent()));
}

// A nucleus narrower than its limits is centred between them: 10 wide within 16, it starts 3 in.
void MTLargeOpLimitsDisplay::updateNucleusPosition() {
    m_nucleus->setPosition(QPointF(m_position.x() + (m_width - m_nucleus->width()) / 2, m_position.y()));
}

void MTLargeOpLimitsDisplay::setTextColor(const std::optional<QColor>& color) {
    MTDisplay::setTextColor(color);
    colorChild(m_upperLimit, color);
    colorChild(m_lowerLimit, color);
    colorChild(m_nucleus, color);
}

void MTLargeOpLimitsDisplay::drawAt(QPainter& painter, const QPointF& origin) const {
    MTDisplay::drawAt(painter, origin);
    drawChild(painter, origin, m_upperLimit);
    drawChild(painter, origin, m_lowerLimit);
    m_nucleus->drawAt(painter, origin);
}

MTLineDisplay::MTLineDisplay(MTMathListDisplayPtr inner, const QPointF& position, MTRange range)
    : m_inner(std::move(inner)) {
    m_range = range;
    // The qualified name shows that the call in a constructor goes to this class's version. It
    // needs m_inner, which is already initialized.
    MTLineDisplay::setPosition(position);
}

void MTLineDisplay::setPosition(const QPointF& position) {
    MTDisplay::setPosition(position);
    m_inner->setPosition(position);
}

void MTLineDisplay::setTextColor(const std::optional<QColor>& color) {
    MTDisplay::setTextColor(color);
    colorChild(m_inner, color);
}

void MTLineDisplay::drawAt(QPainter& painter, const QPointF& origin) const {
    MTDisplay::drawAt(painter, origin);
    m_inner->drawAt(painter, origin);
    // The offset is counted from the baseline, so a negative one puts the rule below it. The rule
    // is as wide as the content.
    const double y = m_position.y() + m_lineShiftUp;
    strokeRule(painter, origin, QPointF(m_position.x(), y), QPointF(m_position.x() + m_inner->width(), y),
               m_lineThickness, drawingColor());
}

MTAccentDisplay::MTAccentDisplay(std::shared_ptr<MTGlyphDisplay> accent, MTMathListDisplayPtr accentee, MTRange range)
    : m_accent(std::move(accent)), m_accentee(std::move(accentee)) {
    m_range = range;
    m_accentee->setPosition(QPointF(0, 0));
}

// The accent isn't moved here, because its position is relative to this display and drawAt adds
// m_position.
void MTAccentDisplay::setPosition(const QPointF& position) {
    MTDisplay::setPosition(position);
    m_accentee->setPosition(position);
}

void MTAccentDisplay::setTextColor(const std::optional<QColor>& color) {
    MTDisplay::setTextColor(color);
    colorChild(m_accentee, color);
    colorChild(m_accent, color);
}

void MTAccentDisplay::drawAt(QPainter& painter, const QPointF& origin) const {
    MTDisplay::drawAt(painter, origin);
    m_accentee->drawAt(painter, origin);
    // Adding m_position to the accent's own position in a setter as well would count it twice.
    m_accent->drawAt(painter, origin + toPainter(m_position));
}

// The parts keep the positions they came with; setPosition later shifts them from there.
MTStackDisplay::MTStackDisplay(MTMathListDisplayPtr base, MTDisplayPtr over, MTDisplayPtr under, MTRange range)
    : m_base(std::move(base)), m_over(std::move(over)), m_under(std::move(under)) {
    m_range = range;
}

void MTStackDisplay::setPosition(const QPointF& position) {
    // Has to be taken before the base class stores the new position, or the difference would be
    // zero.
    const QPointF delta = position - m_position;
    MTDisplay::setPosition(position);
    // Moving by the difference keeps the spacing between parts: going from (0, 0) to (5, 3) takes
    // a part at (1, 10) to (6, 13). The base is converted so that the list has one element type.
    for (const MTDisplayPtr& part : {MTDisplayPtr(m_base), m_over, m_under})
        if (part)
            part->setPosition(part->position() + delta);
}

void MTStackDisplay::setTextColor(const std::optional<QColor>& color) {
    MTDisplay::setTextColor(color);
    colorChild(m_base, color);
    colorChild(m_over, color);
    colorChild(m_under, color);
}

void MTStackDisplay::drawAt(QPainter& painter, const QPointF& origin) const {
    MTDisplay::drawAt(painter, origin);
    drawChild(painter, origin, m_base);
    drawChild(painter, origin, m_over);
    drawChild(painter, origin, m_under);
}

// The content and either delimiter may be null. The range covers the single atom at index.
MTInnerDisplay::MTInnerDisplay(MTMathListDisplayPtr inner, MTDisplayPtr leftDelimiter, MTDisplayPtr rightDelimiter,
                               quint64 index)
    : m_inner(std::move(inner)), m_leftDelimiter(std::move(leftDelimiter)), m_rightDelimiter(std::move(rightDelimiter)),
      m_index(index) {
    m_range = MTRange{index, 1};
    updatePositions();
}

// The new content may have another width, so the right delimiter has to be placed again.
void MTInnerDisplay::setInner(MTMathListDisplayPtr inner) {
    m_inner = std::move(inner);
    updatePositions();
}

// The tallest part decides, as all three share one baseline. Without content the comparison starts
// from 0.
double MTInnerDisplay::ascent() const {
    double result = m_inner ? m_inner->ascent() : 0;
    if (m_leftDelimiter)
        result = std::max(result, m_leftDelimiter->ascent());
    if (m_rightDelimiter)
        result = std::max(result, m_rightDelimiter->ascent());
    return result;
}

double MTInnerDisplay::descent() const {
    double result = m_inner ? m_inner->descent() : 0;
    if (m_leftDelimiter)
        result = std::max(result, m_leftDelimiter->descent());
    if (m_rightDelimiter)
        result = std::max(result, m_rightDelimiter->descent());
    return result;
}

double MTInnerDisplay::width() const {
    return (m_inner ? m_inner->width() : 0) + (m_leftDelimiter ? m_leftDelimiter->width() : 0) +
           (m_rightDelimiter ? m_rightDelimiter->width() : 0);
}

void MTInnerDisplay::setPosition(const QPointF& position) {
    MTDisplay::setPosition(position);
    updatePositions();
}

// Places the parts from left to right, each starting where the last one present ended. From x 10,
// a delimiter 3 wide and content 20 wide put the content at 13 and the right delimiter at 33;
// without a left delimiter the content starts at 10.
void MTInnerDisplay::updatePositions() {
    double x = m_position.x();
    if (m_leftDelimiter) {
        m_leftDelimiter->setPosition(m_position);
        x = m_leftDelimiter->position().x() + m_leftDelimiter->width();
    }
    if (m_inner) {
        m_inner->setPosition(QPointF(x, m_position.y()));
        x = m_inner->position().x() + m_inner->width();
    }
    if (m_rightDelimiter)
        m_rightDelimiter->setPosition(QPointF(x, m_position.y()));
}

void MTInnerDisplay::setTextColor(const std::optional<QColor>& color) {
    MTDisplay::setTextColor(color);
    colorChild(m_leftDelimiter, color);
    colorChild(m_rightDelimiter, color);
    colorChild(m_inner, color);
}

void MTInnerDisplay::drawAt(QPainter& painter, const QPointF& origin) const {
    MTDisplay::drawAt(painter, origin);
    drawChild(painter, origin, m_leftDelimiter);
    drawChild(painter, origin, m_rightDelimiter);
    drawChild(painter, origin, m_inner);
}

} // namespace vontel::math
