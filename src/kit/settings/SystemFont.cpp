#include "kit/settings/SystemFont.h"

#include <QApplication>
#include <QFontDatabase>

#include <cmath>

namespace vontel::kit {

QFont systemFont(qreal size, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPixelSize(int(std::lround(size)));
    font.setWeight(weight);
    return font;
}

QFont monospacedSystemFont(qreal size, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(int(std::lround(size)));
    font.setWeight(weight);
    return font;
}

} // namespace vontel::kit
