#pragma once

#include "icons/VaskIconLayer.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vontel::icons {

// A resolution-independent icon image: it holds no bitmap and draws its layers whenever a size is
// asked for. A template image has no colour of its own; here it paints in the palette's text colour
// (the disabled and selected text colours for those modes), which stands in for the system tinting
// template images.
class VaskIconImage {
public:
    struct Drawing {
        std::vector<VaskIconLayer> layers;
        double pointSize = 0;
        double lineWidth = 0;
        std::optional<QColor> tint;
        bool coloured = false;
    };

    VaskIconImage(Drawing drawing, QString accessibilityDescription);

    // The image as a QIcon for menus, buttons and labels; it paints on demand at any size.
    QIcon icon() const;
    QSizeF size() const;
    bool isTemplate() const;
    QString accessibilityDescription() const { return m_accessibilityDescription; }
    // Draws the image into a new transparent bitmap of size × devicePixelRatio pixels.
    QImage render(qreal devicePixelRatio = 1.0, QIcon::Mode mode = QIcon::Normal) const;

private:
    std::shared_ptr<const Drawing> m_drawing;
    QString m_accessibilityDescription;
};

} // namespace vontel::icons
