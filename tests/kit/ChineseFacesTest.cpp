#include "ChineseForms.h"

#include "kit/colors/VaskColor.h"
#include "kit/settings/KitLabel.h"
#include "kit/settings/SystemFont.h"
#include "kit/style/ApplicationLook.h"
#include "kit/tooltip/GlassTooltipBubble.h"

#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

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
