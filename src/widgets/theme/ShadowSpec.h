#pragma once

#include <QColor>
#include <QList>

namespace vontel::widgets {

// One shadow layer. Radius is the blur radius in points; y grows downward.
struct ShadowSpec {
    QColor color;
    qreal radius = 0;
    qreal x = 0;
    qreal y = 0;

    bool operator==(const ShadowSpec& other) const = default;
};

using ShadowLayers = QList<ShadowSpec>;

} // namespace vontel::widgets
