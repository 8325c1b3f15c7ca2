/*
 * Shows the current option on a plate and lets the user change it through a menu built anew for
 * each opening. A click, a key or a screen reader's action ends in popUp(), which lists a copy of
 * the options; picking an item calls setSelection(), which updates the label, tells assistive
 * technology, asks for a new size and emits selectionChanged. Hovering only drives the eased fill
 * that paintEvent mixes. The button's text is the selection's label, and sizing, painting and the
 * accessible description all read it from there.
 */
#include "kit/settings/LiteralTitle.h"
#include "kit/settings/SettingsMenuButton.h"

#include "kit/accessibility/MenuOwnerAccessible.h"
#include "kit/colors/VaskColor.h"
#include "kit/settings/EasedValue.h"
#include "kit/settings/SettingsMenu.h"
#include "kit/settings/SettingsPlate.h"
#include "kit/settings/SettingsRow.h"
#include "kit/settings/SettingsSymbol.h"
#include "kit/settings/SystemFont.h"
#include "kit/style/FocusRing.h"

#include <QAction>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace vontel::kit {

namespace {

constexpr qreal kInset = 10;
constexpr qreal kSpacing = 8;
constexpr qreal kLabelSize = 13;
constexpr qreal kChevronSize = 9;
constexpr int kMenuGap = 2;
constexpr int kHoverMs = 100;
const QString kChevron = QStringLiteral("chevron.up.chevron.down");

// A pop-up button named by what it sets (the title of its row) and described by the option it
// shows, as a screen reader reads a name and then the rest; its open menu is its child.
class MenuButtonAccessible final : public MenuOwnerAccessible {
public:
    explicit MenuButtonAccessible(SettingsMenuButton* button) : MenuOwnerAccessible(button, QAccessible::ButtonMenu) {}

