#include "markdown/ui/paragraph/CjkFonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <mutex>

namespace vontel::markdown {

void preferNotoCjkForChinese() {
    static std::once_flag once;
    std::call_once(once, [] {
        const QStringList cjk{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK TC")};
        for (QFontDatabase::SystemFont which : {QFontDatabase::GeneralFont, QFontDatabase::FixedFont}) {
            const QString family = QFontDatabase::systemFont(which).family();
            if (!QFont::substitutes(family).contains(cjk.constFirst()))
                QFont::insertSubstitutions(family, cjk);
        }
    });
}

}  // namespace vontel::markdown
