/*
 * Renders theme tokens, layered shadows and icons into images and checks single pixels, mostly
 * with tolerances or inequalities because blending rounds. The appearance is one shared setting
 * that tests force to light or dark, and widgets pick up the change when they next paint. Shadows
 * are tested twice: by calling composite() on a plain image, and as a graphics effect on a child
 * widget rendered through its host.
 */
#include "widgets/theme/LayeredShadowModifier.h"
#include "widgets/theme/PhIcon.h"
#include "widgets/theme/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vontel::widgets;
using vontel::platform::Appearance;
using vontel::platform::AppearanceValue;

namespace {

// A card that paints with tokens the way panel widgets do: resolved at paint time.
class TokenCard : public QWidget {
public:
    TokenCard() { resize(40, 20); }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, 20, 20), Theme::Amber::bgSubtle().resolved());
        painter.fillRect(QRect(20, 0, 20, 20), Theme::Neutral::textHigh().resolved());
    }
};

class ThemeRenderTest : public ::testing::Test {
protected:
    // The forced appearance is shared by the whole process, so leaving it set would leak into
    // whichever test runs next.
    void TearDown() override { AppearanceValue::shared().setForced(std::nullopt); }
};

// Source-over blending onto an opaque base; the base's own alpha is ignored.
QColor over(const QColor& top, const QColor& base) {
    const qreal a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + base.redF() * (1 - a), top.greenF() * a + base.greenF() * (1 - a),
                            top.blueF() * a + base.blueF() * (1 - a));
}

// Two steps of slack per channel absorb the rounding of premultiplied blending. Alpha is not
// compared.
void expectNear(const QColor& actual, const QColor& expected) {
    EXPECT_NEAR(actual.red(), expected.red(), 2);
    EXPECT_NEAR(actual.green(), expected.green(), 2);
    EXPECT_NEAR(actual.blue(), expected.blue(), 2);
}

} // namespace

TEST_F(ThemeRenderTest, ASwitchRepaintsTheSameWidgetsInTheOtherColours) {
    AppearanceValue::shared().setForced(Appearance::light);
    TokenCard card;
    card.setAttribute(Qt::WA_StyledBackground, false);
    card.show();
    QImage light = card.grab().toImage();
    expectNear(light.pixelColor(10, 10), QColor(0xFA, 0xF6, 0xE9));
    expectNear(light.pixelColor(30, 10), QColor(0x21, 0x20, 0x1C));

    // Delivers paints still pending from show(), so that a later rise in the count can only come
    // from the switch.
    QApplication::processEvents();
    const int paintsBefore = card.paints;
    AppearanceValue::shared().setForced(Appearance::dark);
    QApplication::processEvents();
    EXPECT_GT(card.paints, paintsBefore) << "the switch alone schedules a repaint";

    QImage dark(card.size(), QImage::Format_ARGB32_Premultiplied);
    dark.fill(Qt::black);
    // DrawChildren without DrawWindowBackground leaves out the widget's own background, so the
    // translucent token blends straight onto the black fill.
    card.render(&dark, QPoint(), QRegion(), QWidget::DrawChildren);
    // At 0.26 over black, a channel of 60 comes out as about 16.
    expectNear(dark.pixelColor(10, 10), over(QColor::fromRgbF(60 / 255., 60 / 255., 54 / 255., 0.26), Qt::black));
    expectNear(dark.pixelColor(30, 10), QColor(0xEE, 0xEE, 0xEC));
}

TEST(LayeredShadow, AnEmptyListLeavesTheContentAsItIs) {
    QImage content(30, 30, QImage::Format_ARGB32_Premultiplied);
    content.fill(Qt::transparent);
    // The temporary painter ends with this statement, so the image is no longer being painted on
    // when it is read.
    QPainter(&content).fillRect(10, 10, 10, 10, Qt::red);
    EXPECT_EQ(LayeredShadowModifier::composite(content, {}, 1), content);
}

TEST(LayeredShadow, LayersSpreadAroundTheContentAndFallBelowIt) {
    QImage content(120, 120, QImage::Format_ARGB32_Premultiplied);
    content.fill(Qt::transparent);
    const QRect card(40, 30, 40, 40);
    QPainter(&content).fillRect(card, QColor(250, 246, 233));

    const QImage dark = LayeredShadowModifier::composite(content, Theme::Shadow::cardDark(), 1);
    EXPECT_EQ(dark.pixelColor(60, 50), QColor(250, 246, 233)) << "the content stays on top";
    // QRect::bottom() is the last row inside, here 69. Row 79 below and row 20 above are thus both
    // ten rows outside the card, and any difference in alpha comes from the shadow's vertical
    // offset.
    const int below = dark.pixelColor(60, card.bottom() + 10).alpha();
    const int above = dark.pixelColor(60, card.top() - 10).alpha();
    EXPECT_GT(below, above) << "the deep layer sits 8 points below the card";
    EXPECT_GT(above, 0);
    EXPECT_EQ(dark.pixelColor(2, 2).alpha(), 0);

    const QImage light = LayeredShadowModifier::composite(content, Theme::Shadow::cardLight(), 1);
    EXPECT_GT(light.pixelColor(60, card.top() - 1).alpha(), 0) << "the hairline outlines the card";
    EXPECT_LT(light.pixelColor(60, card.bottom() + 10).alpha(), below) << "the light card has no heavy layer";
}

