/*
 * Draws a symbol on a rounded square whose fill follows the pointer, with a tooltip for the help
 * text. Enter and leave events set the target of an eased value, and its changes ask for the
 * repaints in which paintEvent() reads it. The help text is both tooltip and accessible name, so
 * the constructor and setHelp() set the two together.
 */
#include "kit/settings/SettingsIconButton.h"

#include "kit/colors/VaskColor.h"
#include "kit/settings/EasedValue.h"
#include "kit/settings/SettingsPlate.h"
#include "kit/settings/SettingsSymbol.h"
#include "kit/style/FocusRing.h"
#include "kit/tooltip/GlassTooltipEmitter.h"

#include <QPainter>

#include <cmath>

namespace vontel::kit {

namespace {

constexpr qreal kSymbolSize = 13;
constexpr int kHoverMs = 100;

} // namespace

SettingsIconButton::SettingsIconButton(const QString& symbol, const QString& help, qreal size, qreal cornerRadius,
                                       QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_help(help), m_size(size), m_cornerRadius(cornerRadius),
      m_hover(new EasedValue(kHoverMs, this)),
      m_tooltip(new GlassTooltipEmitter(this, GlassTooltipContent::makeText(help), 0)) {
    setAccessibleName(help);
    setAttribute(Qt::WA_Hover);
    // Tab can give the button the focus, but a click does not.
    setFocusPolicy(Qt::TabFocus);
    FocusRing::follow(this);
    // Widget sizes are whole numbers: a size of 26.5 makes a widget 27 wide, while paintEvent()
    // draws the square at 26.5 from the top left corner.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    connect(m_hover, &EasedValue::changed, this, qOverload<>(&QWidget::update));
    // Connected first, so the count (and the tooltip's dismissal) comes before the caller's action.
    connect(this, &QAbstractButton::clicked, this, [this] { m_tooltip->setDismissToken(++m_clicks); });
}

void SettingsIconButton::setSymbol(const QString& symbol) {
    m_symbol = symbol;
    // The widget's size does not depend on the symbol, so a repaint is enough and the layout stays
    // as it is.
    update();
}

void SettingsIconButton::setHelp(const QString& help) {
    m_help = help;
    setAccessibleName(help);
    m_tooltip->setContent(GlassTooltipContent::makeText(help));
}

QSize SettingsIconButton::sizeHint() const {
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void SettingsIconButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    m_hover->setTarget(true);
    QAbstractButton::enterEvent(event);
}

void SettingsIconButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    m_hover->setTarget(false);
    QAbstractButton::leaveEvent(event);
}

void SettingsIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, m_size, m_size);
    // A press switches to sandA4 at once, whatever the hover value; otherwise sandA3 is faded by
    // that value.
    const QColor fill = isDown() ? VaskColor::sandA4().resolved()
                                 : faded(VaskColor::sandA3().resolved(), m_hover->value());
    p.fillPath(SettingsPlate::shape(square, m_cornerRadius), fill);
    if (FocusRing::isShown(this))
        FocusRing::paint(p, square, m_cornerRadius);
    SettingsSymbol::paint(p, this, m_symbol, square.center(), kSymbolSize, QFont::Medium,
                          VaskColor::sand11().resolved());
}

} // namespace vontel::kit
