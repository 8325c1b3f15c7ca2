/*
 * Stores a drawing as a list of commands and converts it to a scaled copy, a QPainterPath or text.
 * The builder methods append commands, and the conversions walk the list in order without changing
 * it. How many of a command's three points count is decided by pointCount alone, which comparison,
 * transforming and the notation share.
 */
#include "icons/VaskIconPath.h"

#include <charconv>

namespace vontel::icons {

namespace {

// to_chars without a precision writes the fewest digits that read back as the same double,
// whatever the locale: 2.0 gives "2" and 0.1 gives "0.1". The longest such text is 24 characters,
// so the buffer cannot run out.
QString shortest(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

int pointCount(VaskIconPath::Op op) {
    switch (op) {
    case VaskIconPath::Op::move:
    case VaskIconPath::Op::line:
        return 1;
    case VaskIconPath::Op::cubic:
        return 3;
    case VaskIconPath::Op::close:
        return 0;
    }
    return 0;
}

} // namespace

// Slots beyond pointCount are ignored. QPointF compares with a small tolerance, so equal commands
// need not match bit for bit.
bool VaskIconPath::Command::operator==(const Command& other) const {
    if (op != other.op)
        return false;
    for (int i = 0; i < pointCount(op); ++i)
        if (points[i] != other.points[i])
            return false;
    return true;
}

void VaskIconPath::moveTo(QPointF point) { m_commands.push_back({Op::move, {point, {}, {}}}); }

void VaskIconPath::lineTo(QPointF point) { m_commands.push_back({Op::line, {point, {}, {}}}); }

void VaskIconPath::cubicTo(QPointF control1, QPointF control2, QPointF end) {
    m_commands.push_back({Op::cubic, {control1, control2, end}});
}

void VaskIconPath::closeSubpath() { m_commands.push_back({Op::close, {}}); }

// `other` must be a different path, because vector::insert does not accept iterators into the
// vector it grows.
void VaskIconPath::append(const VaskIconPath& other) {
    m_commands.insert(m_commands.end(), other.m_commands.begin(), other.m_commands.end());
}

VaskIconPath VaskIconPath::transformed(const QTransform& transform) const {
    VaskIconPath out;
    out.m_commands.reserve(m_commands.size());
    // Works on a copy of each command, so this path stays as it was. Mapping the control points of
    // a cubic gives the exact mapped curve as long as the transform is affine, as a scale is.
    for (Command c : m_commands) {
        for (int i = 0; i < pointCount(c.op); ++i)
            c.points[i] = transform.map(c.points[i]);
        out.m_commands.push_back(c);
    }
    return out;
}

QPainterPath VaskIconPath::toPainterPath(Qt::FillRule rule) const {
    QPainterPath path;
    path.setFillRule(rule);
    for (const Command& c : m_commands) {
        switch (c.op) {
        case Op::move:
            path.moveTo(c.points[0]);
            break;
        case Op::line:
            path.lineTo(c.points[0]);
            break;
        case Op::cubic:
            path.cubicTo(c.points[0], c.points[1], c.points[2]);
            break;
        case Op::close:
            path.closeSubpath();
            break;
        }
    }
    return path;
}

// A move to (1, 2), a line to (3.5, 4) and a close give "M 1 2; L 3.5 4; Z"; an empty path gives
// an empty string.
QString VaskIconPath::toNotation() const {
    QString out;
    for (const Command& c : m_commands) {
        if (!out.isEmpty())
            out += QStringLiteral("; ");
        switch (c.op) {
        case Op::move:
            out += QLatin1Char('M');
            break;
        case Op::line:
            out += QLatin1Char('L');
            break;
        case Op::cubic:
            out += QLatin1Char('C');
            break;
        case Op::close:
            out += QLatin1Char('Z');
            break;
        }
        for (int i = 0; i < pointCount(c.op); ++i)
            out += QLatin1Char(' ') + shortest(c.points[i].x()) + QLatin1Char(' ') + shortest(c.points[i].y());
    }
    return out;
}

} // namespace vontel::icons
