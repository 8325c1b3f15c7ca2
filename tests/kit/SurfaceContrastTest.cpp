// What tells one surface from another where the kit draws it: a menu's edge and separators against
// its fill and the windows behind it, the plate of a recording shortcut against the same plate at
// rest, and a tooltip's surface over the text beneath it. Measured on rendered pixels, as contrast.
#include "kit/colors/VaskColor.h"
#include "kit/settings/PanelBackground.h"
#include "kit/settings/SettingsPlate.h"
#include "kit/tooltip/GlassTooltipBubble.h"

#include "ContrastSample.h"
#include "ProgramAppearance.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

#include <gtest/gtest.h>

using namespace vontel;
using namespace vontel::kit;
using platform::Appearance;

namespace {

// Below this a line is not seen (the dark menus' separators were at 1.03:1, their edge at 1.08:1);
// the kit's hairline between settings rows sits a little above it.
constexpr double kVisibleLine = 1.3;
// Above this an edge is a frame drawn round the menu, not a hairline like the panel's.
constexpr double kHairlineAtMost = 2.0;
// A control's focus indicator against what it is shown beside.
constexpr double kFocusContrast = 3.0;

const char* name(Appearance appearance) { return appearance == Appearance::dark ? "dark" : "light"; }

// The window colours a menu opens over: the settings window's backdrop and the lightest and the
// darkest steps windows use.
QList<QColor> windowsBehind() {
    return {PanelBackground::fill(false), VaskColor::sand1().resolved(), VaskColor::sand2().resolved()};
}

// Text on a page behind a surface: black and white lines, kStripe pixels each.
class StripedPage : public QWidget {
public:
    static constexpr int kStripe = 12;

    static bool isBlackRow(int y) { return (y / kStripe) % 2 == 0; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        for (int y = 0; y < height(); y += 2 * kStripe)
            painter.fillRect(0, y, width(), kStripe, Qt::black);
    }
};

// The contrast between what shows over the page's black lines and over its white ones within an
// area of the image, away from the lines' edges.
double contrastOverLines(const QImage& image, const QRect& area) {
    double sums[2][3] = {};
    int counts[2] = {};
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int inStripe = y % StripedPage::kStripe;
        if (inStripe < 2 || inStripe > StripedPage::kStripe - 3)
            continue;
        const int black = StripedPage::isBlackRow(y) ? 1 : 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            sums[black][0] += pixel.red();
            sums[black][1] += pixel.green();
            sums[black][2] += pixel.blue();
            ++counts[black];
        }
    }
    if (counts[0] == 0 || counts[1] == 0)
        return -1;
    const auto mean = [&](int black) {
        return QColor(qRound(sums[black][0] / counts[black]), qRound(sums[black][1] / counts[black]),
                      qRound(sums[black][2] / counts[black]));
    };
    return contrastRatio(mean(0), mean(1));
}

} // namespace

// A tooltip over the settings window's own text: the panel's material stands behind its surface, so
// nothing beneath reads through it.
TEST(SurfaceContrastTest, NothingBehindATooltipBubbleReadsThroughIt) {
    test::ProgramAppearance look;
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(name(appearance));
        look.set(appearance);
        StripedPage page;
        page.resize(420, 200);
        auto* bubble = new GlassTooltipBubble(
            GlassTooltipContent::makeNote(QStringLiteral("The address the requests go to, with its scheme and path, "
                                                     "as your provider documents it. Leave it empty for the default.")),
            &page);
        bubble->resize(bubble->sizeHint());
        bubble->move(20, 20);
        page.show();
        // At rest at once, without its entrance.
        platform::AppearanceValue::shared().setReduceMotion(true);
        bubble->appear();
        platform::AppearanceValue::shared().setReduceMotion(false);
        const QImage image = page.grab().toImage();
        // The bubble's leading inset, where only its surface is drawn.
        const QMarginsF inset = GlassTooltipBubble::insets(GlassTooltipContent::Kind::note);
        const QRect strip(bubble->x() + 3, bubble->y() + int(GlassTooltipBubble::kCornerRadius) + 2,
                          int(inset.left()) - 5, bubble->height() - 2 * int(GlassTooltipBubble::kCornerRadius) - 4);
        ASSERT_GE(strip.height(), 2 * StripedPage::kStripe);
        const double beside = contrastOverLines(image, QRect(bubble->geometry().right() + 10, strip.top(), 40,
                                                             strip.height()));
        ASSERT_GT(beside, 10) << "the page beside the bubble";
        const double through = contrastOverLines(image, strip);
        EXPECT_GE(through, 1);
        EXPECT_LE(through, 1.1) << "the page's lines read through the bubble";
    }
}

