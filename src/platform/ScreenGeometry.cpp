/*
 * Converts points and rectangles between the bottom-left and top-left conventions by mirroring y
 * about the primary screen's height, and joins and prints bottom-left rectangles. Each pair of
 * conversions undoes itself, apart from rounding, as long as both directions get the same
 * primaryHeight.
 */
#include "ScreenGeometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vontel::platform {

namespace {

// Shortest text that reads back as the same double, with ".0" on whole numbers.
QString number(double value) {
    // NaN and infinity must leave here: "inf" has neither a point nor an "e", so it would come out
    // below as "inf.0".
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return QString::number(value);
    QString text = QString::fromLatin1(buffer, end - buffer);
    // 5 becomes "5.0", while "1e+20" already reads as a floating-point number and stays as it is.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

BottomLeftRect BottomLeftRect::united(const BottomLeftRect& other) const {
    const double left = std::min(x, other.x);
    const double bottom = std::min(y, other.y);
    return {left, bottom, std::max(maxX(), other.maxX()) - left, std::max(maxY(), other.maxY()) - bottom};
}

BottomLeftRect toBottomLeft(const TopLeftRect& rect, double primaryHeight) {
    // y moves from the top edge to the bottom edge, so the height is subtracted too: y 100 and
    // height 200 on a 1080 high screen give 780.
    return {rect.x, primaryHeight - rect.y - rect.height, rect.width, rect.height};
}

BottomLeftPoint toBottomLeft(TopLeftPoint point, double primaryHeight) {
    return {point.x, primaryHeight - point.y};
}

TopLeftRect toTopLeft(const BottomLeftRect& rect, double primaryHeight) {
    return {rect.x, primaryHeight - rect.y - rect.height, rect.width, rect.height};
}

TopLeftPoint toTopLeft(BottomLeftPoint point, double primaryHeight) {
    return {point.x, primaryHeight - point.y};
}

QString describe(const BottomLeftRect& rect) {
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(number(rect.x), number(rect.y), number(rect.width), number(rect.height));
}

QString describe(BottomLeftPoint point) {
    return QStringLiteral("(%1, %2)").arg(number(point.x), number(point.y));
}

} // namespace vontel::platform
