#include "kit/style/ApplicationLook.h"

#include "core/CjkFaces.h"
#include "core/Localization.h"
#include "kit/colors/VaskColor.h"
#include "kit/style/MenuStyle.h"

#include <QApplication>
#include <QFontInfo>
#include <QRawFont>
#include <QToolTip>
#include <QWidget>

namespace vontel::kit {

namespace {

// Selected menu items and selected text: white text on it reads at 5:1 in both appearances,
// where the lighter accent blue gives 3.2:1.
const AdaptiveColor& selectionFill() {
    static const AdaptiveColor color = AdaptiveColor::adaptive("#0d74ce", "#0d74ce");
    return color;
}

const AdaptiveColor& link() {
    static const AdaptiveColor color = AdaptiveColor::adaptive("#0d74ce", "#70b8ff");
    return color;
}

// Qt's own widgets, menus and tooltips draw with the application font: it lists the Chinese faces
// after its family, in the interface language's order.
void applyFont() {
    static const QString resolved = QFontInfo(QApplication::font()).family();
    QFont font = QApplication::font();
    CjkFaces::give(font, resolved);
    QApplication::setFont(font);
    QToolTip::setFont(font);
}

// Widgets made before a change of language keep the fonts they were given: those take the new
// order of the Chinese faces too.
void followLanguage() {
    applyFont();
    for (QWidget* widget : QApplication::allWidgets()) {
        if (!widget->testAttribute(Qt::WA_SetFont))
            continue;
        QFont font = widget->font();
        if (CjkFaces::follow(font))
            widget->setFont(font);
    }
}

} // namespace

QPalette ApplicationLook::palette(platform::Appearance appearance) {
    const auto c = [appearance](const AdaptiveColor& color) { return color.resolve(appearance); };
    const bool dark = appearance == platform::Appearance::dark;
    QPalette p;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, c(VaskColor::sand2()));
        p.setColor(group, QPalette::WindowText, c(VaskColor::sand12()));
        p.setColor(group, QPalette::Base, c(VaskColor::sand1()));
        p.setColor(group, QPalette::AlternateBase, c(VaskColor::sand3()));
        p.setColor(group, QPalette::Text, c(VaskColor::sand12()));
        p.setColor(group, QPalette::Button, c(VaskColor::sand3()));
        p.setColor(group, QPalette::ButtonText, c(VaskColor::sand12()));
        p.setColor(group, QPalette::BrightText, c(VaskColor::sand1()));
        p.setColor(group, QPalette::ToolTipBase, c(VaskColor::sand2()));
        p.setColor(group, QPalette::ToolTipText, c(VaskColor::sand12()));
        p.setColor(group, QPalette::PlaceholderText, c(VaskColor::sand11()));
        // The bevel colours, from the lit edge to the shaded one.
        p.setColor(group, QPalette::Light, dark ? c(VaskColor::sand6()) : QColor(Qt::white));
        p.setColor(group, QPalette::Midlight, c(VaskColor::sand4()));
        p.setColor(group, QPalette::Mid, c(VaskColor::sand9()));
        p.setColor(group, QPalette::Dark, c(VaskColor::sand10()));
        p.setColor(group, QPalette::Shadow, dark ? QColor(Qt::black) : c(VaskColor::sand11()));
        p.setColor(group, QPalette::Highlight, c(selectionFill()));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::Link, c(link()));
        p.setColor(group, QPalette::LinkVisited, c(link()));
    }
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c(VaskColor::sand9()));
    return p;
}

void ApplicationLook::install() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (!qobject_cast<MenuStyle*>(QApplication::style()))
        QApplication::setStyle(new MenuStyle);
    auto& appearance = platform::AppearanceValue::shared();
    appearance.setPaletteSource(&palette);
    applyFont();
    static QMetaObject::Connection language;
    QObject::disconnect(language);
    language = QObject::connect(&L10n::shared(), &L10n::changed, qApp, &followLanguage);
    // Tooltips keep a palette of their own, taken from the platform once.
    static QMetaObject::Connection tooltips;
    QObject::disconnect(tooltips);
    tooltips = platform::AppearanceValue::follow(
        &appearance, [] { QToolTip::setPalette(palette(platform::AppearanceValue::current())); });
}

} // namespace vontel::kit
