#include "kit/settings/SystemFont.h"

#include <QApplication>
#include <QFontDatabase>

#include <QFontInfo>

#include <cmath>

namespace vontel::kit {

namespace {

// Chinese takes the installed Noto Sans CJK's Chinese glyph forms instead of the Japanese ones
// fontconfig's fallback picks first. A family list falls through past a fontconfig alias ("Sans
// Serif"), so the alias is replaced by the family it stands for.
QFont withChineseFallback(QFont font) {
    static const QString resolved = QFontInfo(QApplication::font()).family();
    font.setFamilies({resolved, QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK TC")});
    return font;
}

} // namespace

QFont systemFont(qreal size, QFont::Weight weight) {
    QFont font = withChineseFallback(QApplication::font());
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
