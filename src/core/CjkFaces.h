#pragma once

#include <QString>
#include <QStringList>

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

// Gives a font (a QFont) `family` followed by the faces for the interface language in use. Qt's
// font cache tells fonts apart by their first family, not by the families after it, so a font of
// the Traditional order also asks for the normal width, which draws the same but is cached apart:
// otherwise the order met first would hold for every later font of that family and size.
template <typename Font>
void give(Font& font, const QString& family) {
    const QStringList families = after(family);
    font.setFamilies(families);
    font.setStretch(families.at(1) == forLanguage(QStringLiteral("zh-Hant")).first() ? Font::Unstretched
                                                                                       : Font::AnyStretch);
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
