#pragma once

#include <QProxyStyle>

namespace vontel::kit {

// The application's style: the platform's own, except that a checked menu item shows a plain
// check mark in the item's text colour, as menus do on the desktops the program was made for,
// and an unchecked one shows nothing (no empty box or circle); the menu's edge and its separators
// are the theme's hairline.
class MenuStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Over the style the application uses now.
    MenuStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

} // namespace vontel::kit
