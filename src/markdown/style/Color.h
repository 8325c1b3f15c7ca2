#pragma once

#include "markdown/utilities/AppAppearance.h"

#include <QColor>
#include <QHashFunctions>

namespace vontel::markdown {

// A colour with a light and a dark variant, resolved when it is drawn. A fixed colour has the
// same value in both. Values, safe to build and read on any thread.
class Color {
public:
    Color() = default;
    Color(const QColor& fixed) : m_light(fixed), m_dark(fixed) {}  // NOLINT: a fixed colour is a colour
    static Color dynamic(const Color& light, const Color& dark) { return Color(light.m_light, dark.m_dark); }
    // A window background colour, light and dark (fixed values; nothing here reads the palette).
    static Color systemBackground();

    QColor light() const { return m_light; }
    QColor dark() const { return m_dark; }
    QColor resolved(AppAppearance appearance) const { return appearance == AppAppearance::dark ? m_dark : m_light; }
    bool isDynamic() const { return m_light != m_dark; }

    bool operator==(const Color& other) const { return m_light == other.m_light && m_dark == other.m_dark; }

private:
    Color(const QColor& light, const QColor& dark) : m_light(light), m_dark(dark) {}

    QColor m_light;
    QColor m_dark;
};

inline size_t qHash(const Color& color, size_t seed = 0) {
    return qHashMulti(seed, quint64(color.light().rgba64()), quint64(color.dark().rgba64()));
}

}  // namespace vontel::markdown