    QString text(QAccessible::Text t) const override {
        auto* button = static_cast<SettingsMenuButton*>(widget());
        switch (t) {
        case QAccessible::Name: {
            // Climbs to the nearest enclosing row that has a title; rows with an empty one are
            // passed over. A button outside such a row is named by its selection instead.
            for (QObject* up = button->parent(); up != nullptr; up = up->parent()) {
                if (auto* row = qobject_cast<SettingsRow*>(up); row != nullptr && !row->title().isEmpty())
                    return row->title();
            }
            return button->text();
        }
        case QAccessible::Description:
        case QAccessible::Value:
            return button->text();
        default:
            return MenuOwnerAccessible::text(t);
        }
    }
    QAccessible::State state() const override {
        QAccessible::State s = MenuOwnerAccessible::state();
        s.hasPopup = true;
        return s;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    // Opens the menu directly rather than through click(), so clicked() is not emitted on this
    // path.
    void doAction(const QString& name) override {
        if (name == showMenuAction() || name == pressAction())
            static_cast<SettingsMenuButton*>(widget())->popUp();
    }
};

// The cast does the matching, so the class name is not needed and subclasses are covered too. Null
// leaves the object to Qt's other factories.
QAccessibleInterface* menuButtonAccessible(const QString&, QObject* object) {
    if (auto* button = qobject_cast<SettingsMenuButton*>(object))
        return new MenuButtonAccessible(button);
    return nullptr;
}

} // namespace

SettingsMenuButton::SettingsMenuButton(QVariant selection, QList<QVariant> options, Subtitle subtitle, Label label,
                                       QWidget* parent)
    : QAbstractButton(parent), m_selection(std::move(selection)), m_options(std::move(options)),
      m_subtitle(std::move(subtitle)), m_label(std::move(label)), m_hover(new EasedValue(kHoverMs, this)) {
    static const bool accessibleInstalled = (QAccessible::installFactory(menuButtonAccessible), true);
    Q_UNUSED(accessibleInstalled);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::follow(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Reads the member because the selection parameter has been moved from. labelOf() also needs
    // m_label, which is set by now.
    setLiteralTitle(this, labelOf(m_selection));
    connect(m_hover, &EasedValue::changed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this, &SettingsMenuButton::popUp);
}

// Setting an equal value does nothing, so picking the item already checked emits no signal. The
// value is not looked up in the options: one that is absent still shows its label, but no menu
// item is checked for it. The text changes before the accessibility event, since the description
// is read from it, and the signal goes last so that listeners see the finished state.
void SettingsMenuButton::setSelection(const QVariant& selection) {
    if (selection == m_selection)
        return;
    m_selection = selection;
    setLiteralTitle(this, labelOf(selection));
    QAccessibleEvent described(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
    updateGeometry();
    update();
    emit selectionChanged(selection);
}

// Leaves the selection, the label and a menu already open as they are; the new list is used from
// the next popUp().
void SettingsMenuButton::setOptions(const QList<QVariant>& options) { m_options = options; }

QSize SettingsMenuButton::sizeHint() const {
    const qreal label = std::ceil(QFontMetricsF(systemFont(kLabelSize)).horizontalAdvance(text()));
    const qreal chevron = SettingsSymbol::symbolSize(this, kChevron, kChevronSize).width();
    // A label 50 wide and a chevron 9 wide give 10 * 2 + 50 + 8 + 9 = 87, the same sum paintEvent
    // takes apart to place the label.
    return {int(std::ceil(kInset * 2 + label + kSpacing + chevron)), SettingsPlate::kHeight};
}

void SettingsMenuButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    m_hover->setTarget(true);
    QAbstractButton::enterEvent(event);
}

void SettingsMenuButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    m_hover->setTarget(false);
    QAbstractButton::leaveEvent(event);
}

void SettingsMenuButton::keyReleaseEvent(QKeyEvent* event) {
    // Space clicks on release; the menu it opens starts on the selection for the keys to move from.
    m_openingFromKeyboard = true;
    // The base class emits clicked() inside this call, and popUp() returns without waiting for the
    // menu to close, so the flag covers just this one opening.
    QAbstractButton::keyReleaseEvent(event);
    m_openingFromKeyboard = false;
}

void SettingsMenuButton::popUp() {
    // Replaces a menu that is still open. WA_DeleteOnClose makes closing delete the menu, and
    // m_menu, a QPointer, then becomes null instead of dangling.
    if (m_menu)
        m_menu->close();
    auto* menu = new SettingsMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setMinimumWidth(width());
    // The pick applies to the options of this moment, whatever happens to the list later.
    const QList<QVariant> options = m_options;
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QVariant& option = options.at(i);
        QAction* item = menu->addAction(menuItemText(labelOf(option)));
        item->setCheckable(true);
        // Equal duplicates in the list are all checked, while the keyboard start below goes to the
        // first of them.
        item->setChecked(option == m_selection);
        item->setData(int(i));
        if (m_subtitle) {
            if (const auto subtitle = m_subtitle(option); subtitle && !subtitle->isEmpty())
                item->setProperty(kSettingsMenuSubtitleProperty, *subtitle);
        }
        // Each item captures the list along with its index, so the index stays valid after
        // setOptions(). QList shares its data, so these copies are cheap.
        connect(item, &QAction::triggered, this, [this, options, i] { setSelection(options.at(i)); });
    }
    m_menu = menu;
    menu->popup(mapToGlobal(QPoint(0, height() + kMenuGap)));
    if (m_openingFromKeyboard) {
        const QList<QAction*> items = menu->actions();
        // One action was added per option, in order, so an option's index is also its action's. A
        // selection that is not in the list gives -1, and no item is made active.
        const qsizetype selected = options.indexOf(m_selection);
        if (selected >= 0 && selected < items.size())
            menu->setActiveAction(items.at(selected));
    }
}

void SettingsMenuButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centres the plate vertically in case the widget is given more height than the plate's.
    const QRectF plate(0, (height() - SettingsPlate::kHeight) / 2.0, width(), SettingsPlate::kHeight);
    SettingsPlate::paint(p, plate, mix(SettingsPlate::fill(false, false), SettingsPlate::fill(true, false), m_hover->value()),
                         false);
    if (FocusRing::isShown(this))
        FocusRing::paint(p, plate, SettingsPlate::kCornerRadius);
    const QSizeF chevron = SettingsSymbol::symbolSize(this, kChevron, kChevronSize);
    const QRectF label(kInset, plate.top(), width() - kInset * 2 - kSpacing - chevron.width(), plate.height());
    p.setPen(VaskColor::sand12().resolved());
    p.setFont(systemFont(kLabelSize));
    // The extra 1 keeps a label that just fits from being elided over a fraction of a point;
    // longer ones end in an ellipsis before the chevron.
    p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(p.font()).elidedText(text(), Qt::ElideRight, label.width() + 1));
    SettingsSymbol::paint(p, this, kChevron, QPointF(width() - kInset - chevron.width() / 2, plate.center().y()),
                          kChevronSize, QFont::DemiBold, VaskColor::sand11().resolved());
}

} // namespace vontel::kit
