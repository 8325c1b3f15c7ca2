/*
 * Draws a tooltip bubble, sizes it to its content and animates its coming and going. The kind of
 * content decides font, insets, line spacing and whether the text wraps. Measuring and painting go
 * through the same layOut function, so the size reported by sizeHint matches the lines drawn
 * later. The animations only change m_entrance and m_opacity and ask for a repaint; paintEvent
 * turns those into scale, tilt and transparency. After disappear the bubble deletes itself, so its
 * owner must not count on it any longer.
 */
#include "kit/tooltip/GlassTooltipBubble.h"

#include "kit/colors/VaskColor.h"
#include "kit/colors/WindowMaterial.h"
#include "kit/settings/SystemFont.h"
#include "kit/tooltip/TooltipLines.h"
#include "platform/Appearance.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace vontel::kit {

namespace {

constexpr int kEntranceMs = 180;
constexpr int kExitMs = 100;
// Scale and tilt at the very start of the entrance; both ease away as m_entrance goes from 0 to 1.
constexpr qreal kUnsettledScale = 0.97;
constexpr qreal kUnsettledTilt = 3; // degrees

// Stands in for the regular material: the window's lightest step, nearly opaque, with a hairline
// where a blur would set the bubble apart from what lies beneath.
AdaptiveColor surfaceColor() { return AdaptiveColor(VaskColor::sand1().light(), VaskColor::sand3().dark()); }
constexpr qreal kSurfaceOpacity = 0.94;
// Wide enough that QTextLine has no limit to meet; the line breaks have been decided before it
// sees the text.
constexpr qreal kUnboundedWidth = 1e6;

// Added between lines only, on top of the font's own line height.
qreal extraLineSpacing(GlassTooltipContent::Kind kind) {
    switch (kind) {
    case GlassTooltipContent::Kind::note: return 3;
    case GlassTooltipContent::Kind::wrapped: return 2;
    default: return 0;
    }
}

// The text as the bubble shows it: a `text` content keeps its first line.
QString shownText(const GlassTooltipContent& content) {
    if (content.kind != GlassTooltipContent::Kind::text)
        return content.text;
    // "Save\nCtrl+S" becomes "Save" with an ellipsis, which tells that more follows; text without
    // a line feed is unchanged.
    const qsizetype feed = content.text.indexOf(QLatin1Char('\n'));
    return feed < 0 ? content.text : content.text.left(feed) + QChar(0x2026);
}

TooltipLines::Advance advanceIn(const QFont& font) {
    // The metrics are moved into the closure, so the function stays usable after the font passed
    // in is gone.
    return [metrics = QFontMetricsF(font)](QStringView text) { return metrics.horizontalAdvance(text.toString()); };
}

// Lays the text out in lines (at line feeds, and within `width` when it is positive, see
// TooltipLines) and calls `line` with each line; returns the total height.
qreal layOut(const QString& text, const QFont& font, qreal width, qreal spacing,
             const std::function<void(QTextLine&)>& line = {}) {
    const TooltipLines::Advance advance = advanceIn(font);
    qreal y = 0;
    bool first = true;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        // A width of 0 means no wrapping: each paragraph stays one line however long it is.
        for (const QString& shown : width > 0 ? TooltipLines::lines(paragraph, width, advance) : QStringList{paragraph}) {
            QTextLayout layout(shown, font);
            QTextOption option;
            option.setWrapMode(QTextOption::NoWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            QTextLine l = layout.createLine();
            l.setLineWidth(kUnboundedWidth);
            if (!first)
                y += spacing;
            first = false;
            l.setPosition(QPointF(0, y));
            y += l.height();
            layout.endLayout();
            // The line belongs to the layout local to this pass, so the callback must use it at
            // once and not keep it. Measuring passes no callback.
            if (line)
                line(l);
        }
    }
    return y;
}

} // namespace

GlassTooltipBubble::GlassTooltipBubble(const GlassTooltipContent& content, QWidget* parent)
    : QWidget(parent), m_content(content) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // paintEvent covers only a rounded shape, so Qt must not fill the whole rectangle beforehand.
    setAttribute(Qt::WA_NoSystemBackground);
}

