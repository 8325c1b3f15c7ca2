#pragma once

#include "kit/colors/AdaptiveColor.h"

#include <QLabel>

namespace vontel::kit {

// A label in a kit colour that follows the appearance, showing the text it is given as plain text
// unless told otherwise. Main thread.
class KitLabel : public QLabel {
    Q_OBJECT
public:
    KitLabel(const QString& text, const QFont& font, AdaptiveColor color, QWidget* parent = nullptr);

    void setColor(AdaptiveColor color);
    AdaptiveColor color() const { return m_color; }

private:
    void applyColor();

    AdaptiveColor m_color;
};

} // namespace vontel::kit
