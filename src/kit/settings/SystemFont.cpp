#include "kit/settings/SystemFont.h"

#include "core/CjkFaces.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>

#include <cmath>

namespace vontel::kit {

namespace {

// A family list falls through past a fontconfig alias ("Sans Serif"), so the alias is replaced by
// the family it stands for.
QFont withChineseFaces(QFont font) {
    static const QString resolved = QFontInfo(QApplication::font()).family();
    CjkFaces::give(font, resolved);
    return font;
}

} // namespace

QFont systemFont(qreal size, QFont::Weight weight) {
    QFont font = withChineseFaces(QApplication::font());
    font.setPixelSize(int(std::lround(size)));
    font.setWeight(weight);
    return font;
}

QFont monospacedSystemFont(qreal size, QFont::Weight weight) {
    static const QString resolved = QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    CjkFaces::give(font, resolved);
    font.setPixelSize(int(std::lround(size)));
    font.setWeight(weight);
    return font;
}

} // namespace vontel::kit
