#include "ChineseForms.h"

#include "core/CjkFaces.h"
#include "kit/colors/VaskColor.h"
#include "kit/settings/KitLabel.h"
#include "kit/settings/SystemFont.h"
#include "kit/style/ApplicationLook.h"
#include "kit/tooltip/GlassTooltipBubble.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMenu>
#include <QRawFont>

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace vontel;
using namespace vontel::kit;

TEST(ChineseFacesTest, TheTwoFacesDrawDifferentForms) {
    QFont simplified;
    simplified.setFamilies({QStringLiteral("Noto Sans CJK SC")});
    QFont traditional;
    traditional.setFamilies({QStringLiteral("Noto Sans CJK TC")});
    EXPECT_NE(test::drawnWith(simplified), test::drawnWith(traditional));
}

// Settings, tooltips, the toast, menus and Qt's own widgets draw Han characters in the forms of the
// interface language: Traditional for 繁體中文, Simplified otherwise.
TEST(ChineseFacesTest, KitTextTakesTheInterfaceLanguagesForms) {
    ApplicationLook::install();
    for (const test::LanguageFace& c : test::kLanguageFaces) {
        SCOPED_TRACE(rawValue(c.language).toStdString());
        const test::ScopedInterfaceLanguage language(c.language);
        const QMenu menu;
        const struct {
            const char* name;
            QFont font;
        } fonts[] = {
            {"system font", systemFont(13)},
            {"monospaced system font", monospacedSystemFont(11)},
            {"tooltip", GlassTooltipBubble::font(GlassTooltipContent::Kind::wrapped)},
            {"application font", QApplication::font()},
            {"menu", menu.font()},
        };
        for (const auto& f : fonts) {
            SCOPED_TRACE(f.name);
            EXPECT_EQ(test::chineseFaceOf(f.font), c.face);
        }
    }
}

// A view made before the language changed follows the change, as a rebuilt one would.
TEST(ChineseFacesTest, ViewsMadeBeforeAChangeOfLanguageFollowIt) {
    ApplicationLook::install();
    const KitLabel label(test::kFormsDiffer, systemFont(13), VaskColor::sand12());
    for (const test::LanguageFace& c : test::kLanguageFaces) {
        SCOPED_TRACE(rawValue(c.language).toStdString());
        const test::ScopedInterfaceLanguage language(c.language);
        EXPECT_EQ(test::chineseFaceOf(label.font()), c.face);
    }
}

// The width that keeps the Traditional order apart in Qt's font cache is the face's own, so Latin
// text is as wide in every interface language: asked for at the normal width, a condensed-only
// family was drawn stretched about 15 % in 繁體中文 alone.
TEST(ChineseFacesTest, LatinTextIsAsWideInEveryLanguage) {
    const QString latin = QStringLiteral("The quick brown fox jumps over the lazy dog.");
    const auto width = [&](const QString& family, QFont::Weight weight) {
        QFont font;
        CjkFaces::give(font, family);
        font.setPixelSize(20);
        font.setWeight(weight);
        return QFontMetricsF(font).horizontalAdvance(latin);
    };
    // Condensed-only families (fonts-dejavu-extra), one with faces of both widths, a Chinese one.
    const QStringList families = {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Serif Condensed"),
                                  QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")};
    for (const QString& family : families) {
        ASSERT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString() << " is not installed";
        for (QFont::Weight weight : {QFont::Normal, QFont::Bold}) {
            SCOPED_TRACE(family.toStdString() + (weight == QFont::Bold ? " bold" : ""));
            std::map<std::string, qreal> widths;
            for (AppLanguage language : {AppLanguage::en, AppLanguage::zhHans, AppLanguage::zhHant}) {
                const test::ScopedInterfaceLanguage scoped(language);
                widths[rawValue(language).toStdString()] = width(family, weight);
            }
            EXPECT_EQ(widths["zh-Hant"], widths["en"]);
            EXPECT_EQ(widths["zh-Hans"], widths["en"]);
        }
    }
}
