/*
 * Puts the two Noto Sans CJK faces in order for a language code; current(), after() and
 * madeByAfter() all take their faces from forLanguage().
 */
#include "CjkFaces.h"

#include "Localization.h"

#include <algorithm>

namespace vontel::CjkFaces {

QStringList forLanguage(const QString& languageCode) {
    static const QString simplified = QStringLiteral("Noto Sans CJK SC");
    static const QString traditional = QStringLiteral("Noto Sans CJK TC");
    // The other face stays behind as a fallback for what the first one lacks.
    if (languageCode == QLatin1String("zh-Hant"))
        return {traditional, simplified};
    return {simplified, traditional};
}

QStringList current() { return forLanguage(Localization::currentCode()); }

QStringList after(const QString& family) { return QStringList{family} + current(); }

bool madeByAfter(const QStringList& families) {
    // Either order passes, so the empty code will do. The size test, 1 + 2 = 3, comes first and
    // keeps first() off an empty list.
    const QStringList faces = forLanguage(QString());
    return families.size() == 1 + faces.size() && !faces.contains(families.first()) &&
           std::all_of(faces.begin(), faces.end(), [&](const QString& face) { return families.contains(face); });
}

} // namespace vontel::CjkFaces