TEST_F(ThemeRenderTest, TheModifierPicksTheLayersOfTheCurrentAppearance) {
    QWidget host;
    host.resize(160, 140);
    auto* cardWidget = new QWidget(&host);
    cardWidget->setGeometry(50, 40, 60, 40);
    // The effect builds its shadow from what the widget paints, so the card needs an opaque fill.
    cardWidget->setAutoFillBackground(true);
    QPalette palette = cardWidget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    cardWidget->setPalette(palette);
    // Light layers come first, dark second. The empty light list makes the two appearances easy to
    // tell apart. The widget takes ownership of the effect.
    auto* effect = new LayeredShadowModifier({}, Theme::Shadow::cardDark());
    cardWidget->setGraphicsEffect(effect);

    auto shadowBelow = [&] {
        QImage image(host.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        host.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // The card covers rows 40 to 79, so row 95 is host area that only a shadow can darken.
        return image.pixelColor(80, 95);
    };
    AppearanceValue::shared().setForced(Appearance::light);
    EXPECT_EQ(shadowBelow(), QColor(Qt::white)) << "no light layers, no shadow";
    AppearanceValue::shared().setForced(Appearance::dark);
    EXPECT_LT(shadowBelow().lightness(), 200);
}

TEST(PhIconTest, TakesItsSquareAndDrawsInTheForegroundColour) {
    for (const QString& name : PhIcon::names()) {
        SCOPED_TRACE(name.toStdString());
        PhIcon icon(name, 28);
        icon.setForeground(Theme::Green::solid());
        EXPECT_EQ(icon.size(), QSize(28, 28));
        QImage image(icon.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        icon.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() == 255) {
                    ++painted;
                    EXPECT_EQ(image.pixelColor(x, y).rgb(), Color::green9().resolved().rgb());
                }
        // Integer division gives 39, so at least 40 solid pixels are needed. Without this, an icon
        // that drew nothing would pass.
        EXPECT_GT(painted, 28 * 28 / 20);
    }
    EXPECT_TRUE(PhIcon::names().contains("check-circle-fill"));
    EXPECT_TRUE(PhIcon::names().contains("x-circle-fill"));
}

TEST(PhIconTest, AnUnknownNameDrawsNothingInItsSquare) {
    PhIcon icon("no-such-image", 14);
    EXPECT_EQ(icon.size(), QSize(14, 14));
    QImage image(icon.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    icon.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Comparing whole images also catches faint, partly transparent marks.
    QImage empty(icon.size(), QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    EXPECT_EQ(image, empty);
}

TEST_F(ThemeRenderTest, TheShadowedCardIsDrawnAtTheDevicePixelRatio) {
    // Stripes half a point wide: one device pixel each at ratio 2, a grey smear if drawn at 1x.
    class Stripes : public QWidget {
    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            // At ratio 2 the stripe at x covers device column 2x and leaves column 2x + 1 clear.
            for (qreal x = 0; x < width(); x += 1)
                painter.fillRect(QRectF(x, 0, 0.5, height()), Qt::black);
        }
    };
    QWidget host;
    host.resize(100, 80);
    auto* card = new Stripes;
    card->setParent(&host);
    card->setGeometry(30, 20, 40, 30);
    card->setGraphicsEffect(new LayeredShadowModifier(Theme::Shadow::cardLight(), Theme::Shadow::cardDark()));
    AppearanceValue::shared().setForced(Appearance::light);

    QImage image(host.size() * 2, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, painting still uses the host's 100 by 80 points while the image holds
    // 200 by 160 pixels.
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    host.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Device row 70 is point 35, and columns 80 to 87 are points 40 to 43, all well inside the
    // card.
    const int y = 2 * 35;
    for (int x = 2 * 40; x < 2 * 44; x += 2) {
        SCOPED_TRACE(x);
        EXPECT_LT(image.pixelColor(x, y).lightness(), 40);
        // Not required to be pure white, which leaves room for some shadow in the gaps.
        // Half-covered pixels from a 1x drawing would be mid-grey and fail both limits.
        EXPECT_GT(image.pixelColor(x + 1, y).lightness(), 215);
    }
}
