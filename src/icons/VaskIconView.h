#pragma once

#include "icons/VaskIcon.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace vontel::icons {

// A size × size widget that draws an icon. Parts without a colour of their own take the foreground
// colour (by default the palette's text colour); the layer opacity multiplies its alpha.
// Lives on the main thread.
class VaskIconView : public QWidget {
    Q_OBJECT
public:
    VaskIconView(VaskIcon icon, VaskIconWeight weight, double size, std::optional<double> strokeWidth,
                 QWidget* parent = nullptr);

    void setForeground(const QColor& color);
    QColor foreground() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VaskIcon m_icon;
    VaskIconWeight m_weight;
    double m_size;
    std::optional<double> m_strokeWidth;
    std::optional<QColor> m_foreground;
};

} // namespace vontel::icons
