#pragma once

#include "core/Localization.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

namespace vontel::test {

// 這 is drawn with a different 辶 by the Simplified and the Traditional Noto Sans CJK faces.
inline const QString kFormsDiffer = QString::fromUtf8("這快");

// The text drawn in black on white at a fixed baseline, with the font's family list as it stands.
inline QImage drawnWith(QFont font, const QString& text = kFormsDiffer) {
    font.setPixelSize(40);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(4, 48), text);
    return image;
}

// Which Chinese face draws the text in `font`: "SC", "TC", or "other".
inline QString chineseFaceOf(const QFont& font) {
    const auto face = [](const char* name) {
        QFont only;
        only.setFamilies({QString::fromLatin1(name)});
        return drawnWith(only);
    };
    const QImage drawn = drawnWith(font);
    if (drawn == face("Noto Sans CJK SC"))
        return QStringLiteral("SC");
    if (drawn == face("Noto Sans CJK TC"))
        return QStringLiteral("TC");
    return QStringLiteral("other");
}

// The interface language for the life of the object, applied as the settings pane applies it.
class ScopedInterfaceLanguage {
public:
    explicit ScopedInterfaceLanguage(AppLanguage language) { Localization::apply(language); }
    ~ScopedInterfaceLanguage() { Localization::apply(AppLanguage::system); }
    ScopedInterfaceLanguage(const ScopedInterfaceLanguage&) = delete;
    ScopedInterfaceLanguage& operator=(const ScopedInterfaceLanguage&) = delete;
};

// The interface languages and the Chinese face each one draws with.
struct LanguageFace {
    AppLanguage language;
    const char* face;
};
inline constexpr LanguageFace kLanguageFaces[] = {
    {AppLanguage::zhHant, "TC"},
    {AppLanguage::zhHans, "SC"},
    {AppLanguage::en, "SC"},
};

} // namespace vontel::test
