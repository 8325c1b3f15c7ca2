/*
 * Shows menu items with a second, smaller line by passing both lines through the single text field
 * of Qt's style option. initStyleOption joins the action's text and its subtitle property with a
 * separator, and the menu's own style splits them again, both when it measures an item and when it
 * draws it. Separators and other controls fall through to the MenuStyle underneath. The constants
 * below are shared by measuring and drawing, so a change to one of them moves both.
 */
#include "kit/settings/LiteralTitle.h"
#include "kit/settings/SettingsMenu.h"

#include "kit/colors/VaskColor.h"
#include "kit/settings/SettingsMenuButton.h"
#include "kit/settings/SettingsSymbol.h"
#include "kit/settings/SystemFont.h"
#include "kit/style/MenuStyle.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <cmath>

namespace vontel::kit {

namespace {

constexpr int kCheckColumn = 24;
constexpr int kTrailingPadding = 14;
constexpr int kTitleHeight = 22;
constexpr int kSubtitleHeight = 15;
constexpr qreal kTitleSize = 13;
constexpr qreal kSubtitleSize = 11;

// Draws the items of a SettingsMenu: check mark column, title, and the subtitle under it.
class SettingsMenuStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    // Ignores the size Qt worked out from the joined text and measures the wider of the two lines
    // instead. A title 80.4 wide over a subtitle 120.2 wide gives 24 + 121 + 14 = 159 by 22 + 15 =
    // 37; without a subtitle the height is 22.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type != CT_MenuItem || !item || item->menuItemType == QStyleOptionMenuItem::Separator)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto [title, subtitle] = split(item->text);
        qreal width = QFontMetricsF(systemFont(kTitleSize)).horizontalAdvance(title);
        if (!subtitle.isEmpty())
            width = std::max(width, QFontMetricsF(systemFont(kSubtitleSize)).horizontalAdvance(subtitle));
        return {kCheckColumn + int(std::ceil(width)) + kTrailingPadding,
                kTitleHeight + (subtitle.isEmpty() ? 0 : kSubtitleHeight)};
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || !item || item->menuItemType == QStyleOptionMenuItem::Separator) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF rect = QRectF(item->rect).adjusted(4, 1, -4, -1);
        // A disabled item under the pointer is still State_Selected, so both flags are needed to
        // keep it from being highlighted.
        const bool selected = item->state & State_Selected && item->state & State_Enabled;
        if (selected) {
            QPainterPath highlight;
            highlight.addRoundedRect(rect, 5, 5);
            painter->fillPath(highlight, item->palette.color(QPalette::Highlight));
        }
        const QColor text = selected ? item->palette.color(QPalette::HighlightedText) : VaskColor::sand12().resolved();
        const QColor secondary = selected ? item->palette.color(QPalette::HighlightedText) : VaskColor::sand11().resolved();
        // The mark is centred on the title line, 14 from the left and 11 from the top, so it stays
        // beside the title when a subtitle makes the item taller.
        if (item->checked)
            SettingsSymbol::paint(*painter, widget, QStringLiteral("checkmark"),
                                  QPointF(item->rect.left() + kCheckColumn / 2.0 + 2, item->rect.top() + kTitleHeight / 2.0),
                                  11, QFont::DemiBold, text);
        const auto [title, subtitle] = split(item->text);
        const qreal x = item->rect.left() + kCheckColumn;
        painter->setPen(text);
        painter->setFont(systemFont(kTitleSize));
        painter->drawText(QPointF(x, centredBaseline(systemFont(kTitleSize), item->rect.top(), kTitleHeight)), title);
        if (!subtitle.isEmpty()) {
            painter->setPen(secondary);
            painter->setFont(systemFont(kSubtitleSize));
            const QFontMetricsF metrics(systemFont(kSubtitleSize));
            // The subtitle's line starts 3 above the end of the title's 22, which draws the two
            // lines closer together: its baseline is 19 plus the font's ascent below the item's
            // top.
            painter->drawText(QPointF(x, item->rect.top() + kTitleHeight - 3 + metrics.ascent()), subtitle);
        }
        painter->restore();
    }

private:
    // Every row's text sits on the baseline the interface's Latin face would have centred in the
    // row: Chinese faces bring a taller line, which would push their text low in the row.
    static qreal centredBaseline(const QFont& font, qreal top, qreal height) {
        // With an ascent of 12 and a descent of 4 in a height of 22, 3 is left over above the text
        // and the baseline lands at top + 15.
        const QFontMetricsF metrics(font);
        return top + (height - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent();
    }

    // Undoes the join made in initStyleOption: "Small", the separator and "13 pt" come back as the
    // pair "Small" and "13 pt". Text without a separator is all title, and the empty subtitle
    // tells the callers to use one line.
    static std::pair<QString, QString> split(const QString& text) {
        const qsizetype at = text.indexOf(SettingsMenu::kSubtitleSeparator);
        // Qt appends a tab and the shortcut to the text; the menu has no shortcuts.
        const QString title = shownMenuItemText((at < 0 ? text : text.left(at)).section(QLatin1Char('\t'), 0, 0));
        return {title, at < 0 ? QString() : text.mid(at + 1).section(QLatin1Char('\t'), 0, 0)};
    }
};

} // namespace

SettingsMenu::SettingsMenu(QWidget* parent) : QMenu(parent) {
    // Over the menu style, so its edge and separators are every menu's.
    auto* style = new SettingsMenuStyle(new MenuStyle);
    // setStyle() does not take ownership, so the menu is made the style's parent to delete it; the
    // proxy style in turn owns the MenuStyle it wraps.
    style->setParent(this);
    setStyle(style);
}

// The base call must come first, as it fills in the text that is replaced here. Items without a
// subtitle keep the text Qt gave them.
void SettingsMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenu::initStyleOption(option, action);
    const QString subtitle = action->property(kSettingsMenuSubtitleProperty).toString();
    if (!subtitle.isEmpty())
        option->text = action->text() + kSubtitleSeparator + subtitle;
}

} // namespace vontel::kit
