#include "markdown/ui/paragraph/CjkFonts.h"

#include "core/CjkFaces.h"

#include <QFontInfo>
#include <QRawFont>
#include <QHash>
#include <QStringList>

namespace vontel::markdown {

namespace {

// A family list falls through to its next entry when the first is a fontconfig alias ("Sans
// Serif", "Monospace"), so the alias is replaced by the family it stands for. Main thread only.
QString realFamily(const QFont& font) {
    static QHash<QString, QString> resolved;
    const auto found = resolved.constFind(font.family());
    if (found != resolved.constEnd())
        return *found;
    const QString family = QFontInfo(font).family();
    resolved.insert(font.family(), family);
    return family;
}

}  // namespace

QFont withCjkFallback(QFont font) {
    CjkFaces::give(font, realFamily(font));
    return font;
}

}  // namespace vontel::markdown
