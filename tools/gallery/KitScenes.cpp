// The UI kit's views in the gallery.
#include "Gallery.h"

#include "kit/colors/VaskColor.h"

#include <QPainter>
#include <QWidget>

using namespace vontel::kit;

namespace {

// The sand scales and the theme roles as swatches over the window colour.
class ColourSwatches : public QWidget {
public:
    QSize sizeHint() const override { return {12 * 44, 3 * 64}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QFont font = p.font();
        font.setPixelSize(10);
        p.setFont(font);
        const auto row = [&](int y, const auto& colours, const QStringList& names) {
            for (int i = 0; i < int(colours.size()); ++i) {
                const QRectF swatch(i * 44 + 2, y, 40, 40);
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(colours[i]));
                p.drawRoundedRect(swatch, 6, 6);
                p.setPen(VaskColor::sand11().resolved());
                p.drawText(QRectF(swatch.left(), y + 42, 40, 14), Qt::AlignCenter, names.at(i));
            }
        };
        QStringList steps;
        for (int i = 1; i <= 12; ++i)
            steps << QString::number(i);
        row(0, VaskColor::sandScale(), steps);
        row(64, VaskColor::sandAlphaScale(), steps);
        const auto& t = VaskColor::theme();
        const std::array roles{t.accent, t.selection, t.hover, t.hairline, t.toggleOn, t.panelTint, VaskColor::blueA9()};
        row(128, roles,
            {QStringLiteral("accent"), QStringLiteral("select"), QStringLiteral("hover"), QStringLiteral("hairline"),
             QStringLiteral("toggle"), QStringLiteral("tint"), QStringLiteral("blue")});
    }
};

} // namespace

VONTEL_GALLERY_SCENES(kit) {
    using vontel::gallery::SceneState;
    scenes.add({.name = QStringLiteral("colours"), .build = [](const SceneState&) { return new ColourSwatches; }});
}
