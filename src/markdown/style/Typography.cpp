#include "markdown/style/Typography.h"

#include "core/CjkFaces.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QGuiApplication>

#include <mutex>

namespace vontel::markdown {

namespace {

struct Preset {
    int size;
    qreal letterSpacing;
    qreal lineHeight;
};

constexpr Preset kBase{17, 0, 26};
constexpr Preset kExtraLarge{28, -0.28, 32};
constexpr Preset kLarge{24, -0.24, 32};
constexpr Preset kMedium{20, -0.2, 26};
constexpr Preset kSmall{15, 0, 20};

// The families are looked up once; fonts built from them afterwards need no font database. An
// alias ("Sans Serif") is replaced by the family it stands for, since a family list falls through
// past an alias to the Chinese faces.
QString family(QFontDatabase::SystemFont which) {
    static std::once_flag once;
    static QString general;
    static QString fixed;
    std::call_once(once, [] {
        general = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
        fixed = QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
    });
    return which == QFontDatabase::FixedFont ? fixed : general;
}

// The platform theme that answers systemFont() belongs to the main thread, while the first preset
// is often built on a parse thread: look the families up as soon as the application exists.
void primeFamilies() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        family(QFontDatabase::GeneralFont);
}

QFont makeFont(const QString& familyName, int pointSize, QFont::Weight weight, bool italic) {
    QFont font;
    CjkFaces::give(font, familyName);
    // Points are logical pixels here, as on the platform the sizes were chosen for.
    font.setPixelSize(pointSize);
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

TextFonts build(const Preset& preset) {
    const QString name = family(QFontDatabase::GeneralFont);
    TextFonts fonts;
    fonts.normal = makeFont(name, preset.size, QFont::Normal, false);
    fonts.italic = makeFont(name, preset.size, QFont::Normal, true);
    fonts.bold = makeFont(name, preset.size, QFont::DemiBold, false);
    fonts.boldItalic = makeFont(name, preset.size, QFont::DemiBold, true);
    fonts.preferredLetterSpacing = preset.letterSpacing;
    fonts.preferredLineHeight = preset.lineHeight;
    return fonts;
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(primeFamilies)

TextFonts Typography::baseTextFonts() { return build(kBase); }
TextFonts Typography::extraLargeTextFonts() { return build(kExtraLarge); }
TextFonts Typography::largeTextFonts() { return build(kLarge); }
TextFonts Typography::mediumTextFonts() { return build(kMedium); }
TextFonts Typography::smallTextFonts() { return build(kSmall); }

QFont Typography::systemFont(int pointSize, QFont::Weight weight) {
    return makeFont(family(QFontDatabase::GeneralFont), pointSize, weight, false);
}

QFont Typography::monospacedSystemFont(int pointSize, QFont::Weight weight) {
    QFont font = makeFont(family(QFontDatabase::FixedFont), pointSize, weight, false);
    font.setStyleHint(QFont::Monospace);
    return font;
}

}  // namespace vontel::markdown
