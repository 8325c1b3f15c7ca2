#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QRawFont;

namespace vontel::CjkFaces {

// Every font the program draws text with lists the installed Noto Sans CJK faces after its own
// family, so Han characters take Chinese glyph forms instead of the Japanese ones fontconfig's
// fallback picks first, and the forms of the interface language's script: Traditional for
// zh-Hant, Simplified otherwise. This is the one place that chooses. Any thread.
QStringList forLanguage(const QString& languageCode);
// For the interface language in use.
QStringList current();
// `family` followed by the faces for the interface language in use.
QStringList after(const QString& family);
// Whether a family list holds the faces after its first family, in either order.
bool madeByAfter(const QStringList& families);

// The width of the face that `font`'s first family resolves to as the font stands, as a
// QFont::Stretch: its OpenType OS/2 width class, which fontconfig reports to Qt as the face's
// width; normal for a face without one (Type 1). RawFont is QRawFont, which the callers, all of
// them QtGui code, include: a template keeps vontel_core free of QtGui.
template <typename Font, typename RawFont = QRawFont>
int ownWidth(const Font& font) {
    // usWidthClass 1 to 9.
    static constexpr int kStretches[] = {50, 62, 75, 87, 100, 112, 125, 150, 200};
    Font face = font;
    face.setFamilies({font.families().value(0, font.family())});
    face.setStretch(Font::AnyStretch);
    const QByteArray table = RawFont::fromFont(face).fontTable("OS/2");
    constexpr qsizetype kWidthClassAt = 6;
    if (table.size() < kWidthClassAt + 2)
        return Font::Unstretched;
    const int widthClass = (uchar(table[kWidthClassAt]) << 8) | uchar(table[kWidthClassAt + 1]);
    return widthClass >= 1 && widthClass <= 9 ? kStretches[widthClass - 1] : int(Font::Unstretched);
}

// Gives a font (a QFont) `family` followed by the faces for the interface language in use. Qt's
// font cache tells fonts apart by their first family, not by the families after it (Qt 6.4.2), so
// a font of the Traditional order also asks for a width, which keeps it apart in the cache:
// otherwise the order met first would hold for every later font of that family and size. The
// width is the face's own, for Qt draws a face asked for at another width stretched to it.
template <typename Font>
void give(Font& font, const QString& family) {
    const QStringList families = after(family);
    font.setFamilies(families);
    const bool traditional = families.at(1) == forLanguage(QStringLiteral("zh-Hant")).first();
    font.setStretch(traditional ? ownWidth(font) : int(Font::AnyStretch));
}

// A font given its faces at another time takes them in the order of now; true when it changed.
template <typename Font>
bool follow(Font& font) {
    if (!madeByAfter(font.families()))
        return false;
    const Font before = font;
    give(font, font.families().first());
    return font != before;
}

} // namespace vontel::CjkFaces
