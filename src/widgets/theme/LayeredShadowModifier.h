#pragma once

#include "platform/Appearance.h"
#include "widgets/theme/ShadowSpec.h"

#include <QGraphicsEffect>
#include <QImage>

namespace vontel::widgets {

// Layered shadows by appearance, set on any widget with setGraphicsEffect(). The layers of the
// current appearance are applied in list order, each to the content with the shadows before it,
// so the first layer is the innermost; an empty list draws the widget unchanged. Main thread.
class LayeredShadowModifier : public QGraphicsEffect {
    Q_OBJECT

public:
    LayeredShadowModifier(ShadowLayers light, ShadowLayers dark, QObject* parent = nullptr);

    const ShadowLayers& light() const { return m_light; }
    const ShadowLayers& dark() const { return m_dark; }
    const ShadowLayers& layers(platform::Appearance appearance) const {
        return appearance == platform::Appearance::dark ? m_dark : m_light;
    }

    QRectF boundingRectFor(const QRectF& rect) const override;

    // The content (premultiplied, with room around it for the shadows) with the layers applied;
    // radii and offsets in points, scale in device pixels per point.
    static QImage composite(const QImage& content, const ShadowLayers& layers, qreal scale);

protected:
    void draw(QPainter* painter) override;

private:
    ShadowLayers m_light;
    ShadowLayers m_dark;
};

} // namespace vontel::widgets
