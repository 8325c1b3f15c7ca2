/*
 * Draws named one-colour icons from vector outlines built in code. Small helpers turn points into
 * filled shapes, and the drawing functions join or subtract these on a 24-unit grid. paint() looks
 * a name up in the catalogue, builds its path at the first use, keeps it in a cache and scales it
 * into the target box; the widget calls it with its own centred square and colour. The cache has
 * no lock, so calls to paint() belong on one thread.
 */
#include "widgets/theme/PhIcon.h"

#include "kit/accessibility/AccessibleTree.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QtMath>

#include <functional>
#include <map>

namespace vontel::widgets {

namespace {

// The drawings are ours, on a 24-unit square, origin top left; each is one filled shape.
constexpr qreal kGrid = 24;

// Turns a line into the outline of its stroke, so it can be united, subtracted and filled like the
// other shapes. simplified() merges overlaps, which the path's default odd-even fill could
// otherwise leave as holes.
QPainterPath stroked(const QPainterPath& path, qreal width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path).simplified();
}

QPainterPath disc(QPointF centre, qreal radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath polyline(std::initializer_list<QPointF> points) {
    QPainterPath path;
    auto it = points.begin();
    path.moveTo(*it);
    for (++it; it != points.end(); ++it)
        path.lineTo(*it);
    return path;
}

QPainterPath capsule(QPointF from, QPointF to, qreal width) { return stroked(polyline({from, to}), width); }

QPainterPath checkBold() { return stroked(polyline({{4.5, 12.5}, {9.5, 17.5}, {19.5, 7}}), 3.2); }

QPainterPath checkCircleFill() {
    return disc({12, 12}, 10.5).subtracted(stroked(polyline({{7.5, 12.5}, {10.5, 15.5}, {16.5, 9.5}}), 2.2));
}

QPainterPath xCircleFill() {
    QPainterPath cross = polyline({{8.75, 8.75}, {15.25, 15.25}});
    cross.moveTo(15.25, 8.75);
    cross.lineTo(8.75, 15.25);
    return disc({12, 12}, 10.5).subtracted(stroked(cross, 2.2));
}

QPainterPath warningFill() {
    QPainterPath triangle = polyline({{12, 3.5}, {21.5, 20}, {2.5, 20}});
    // Closed so that the stroke also covers the last edge and rounds its corner; at width 3 it
    // pushes the bottom edge from 20 to 21.5.
    triangle.closeSubpath();
    const QPainterPath body = triangle.united(stroked(triangle, 3));
    const QPainterPath mark = capsule({12, 9.5}, {12, 13.5}, 2.2).united(disc({12, 16.9}, 1.3));
    return body.subtracted(mark);
}

QPainterPath handWavingFill() {
    // An open hand tipped to the right, with two motion strokes beside the fingertips.
    QPainterPath hand;
    hand.addRoundedRect(QRectF(6.5, 10.5, 11, 10.5), 4.5, 4.5);
    hand = hand.united(capsule({8.3, 6.5}, {8.3, 13}, 2.7));
    hand = hand.united(capsule({11.3, 4.5}, {11.3, 13}, 2.7));
    hand = hand.united(capsule({14.3, 5.5}, {14.3, 13}, 2.7));
    hand = hand.united(capsule({17.1, 8.5}, {17.1, 14}, 2.5));
    hand = hand.united(capsule({7.5, 17}, {4, 12.5}, 2.7));
    // Turns the hand 20 degrees about (12, 13): the last call applies first and moves that point
    // to the origin. The motion strokes are added afterwards and stay unturned.
    QTransform tilt;
    tilt.translate(12, 13);
    tilt.rotate(20);
    tilt.translate(-12, -13);
    hand = tilt.map(hand);

    QPainterPath motion;
    motion.moveTo(17.5, 2.5);
    motion.quadTo(20.5, 3.2, 21.5, 6.5);
    motion.moveTo(2.5, 17.5);
    motion.quadTo(3.2, 20.5, 6.5, 21.5);
    return hand.united(stroked(motion, 1.6)).simplified();
}

// Holds functions, so no path is built until its icon is painted. The map's order makes names()
// come out sorted.
const std::map<QString, std::function<QPainterPath()>>& catalogue() {
    static const std::map<QString, std::function<QPainterPath()>> drawings{
        {QStringLiteral("check-bold"), checkBold},
        {QStringLiteral("check-circle-fill"), checkCircleFill},
        {QStringLiteral("hand-waving-fill"), handWavingFill},
        {QStringLiteral("warning-fill"), warningFill},
        {QStringLiteral("x-circle-fill"), xCircleFill},
    };
    return drawings;
}

} // namespace

PhIcon::PhIcon(const QString& name, qreal size, QWidget* parent) : QWidget(parent), m_name(name), m_size(size) {
    setFixedSize(sizeHint());
    // Every one stands beside a text that says what it shows.
    kit::setDecorative(this);
}

void PhIcon::setForeground(const Color& color) {
    m_foreground = color;
    update();
}

QSize PhIcon::sizeHint() const {
    // A size of 14.5 takes 15 points, and paintEvent() centres the drawing with 0.25 to spare on
    // each side.
    const int side = qCeil(m_size);
    return {side, side};
}

QStringList PhIcon::names() {
    QStringList names;
    for (const auto& [name, drawing] : catalogue())
        names << name;
    return names;
}

bool PhIcon::paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& color) {
    const auto found = catalogue().find(name);
    if (found == catalogue().end())
        return false;
    // Unknown names have already returned, so the cache cannot outgrow the catalogue.
    static std::map<QString, QPainterPath> cache;
    auto cached = cache.find(name);
    if (cached == cache.end())
        cached = cache.emplace(name, found->second()).first;
    // A 48 x 24 box at the origin gives a side of 24, so the icon is drawn at scale 1 starting at
    // x = 12.
    const qreal side = std::min(box.width(), box.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / kGrid, side / kGrid);
    painter.fillPath(cached->second, color);
    painter.restore();
    return true;
}

void PhIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor color = m_foreground ? m_foreground->resolved() : palette().color(QPalette::WindowText);
    const QRectF square(QPointF((width() - m_size) / 2, (height() - m_size) / 2), QSizeF(m_size, m_size));
    paint(painter, m_name, square, color);
}

} // namespace vontel::widgets
