/*
 * Draws a rounded, bordered text button whose width follows its title and whose height is fixed.
 * The fill is chosen at each paint from the pressed and hover states, and a disabled button is
 * drawn whole at half opacity.
 */
#include "panel/content/BorderedButton.h"

#include "kit/style/FocusRingOverlay.h"
#include "markdown/style/Typography.h"
#include "widgets/theme/Color.h"
#include "widgets/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vontel::panel {

namespace {
constexpr qreal kBorderWidth = 0.5;
constexpr qreal kDisabledOpacity = 0.5;
} // namespace

BorderedButton::BorderedButton(const QString& title, QWidget* parent) : PanelButton(parent) {
    setText(title);
    setFont(markdown::Typography::systemFont(kFontSize, QFont::Normal));
    kit::FocusRingOverlay::setOutline(this, {.radius = kCornerRadius});
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BorderedButton::sizeHint() const {
    // The title's advance is rounded up after the padding is added: 40.2 points of text give 18 +
    // 40.2, so 59 wide.
    const QFontMetricsF metrics(font());
    return {int(std::ceil(2 * kHorizontalPadding + metrics.horizontalAdvance(text()))), kHeight};
}

void BorderedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(kDisabledOpacity);
    // The inset is half the pen's width: a stroke 1 point wide centred on 0.5 covers 0 to 1 and
    // stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(kBorderWidth, kBorderWidth, -kBorderWidth, -kBorderWidth);
    QPainterPath path;
    path.addRoundedRect(box, kCornerRadius, kCornerRadius);
    // Pressed is tested before hovered, since a button held under the pointer is usually both.
    const widgets::Color& fill = isDown()      ? widgets::Theme::Neutral::bgActive()
                                 : isHovered() ? widgets::Theme::Neutral::bgHover()
                                               : widgets::Theme::Neutral::bgElement();
    painter.fillPath(path, fill.resolved());
    painter.setPen(QPen(widgets::Color::sandA5().resolved(), kBorderWidth * 2));
    painter.drawPath(path);
    painter.setPen(widgets::Theme::Neutral::textHigh().resolved());
    painter.setFont(font());
    painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
}

} // namespace vontel::panel