void GlassTooltipBubble::setContent(const GlassTooltipContent& content) {
    if (content == m_content)
        return;
    m_content = content;
    // Announces a new sizeHint but resizes nothing by itself.
    updateGeometry();
    update();
}

// Moves the pivot and turns the tilt round; the size doesn't depend on it, so a repaint is enough.
void GlassTooltipBubble::setBelow(bool below) {
    if (below == m_below)
        return;
    m_below = below;
    update();
}

QFont GlassTooltipBubble::font(GlassTooltipContent::Kind kind) {
    switch (kind) {
    case GlassTooltipContent::Kind::note:
    case GlassTooltipContent::Kind::schedule: return systemFont(12);
    case GlassTooltipContent::Kind::text:
    case GlassTooltipContent::Kind::wrapped: return systemFont(11);
    }
    // Reached only by a value outside the enumerators, as the switch returns for each of them.
    return systemFont(11);
}

QMarginsF GlassTooltipBubble::insets(GlassTooltipContent::Kind kind) {
    return kind == GlassTooltipContent::Kind::text ? QMarginsF(10, 6, 10, 6) : QMarginsF(12, 8, 12, 8);
}

// The widest line, rounded up, plus 2 of slack, within the cap: 100.3 gives 103, or 80 under a cap
// of 80. Empty text measured as 0 gives 2.
qreal GlassTooltipBubble::fittedWidth(const QString& text, const std::function<qreal(const QString&)>& lineWidth,
                                      qreal cap) {
    qreal widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, lineWidth(line));
    return std::min(cap, std::ceil(widest) + 2);
}

qreal GlassTooltipBubble::width(const QString& text, const QFont& font, qreal cap) {
    const QFontMetricsF metrics(font);
    const qreal fitted = fittedWidth(text, [&](const QString& line) { return metrics.horizontalAdvance(line); }, cap);
    // An address keeps a segment whole rather than break inside it: the bubble widens to hold it.
    const TooltipLines::Advance advance = advanceIn(font);
    qreal widest = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n')))
        widest = std::max(widest, TooltipLines::widestLine(paragraph, fitted, advance));
    // The cap can therefore be exceeded: with a fitted width of 200 and a segment 240.5 wide that
    // can't be broken, the result is 241 + 2 = 243.
    return widest > fitted ? std::ceil(widest) + 2 : fitted;
}

// The size must stay the one font() gives for a note, because textSize lays the text out in that
// font within this width.
qreal GlassTooltipBubble::noteWidth(const QString& text) { return width(text, systemFont(12), kNoteMaxWidth); }

QSizeF GlassTooltipBubble::textSize() const {
    const QFont f = font(m_content.kind);
    const QString text = shownText(m_content);
    const qreal spacing = extraLineSpacing(m_content.kind);
    // Kinds that wrap settle their width first, since the height depends on where the lines break.
    // The others take their widest line as it is, with no cap.
    switch (m_content.kind) {
    case GlassTooltipContent::Kind::note: {
        const qreal w = noteWidth(text);
        return {w, layOut(text, f, w, spacing)};
    }
    case GlassTooltipContent::Kind::wrapped: {
        const qreal w = width(text, f, m_content.maxWidth);
        return {w, layOut(text, f, w, spacing)};
    }
    case GlassTooltipContent::Kind::text:
    case GlassTooltipContent::Kind::schedule: {
        const QFontMetricsF metrics(f);
        qreal w = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            w = std::max(w, metrics.horizontalAdvance(line));
        return {std::ceil(w), layOut(text, f, 0, spacing)};
    }
    }
    return {};
}

QSize GlassTooltipBubble::sizeHint() const {
    const QSizeF text = textSize();
    const QMarginsF inset = insets(m_content.kind);
    return QSizeF(text.width() + inset.left() + inset.right(), text.height() + inset.top() + inset.bottom())
        .toSize();
}

