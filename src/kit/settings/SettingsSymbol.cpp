/*
 * Turns a symbol name into pixels, either inside a widget or through a static call on another
 * widget's painter. A name is looked up in a fixed order: an override image from the context, then
 * the path drawings built here, then the icon set, whose names are reached through a small alias
 * table and a reverse index. Measuring and painting consult the same sources, so a layout reserves
 * the space that painting fills. The lookup tables are built once and shared, while a drawing's
 * paths are rebuilt at each paint.
 */
#include "kit/settings/SettingsSymbol.h"

#include "icons/VaskIcon.h"
#include "icons/VaskIconPainter.h"
#include "icons/VaskIconRender.h"
#include "kit/settings/SettingsContext.h"
#include "kit/style/FocusRing.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>
#include <functional>
#include <optional>

namespace vontel::kit {

namespace {

// A drawing on the icon set's 24-unit grid: lines stroked with round caps, dots filled.
struct Drawing {
    // Kept apart from the fill because the painter draws this path without a brush; filling an
    // open line such as a chevron would close it into a solid triangle.
    QPainterPath stroke;
    QPainterPath fill;
};

QPainterPath ring(QPointF center, qreal radius) {
    QPainterPath path;
    path.addEllipse(center, radius, radius);
    return path;
}

Drawing eye(bool slashed) {
    Drawing d;
    d.stroke.moveTo(2.5, 12);
    d.stroke.cubicTo(5, 7.2, 8.4, 5, 12, 5);
    d.stroke.cubicTo(15.6, 5, 19, 7.2, 21.5, 12);
    d.stroke.cubicTo(19, 16.8, 15.6, 19, 12, 19);
    d.stroke.cubicTo(8.4, 19, 5, 16.8, 2.5, 12);
    d.stroke.closeSubpath();
    // Adding the ring as its own subpath, after the outline is closed, keeps the two from being
    // joined by a line.
    d.stroke.addPath(ring({12, 12}, 3.5));
    if (slashed) {
        d.stroke.moveTo(4, 3.5);
        d.stroke.lineTo(20, 20.5);
    }
    return d;
}

Drawing arrowUpRight() {
    Drawing d;
    d.stroke.moveTo(6, 18);
    d.stroke.lineTo(18, 6);
    d.stroke.moveTo(8.5, 6);
    d.stroke.lineTo(18, 6);
    d.stroke.lineTo(18, 15.5);
    return d;
}

// Two separate subpaths mirrored about y = 12: the upper tip is at 5 and the lower at 19, both 7
// units from the centre.
Drawing chevronUpDown() {
    Drawing d;
    d.stroke.moveTo(7.5, 9.5);
    d.stroke.lineTo(12, 5);
    d.stroke.lineTo(16.5, 9.5);
    d.stroke.moveTo(7.5, 14.5);
    d.stroke.lineTo(12, 19);
    d.stroke.lineTo(16.5, 14.5);
    return d;
}

// Walks the teeth by angle and emits four points for each: inner, outer, outer, inner. Teeth are
// 2π/8 ≈ 0.785 rad apart and one spans 2 × (0.2 + 0.19) = 0.78, so neighbouring teeth almost meet
// at the inner radius. Raising either half-angle makes the outline cross itself.
Drawing gear() {
    Drawing d;
    constexpr int kTeeth = 8;
    constexpr qreal kOuter = 10, kInner = 7.6, kHalfTooth = 0.2, kHalfGap = 0.19;
    QPolygonF outline;
    for (int i = 0; i < kTeeth; ++i) {
        const qreal a = 2 * M_PI * i / kTeeth;
        const auto at = [](qreal angle, qreal radius) {
            return QPointF(12 + radius * std::cos(angle), 12 + radius * std::sin(angle));
        };
        outline << at(a - kHalfTooth - kHalfGap, kInner) << at(a - kHalfTooth, kOuter) << at(a + kHalfTooth, kOuter)
                << at(a + kHalfTooth + kHalfGap, kInner);
    }
    // addPolygon leaves its subpath open, so the first point is repeated to draw the last edge.
    outline << outline.first();
    d.stroke.addPolygon(outline);
    d.stroke.addPath(ring({12, 12}, 3.2));
    return d;
}

Drawing questionmarkCircle() {
    Drawing d;
    d.stroke.addPath(ring({12, 12}, 9.5));
    d.stroke.moveTo(9.4, 9.6);
    d.stroke.cubicTo(9.4, 8, 10.6, 7, 12, 7);
    d.stroke.cubicTo(13.5, 7, 14.6, 8, 14.6, 9.4);
    d.stroke.cubicTo(14.6, 11.3, 12, 11.5, 12, 13.7);
    // The dot's top is at 16.8 - 1.1 = 15.7. The hook ends at 13.7 and its round cap reaches 14.95
    // at the widest line, 2.5, so the two stay apart at every weight.
    d.fill.addPath(ring({12, 16.8}, 1.1));
    return d;
}

Drawing cpu() {
    Drawing d;
    d.stroke.addRoundedRect(QRectF(6, 6, 12, 12), 2, 2);
    d.stroke.addRoundedRect(QRectF(9.5, 9.5, 5, 5), 0.8, 0.8);
    // One pass adds a pin at the same offset on all four sides, running from the body's edge at 6
    // or 18 outward by 3 units.
    for (qreal p : {9.5, 12.0, 14.5}) {
        d.stroke.moveTo(p, 3);
        d.stroke.lineTo(p, 6);
        d.stroke.moveTo(p, 18);
        d.stroke.lineTo(p, 21);
        d.stroke.moveTo(3, p);
        d.stroke.lineTo(6, p);
        d.stroke.moveTo(18, p);
        d.stroke.lineTo(21, p);
    }
    return d;
}

Drawing accessibility() {
    Drawing d;
    d.stroke.addPath(ring({12, 12}, 9.5));
    d.fill.addPath(ring({12, 7.2}, 1.4));
    d.stroke.moveTo(7.2, 10);
    d.stroke.lineTo(16.8, 10);
    d.stroke.moveTo(12, 10.2);
    d.stroke.lineTo(12, 13.8);
    d.stroke.lineTo(9.6, 18);
    // Returns to the hip so that the second leg starts there instead of continuing from the first
    // foot.
    d.stroke.moveTo(12, 13.8);
    d.stroke.lineTo(14.4, 18);
    return d;
}

Drawing textBubble() {
    Drawing d;
    d.stroke.moveTo(6, 4);
    d.stroke.lineTo(18, 4);
    d.stroke.cubicTo(19.7, 4, 21, 5.3, 21, 7);
    d.stroke.lineTo(21, 14);
    d.stroke.cubicTo(21, 15.7, 19.7, 17, 18, 17);
    d.stroke.lineTo(10, 17);
    // The tail is part of the outline: it drops to 20.5 and comes back up to the bottom edge at x
    // = 6, where the corner curve begins.
    d.stroke.lineTo(6, 20.5);
    d.stroke.lineTo(6, 17);
    d.stroke.cubicTo(4.3, 17, 3, 15.7, 3, 14);
    d.stroke.lineTo(3, 7);
    d.stroke.cubicTo(3, 5.3, 4.3, 4, 6, 4);
    d.stroke.closeSubpath();
    d.stroke.moveTo(7.5, 9);
    d.stroke.lineTo(16.5, 9);
    d.stroke.moveTo(7.5, 12.5);
    d.stroke.lineTo(13.5, 12.5);
    return d;
}

Drawing characterCursor() {
    Drawing d;
    d.stroke.moveTo(3, 19);
    d.stroke.lineTo(8.5, 5);
    d.stroke.lineTo(14, 19);
    d.stroke.moveTo(5.2, 14);
    d.stroke.lineTo(11.8, 14);
    d.stroke.moveTo(19, 5);
    d.stroke.lineTo(19, 19);
    d.stroke.moveTo(17, 4.5);
    d.stroke.lineTo(21, 4.5);
    d.stroke.moveTo(17, 19.5);
    d.stroke.lineTo(21, 19.5);
    return d;
}

Drawing textBadgeCheckmark() {
    Drawing d;
    d.stroke.moveTo(3, 6);
    d.stroke.lineTo(15, 6);
    d.stroke.moveTo(3, 11);
    d.stroke.lineTo(12, 11);
    d.stroke.moveTo(3, 16);
    d.stroke.lineTo(9, 16);
    d.stroke.moveTo(12.5, 16.5);
    d.stroke.lineTo(15.5, 19.5);
    d.stroke.lineTo(21, 13);
    return d;
}

Drawing listBulletRectangle() {
    Drawing d;
    d.stroke.addRoundedRect(QRectF(2.5, 4, 19, 16), 2.5, 2.5);
    for (qreal y : {9.0, 12.0, 15.0}) {
        // Bullets end at x = 7.9, while the lines start at 10 and their caps reach back to 8.75 at
        // the heaviest weight, so a bullet never touches its line.
        d.fill.addPath(ring({7, y}, 0.9));
        d.stroke.moveTo(10, y);
        d.stroke.lineTo(17.5, y);
    }
    return d;
}

// Maps a name to a function rather than a finished drawing, so the table costs little to build and
// paths are made when painted. The table is a function-local static, filled on the first call, and
// callers may hold iterators into it because nothing changes it afterwards.
const QHash<QString, std::function<Drawing()>>& drawings() {
    static const QHash<QString, std::function<Drawing()>> table{
        // The icon set's arrow-up-right sits in a frame; the symbol is the bare arrow.
        {QStringLiteral("arrow.up.right"), arrowUpRight},
        {QStringLiteral("eye"), [] { return eye(false); }},
        {QStringLiteral("eye.slash"), [] { return eye(true); }},
        {QStringLiteral("chevron.up.chevron.down"), chevronUpDown},
        {QStringLiteral("gearshape"), gear},
        {QStringLiteral("questionmark.circle"), questionmarkCircle},
        {QStringLiteral("cpu"), cpu},
        {QStringLiteral("accessibility"), accessibility},
        {QStringLiteral("text.bubble"), textBubble},
        {QStringLiteral("character.cursor.ibeam"), characterCursor},
        {QStringLiteral("text.badge.checkmark"), textBadgeCheckmark},
        {QStringLiteral("list.bullet.rectangle"), listBulletRectangle},
    };
    return table;
}

// Symbol names that the icon set draws under another symbol name or none.
const QHash<QString, icons::VaskIcon>& aliases() {
    static const QHash<QString, icons::VaskIcon> table{
        {QStringLiteral("globe"), icons::VaskIcon::world},
        {QStringLiteral("checkmark.circle"), icons::VaskIcon::checkCircle},
        {QStringLiteral("character.bubble"), icons::VaskIcon::translate},
        {QStringLiteral("doc.on.clipboard"), icons::VaskIcon::copy},
    };
    return table;
}

// Aliases are tried first, so an alias wins even if the icon set reports the same symbol name for
// a different icon. An empty result means that the icon set has nothing for the name.
std::optional<icons::VaskIcon> iconFor(const QString& name) {
    if (const auto it = aliases().constFind(name); it != aliases().constEnd())
        return *it;
    // Inverts the icon-to-symbol mapping once, on first use. Icons without a symbol name are
    // skipped, and where several share one the earliest in kAllVaskIcons is kept.
    static const QHash<QString, icons::VaskIcon> bySymbol = [] {
        QHash<QString, icons::VaskIcon> table;
        for (icons::VaskIcon icon : icons::kAllVaskIcons) {
            if (const auto symbol = icons::sfSymbol(icon); symbol && !table.contains(*symbol))
                table.insert(*symbol, icon);
        }
        return table;
    }();
    if (const auto it = bySymbol.constFind(name); it != bySymbol.constEnd())
        return *it;
    return std::nullopt;
}

// Line width on the 24-unit grid for a font weight, so heavier fonts draw heavier symbols.
qreal gridLineWidth(QFont::Weight weight) {
    // The thresholds must stay in descending order, since the first match returns. Weights between
    // two steps take the lower one, and those below Medium get 1.6.
    if (weight >= QFont::Bold)
        return 2.5;
    if (weight >= QFont::DemiBold)
        return 2.2;
    if (weight >= QFont::Medium)
        return 1.9;
    return 1.6;
}

} // namespace

SettingsSymbol::SettingsSymbol(const QString& name, qreal pointSize, QFont::Weight weight, AdaptiveColor color,
                               QWidget* parent)
    : QWidget(parent), m_name(name), m_pointSize(pointSize), m_weight(weight), m_color(color) {
    // Mouse events pass through to whatever lies beneath, so a symbol placed on a button does not
    // swallow its clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // With a fixed policy the size hint is the exact size, which is why changes that affect it
    // call updateGeometry().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SettingsSymbol::setName(const QString& name) {
    if (name == m_name)
        return;
    m_name = name;
    // The new name may have an override image of another size, or be unknown and have no size at
    // all.
    updateGeometry();
    update();
}

void SettingsSymbol::setColor(AdaptiveColor color) {
    m_color = color;
    update();
}

QSize SettingsSymbol::sizeHint() const { return symbolSize(this, m_name, m_pointSize).toSize(); }

bool SettingsSymbol::isKnown(const QString& name) { return drawings().contains(name) || iconFor(name).has_value(); }

// Rounded to a whole number so the square has integral sides: 13 pt gives 16.25, which becomes 16.
qreal SettingsSymbol::side(qreal pointSize) { return std::round(pointSize * 1.25); }

QSizeF SettingsSymbol::symbolSize(const QWidget* context, const QString& name, qreal pointSize) {
    const SettingsSymbolImages images = SettingsContext::symbolImages(context);
    // The image comes before the isKnown() test, so an override also gives a size to a name the
    // kit cannot draw itself. paint() uses the same order.
    if (const auto it = images.constFind(name); it != images.constEnd())
        return it->deviceIndependentSize();
    if (!isKnown(name))
        return {};
    return {side(pointSize), side(pointSize)};
}

void SettingsSymbol::paint(QPainter& painter, const QWidget* context, const QString& name, QPointF center,
                           qreal pointSize, QFont::Weight weight, const QColor& color) {
    const SettingsSymbolImages images = SettingsContext::symbolImages(context);
    if (const auto it = images.constFind(name); it != images.constEnd()) {
        const QSizeF s = it->deviceIndependentSize();
        // An override is drawn as it is: point size, weight and colour have no effect on it.
        painter.drawImage(QRectF(center - QPointF(s.width() / 2, s.height() / 2), s), *it);
        return;
    }
    const qreal box = side(pointSize);
    const qreal scale = box / icons::kGridSize;
    // Width in the painter's own units, for the icon set's painter. For 13 pt Medium the box is
    // 16, the scale 16/24 and the width 1.9 × 16/24 ≈ 1.27.
    const qreal lineWidth = gridLineWidth(weight) * scale;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(center - QPointF(box / 2, box / 2));
    // The kit's own drawings go before the icon set, so a name found in both gets the drawing
    // here.
    if (const auto it = drawings().constFind(name); it != drawings().constEnd()) {
        const Drawing d = (*it)();
        painter.scale(scale, scale);
        // The painter is already scaled, which scales the pen too, so the width is divided back to
        // grid units to avoid applying the scale twice.
        painter.setPen(QPen(color, lineWidth / scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(d.stroke);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(d.fill);
    } else if (const auto icon = iconFor(name)) {
        icons::VaskIconPainter::paintViewLayers(painter, icons::resolvedLayers(*icon, icons::VaskIconWeight::outline),
                                                scale, lineWidth, color);
    }
    painter.restore();
}

void SettingsSymbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A symbol that takes keyboard focus shows it in the selection colour, and with the ring where
    // its frame leaves room around the glyph.
    const QColor color = hasFocus() ? palette().color(QPalette::Highlight) : m_color.resolved();
    paint(painter, this, m_name, QRectF(rect()).center(), m_pointSize, m_weight, color);
    if (FocusRing::isShown(this) && std::min(width(), height()) >= side(m_pointSize) + 2 * FocusRing::kWidth) {
        // The ring is a circle on the shorter side, centred like the glyph, so a frame that is not
        // square still gets a round ring.
        const qreal d = std::min(width(), height());
        FocusRing::paint(painter, QRectF(QRectF(rect()).center() - QPointF(d / 2, d / 2), QSizeF(d, d)), d / 2);
    }
}

bool SettingsSymbol::event(QEvent* event) {
    // Override images are looked up through this widget, so a context change or a new parent can
    // alter both the size and the picture. The event still goes on to QWidget.
    if (event->type() == SettingsContext::changeEvent() || event->type() == QEvent::ParentChange) {
        updateGeometry();
        update();
    }
    return QWidget::event(event);
}

} // namespace vontel::kit