TEST(SurfaceContrastTest, AMenuShowsItsEdgeAndSeparatorsAsHairlinesInBothAppearances) {
    test::ProgramAppearance look;
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(name(appearance));
        look.set(appearance);
        QMenu menu;
        menu.addAction(QStringLiteral("Quick Translate"));
        menu.addAction(QStringLiteral("Grammar Check"));
        QAction* separator = menu.addSeparator();
        menu.addAction(QStringLiteral("Settings\u2026"));
        menu.adjustSize();
        const QImage image = menu.grab().toImage();
        ASSERT_FALSE(image.isNull());
        const QColor fill = test::contrastSample(image).background;

        const QRect line = menu.actionGeometry(separator).adjusted(12, 0, -12, 0);
        const test::ContrastSample separatorSample = test::contrastSample(image.copy(line));
        EXPECT_GE(separatorSample.contrast, kVisibleLine) << "separator " << separatorSample.ink.name().toStdString()
                                                          << " on " << fill.name().toStdString();

        // The outermost pixels, halfway along each side.
        const QList<QPoint> edgePoints{{image.width() / 2, 0},
                                       {image.width() / 2, image.height() - 1},
                                       {0, image.height() / 2},
                                       {image.width() - 1, image.height() / 2}};
        for (const QPoint& at : edgePoints) {
            const QColor edge = image.pixelColor(at);
            SCOPED_TRACE(edge.name().toStdString());
            const double againstFill = contrastRatio(edge, fill);
            EXPECT_GE(againstFill, kVisibleLine) << "against the menu's fill " << fill.name().toStdString();
            EXPECT_LE(againstFill, kHairlineAtMost) << "a frame, not a hairline";
            for (const QColor& behind : windowsBehind())
                EXPECT_GE(contrastRatio(edge, behind), kVisibleLine)
                    << "against a window behind it, " << behind.name().toStdString();
        }
    }
}

TEST(SurfaceContrastTest, TheFocusedPlateStandsOutFromThePlateAtRestAndFromTheWindow) {
    test::ProgramAppearance look;
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(name(appearance));
        look.set(appearance);
        const QColor window = PanelBackground::fill(false);
        const QRectF plate(6, 6, 150, SettingsPlate::kHeight);
        const auto render = [&](bool focused, qreal scale) {
            QImage image(QSize(162, 40) * scale, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(scale);
            image.fill(window);
            QPainter painter(&image);
            // As the shortcut recorder shows it while it records: hovered and focused.
            SettingsPlate::paint(painter, plate, true, false, focused);
            return image;
        };
        for (qreal scale : {1.0, 2.0}) {
            SCOPED_TRACE(scale);
            const QImage atRest = render(false, scale);
            const QImage focused = render(true, scale);
            // Along the middle of the plate's leading edge, from the window into the plate.
            double strongest = 1;
            QColor ring;
            const int y = int((plate.center().y()) * scale);
            for (int x = int(plate.left() * scale) - 2; x < int((plate.left() + 6) * scale); ++x) {
                const double contrast = contrastRatio(focused.pixelColor(x, y), atRest.pixelColor(x, y));
                if (contrast > strongest) {
                    strongest = contrast;
                    ring = focused.pixelColor(x, y);
                }
            }
            EXPECT_GE(strongest, kFocusContrast) << "focused against at rest";
            EXPECT_GE(contrastRatio(ring, window), kFocusContrast) << "the ring against the window";
            const QColor inside = atRest.pixelColor(int(plate.center().x() * scale), y);
            EXPECT_GE(contrastRatio(ring, inside), kFocusContrast) << "the ring against the plate";
        }
    }
}