void GlassTooltipBubble::appear() {
    show();
    raise();
    m_settled = true;
    // With reduced motion the bubble stands at its final state at once, and no animation is
    // created.
    if (platform::AppearanceValue::reduceMotion()) {
        m_entrance = m_opacity = 1;
        update();
        return;
    }
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kEntranceMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // One value drives both, so the bubble is fully opaque just as it comes to rest.
        m_entrance = m_opacity = value.toReal();
        update();
    });
    m_animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void GlassTooltipBubble::disappear() {
    // The entrance has to stop first, or its next step would overwrite the opacity that the fade
    // is lowering.
    if (m_animation)
        m_animation->stop();
    if (platform::AppearanceValue::reduceMotion()) {
        deleteLater();
        return;
    }
    // Puts scale and tilt at rest, so that leaving changes nothing but the opacity. The fade
    // starts from the opacity reached, 0.4 for instance when the entrance was cut short.
    m_entrance = 1;
    auto* fade = new QVariantAnimation(this);
    fade->setStartValue(m_opacity);
    fade->setEndValue(0.0);
    fade->setDuration(kExitMs);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity = value.toReal();
        update();
    });
    // The bubble lives until the fade has run out, then removes itself.
    connect(fade, &QVariantAnimation::finished, this, &QObject::deleteLater);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void GlassTooltipBubble::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);

    // Scale and tilt about the edge that faces the anchor, easing to rest as the bubble settles.
    const QRectF bounds = QRectF(rect());
    // A bubble below its anchor turns about its top edge, one above about its bottom edge, so the
    // side near the anchor stays put.
    const QPointF pivot(bounds.center().x(), m_below ? bounds.top() : bounds.bottom());
    // Halfway through the entrance the scale is 0.97 + 0.03 * 0.5 = 0.985 and the tilt 1.5 degrees
    // either way; at 1 they are 1 and 0.
    const qreal scale = kUnsettledScale + (1 - kUnsettledScale) * m_entrance;
    const qreal tilt = (m_below ? -kUnsettledTilt : kUnsettledTilt) * (1 - m_entrance);
    QTransform transform;
    // QTransform applies the last call to a point first: the pivot moves to the origin, the shape
    // is scaled, then tilted, and moved back. In another order it would drift away from the pivot.
    transform.translate(pivot.x(), pivot.y());
    transform.rotate(tilt, Qt::XAxis);
    transform.scale(scale, scale);
    transform.translate(-pivot.x(), -pivot.y());
    p.setTransform(transform);

    QPainterPath shape;
    // Half of the 0.5 pen, so the hairline isn't clipped at the widget's edge.
    shape.addRoundedRect(bounds.adjusted(0.25, 0.25, -0.25, -0.25), kCornerRadius, kCornerRadius);
    QColor surface = surfaceColor().resolved();
    surface.setAlphaF(float(kSurfaceOpacity));
    // On the panel's material, as every translucent surface: nothing beneath reads through it.
    p.fillPath(shape, WindowMaterial::behind(surface, platform::AppearanceValue::isDark()));
    p.setPen(QPen(VaskColor::hairline().resolved(), 0.5));
    p.drawPath(shape);

    const QMarginsF inset = insets(m_content.kind);
    const QSizeF text = textSize();
    // Has to agree with the kinds that textSize wraps, and the width handed on is the one it
    // measured; otherwise the lines would break elsewhere and no longer fit the bubble.
    const bool wraps =
        m_content.kind == GlassTooltipContent::Kind::note || m_content.kind == GlassTooltipContent::Kind::wrapped;
    p.setPen(VaskColor::sand12().resolved());
    const QPointF origin(inset.left(), inset.top());
    // The lines are drawn under the same transform and opacity as the surface, so text and bubble
    // move and fade as one.
    layOut(shownText(m_content), font(m_content.kind), wraps ? text.width() : 0, extraLineSpacing(m_content.kind),
           [&](QTextLine& line) { line.draw(&p, origin); });
}

} // namespace vontel::kit
