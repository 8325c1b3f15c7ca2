#include "kit/settings/SettingsMenuButton.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <cstdlib>

#include <gtest/gtest.h>

using namespace vontel::kit;

namespace {

struct Ink {
    int top = -1;
    int bottom = -1;
};

// The rows of `rect` that hold the title's ink: pixels of the text column that differ from the
// row's background.
Ink inkIn(const QImage& image, const QRect& rect, int textLeft) {
    const QColor background = image.pixelColor(rect.right() - 2, rect.center().y());
    Ink ink;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = textLeft; x < rect.right() - 4; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.lightness() - background.lightness()) > 60) {
                if (ink.top < 0)
                    ink.top = y;
                ink.bottom = y;
                break;
            }
        }
    }
    return ink;
}

} // namespace

// The language menu names each language in its own script: Chinese faces bring taller lines, which
// must not push their names low in their rows.
TEST(SettingsMenuTest, LatinAndChineseTitlesSitInTheMiddleOfTheirRows) {
    const QStringList names{QStringLiteral("System"), QStringLiteral("English"), QStringLiteral("简体中文"),
                            QStringLiteral("繁體中文")};
    QList<QVariant> options;
    for (const QString& name : names)
        options << name;
    SettingsMenuButton button(names.at(1), options, {}, [](const QVariant& v) { return v.toString(); });
    button.show();
    button.popUp();
    QMenu* menu = button.menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 1000));
    const QImage image = menu->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    ASSERT_EQ(ratio, 1);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), names.size());

    for (qsizetype i = 2; i < actions.size(); ++i) {
        SCOPED_TRACE(names.at(i).toStdString());
        const QRect row = menu->actionGeometry(actions.at(i));
        // Past the check mark's column.
        const Ink ink = inkIn(image, row, row.left() + 26);
        ASSERT_GE(ink.top, 0);
        // Ideographs fill their em box: centred, as much room above them as below.
        EXPECT_LE(std::abs((ink.top - row.top()) - (row.bottom() - ink.bottom)), 1);
    }
    menu->close();
}
