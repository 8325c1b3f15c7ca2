/*
 * Draws a capsule button and runs its pop-up menu. update() brings in the list, selection and
 * enabled state; pointer, keys and accessibility actions all lead to showMenu(), whose menu
 * reports the chosen action to providerSelected(), which changes the selection and emits
 * selected(). The label text drives the width, the painting and the accessible description, so a
 * change of selection or language asks for a new layout as well as a repaint.
 */
#include "widgets/picker/GlassProviderPicker.h"

#include "core/Localization.h"
#include "icons/VaskIconRender.h"
#include "kit/accessibility/MenuOwnerAccessible.h"
#include "kit/style/FocusRingOverlay.h"
#include "markdown/style/Typography.h"
#include "widgets/theme/Color.h"
#include "widgets/theme/Material.h"
#include "widgets/theme/Theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vontel::widgets {

namespace {

constexpr qreal kBorderWidth = 0.5;
constexpr qreal kChevronStrokeWidth = 1.3;
// A text label keeps a little room on each side of its text, so the last glyph is never clipped.
constexpr qreal kLabelTextInset = 2;

QFont labelFont() { return markdown::Typography::systemFont(GlassProviderPicker::kFontSize, QFont::Medium); }

// A pop-up button named as the provider choice ("AI Service" in the interface language) whose value
// is the provider shown, also its description, which is what a screen reader reads beside the name;
// pressing opens the menu, listed as its child while open.
class PickerAccessible final : public kit::MenuOwnerAccessible {
public:
    explicit PickerAccessible(GlassProviderPicker* picker)
        : kit::MenuOwnerAccessible(picker, QAccessible::ButtonMenu) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value || t == QAccessible::Description)
            return picker()->labelText();
        return kit::MenuOwnerAccessible::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = kit::MenuOwnerAccessible::state();
        s.hasPopup = true;
        s.disabled = !picker()->isPickerEnabled();
        return s;
    }
    QStringList actionNames() const override { return {showMenuAction()}; }
    void doAction(const QString& name) override {
        // A press is accepted as well as the listed show-menu action, and both open the menu.
        if (name == showMenuAction() || name == pressAction())
            picker()->showMenu();
    }

private:
    GlassProviderPicker* picker() const { return static_cast<GlassProviderPicker*>(widget()); }
};

// Returning null for other objects leaves them to the other installed factories.
QAccessibleInterface* pickerAccessibleFactory(const QString&, QObject* object) {
    if (auto* picker = qobject_cast<GlassProviderPicker*>(object))
        return new PickerAccessible(picker);
    return nullptr;
}

} // namespace

GlassProviderPicker::GlassProviderPicker(QWidget* parent) : QWidget(parent) {
    // The static initialiser runs once, so the factory is installed with the first picker and not
    // again for later ones.
    static const bool factoryInstalled = (QAccessible::installFactory(pickerAccessibleFactory), true);
    Q_UNUSED(factoryInstalled);
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::TabFocus);
    kit::FocusRingOverlay::setOutline(this, {.radius = kit::FocusRingOverlay::kCapsule});
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(L(QStringLiteral("popup.aiService")));
    // The custom provider's name is localised.
    connect(&L10n::shared(), &L10n::changed, this, [this] {
        setAccessibleName(L(QStringLiteral("popup.aiService")));
        updateGeometry();
        update();
    });
}

void GlassProviderPicker::update(const QList<Kind>& providers, Kind selection, bool isEnabled) {
    m_providers = providers;
    m_selection = selection;
    m_isEnabled = isEnabled;
    // Disabled, Tab passes it by.
    setEnabled(isEnabled);
    setCursor(isEnabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Cleared here because leaveEvent() does nothing while disabled, so the tint would otherwise
    // stay.
    if (!isEnabled)
        setHovered(false);
    // The provider chosen is the description (the picker has no value): said when it changes.
    if (labelText() != m_describedLabel) {
        // Remembering the label keeps repeated updates with the same provider from being announced
        // again.
        m_describedLabel = labelText();
        QAccessibleEvent described(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&described);
    }
    updateGeometry();
    update();
}

QString GlassProviderPicker::labelText() const { return providers::displayName(m_selection); }

qreal GlassProviderPicker::labelWidth() const {
    // Rounded up so that the cast to int in sizeHint() loses nothing: text 70.2 wide gives 74.2,
    // then 75.
    return std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(labelText()) + 2 * kLabelTextInset);
}

QSize GlassProviderPicker::sizeHint() const {
    // A label width of 75 gives 106; one of 44 gives 75, which the minimum raises to 88.
    return {std::max(kMinimumWidth, int(labelWidth()) + kChrome), kHeight};
}

void GlassProviderPicker::setHovered(bool hovered) {
    if (m_isHovered == hovered)
        return;
    m_isHovered = hovered;
    update();
}

void GlassProviderPicker::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (m_isEnabled)
        setHovered(true);
}

void GlassProviderPicker::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (m_isEnabled)
        setHovered(false);
}

void GlassProviderPicker::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_isEnabled) {
        showMenu();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void GlassProviderPicker::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        if (m_isEnabled) {
            showMenu();
            // Opened from the keys, the menu starts on the provider in use, for them to move from.
            if (m_menu) {
                // The menu's popup() does not block, so showMenu() has already returned with the
                // menu open and m_menu set.
                for (QAction* item : m_menu->actions()) {
                    if (item->isChecked()) {
                        m_menu->setActiveAction(item);
                        break;
                    }
                }
            }
        }
        // Accepted even when no menu opened, so these keys do not go on to the parent widget.
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void GlassProviderPicker::showMenu() {
    if (!m_isEnabled || m_providers.isEmpty())
        return;
    setHovered(false);
    // A menu still open is closed first, so that two are never up together; closing also deletes
    // it, and the QPointer then clears itself.
    if (m_menu)
        m_menu->close();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* current = nullptr;
    for (Kind kind : m_providers) {
        QAction* item = menu->addAction(providers::displayName(kind));
        // The raw value travels with the action, and providerSelected() turns it back into a kind,
        // so the choice does not depend on the displayed name.
        item->setData(providers::rawValue(kind));
        item->setCheckable(true);
        item->setChecked(kind == m_selection);
        if (kind == m_selection && current == nullptr)
            current = item;
    }
    connect(menu, &QMenu::triggered, this, &GlassProviderPicker::providerSelected);
    m_menu = menu;
    // The popup places the current item at this point. If the selection is not in the list,
    // current is null and the menu's own corner goes there.
    menu->popup(mapToGlobal(QPoint(0, height() + kMenuOffset)), current);
}

void GlassProviderPicker::providerSelected(QAction* item) {
    // An action without string data, or with a string that names no known kind, leaves the
    // selection as it was and emits nothing.
    if (item == nullptr || item->data().typeId() != QMetaType::QString)
        return;
    const std::optional<Kind> kind = providers::llmProviderKindFromRawValue(item->data().toString());
    if (!kind)
        return;
    // Set before the signal, so receivers already read the new selection; the next update()
    // overwrites it. The described label is left alone here, so that update() still announces the
    // change.
    m_selection = *kind;
    updateGeometry();
    update();
    emit selected(*kind);
}

void GlassProviderPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_isEnabled)
        painter.setOpacity(kDisabledOpacity);
    const QRectF bounds(rect());
    // The pen is centred on the outline, so moving it in by half the border, 0.25, keeps the whole
    // stroke inside the widget.
    const QRectF capsule = bounds.adjusted(kBorderWidth / 2, kBorderWidth / 2, -kBorderWidth / 2, -kBorderWidth / 2);
    painter.setPen(QPen(Material::glassBorder().resolved(), kBorderWidth));
    painter.setBrush(Material::glass().resolved());
    painter.drawRoundedRect(capsule, kCornerRadius, kCornerRadius);
    if (m_isHovered) {
        QColor tint = Theme::Neutral::textHigh().resolved();
        // Scales the colour's own alpha instead of replacing it: 0.8 would become 0.04.
        tint.setAlphaF(float(tint.alphaF() * kHoverTintAlpha));
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(bounds, kCornerRadius, kCornerRadius);
    }

    // Laid out from the right edge: at 88 wide the chevron starts at 72 and the label runs from 10
    // to 66.
    const qreal chevronLeft = bounds.width() - kChevronTrailing - kChevronSize;
    const QRectF label(kLabelLeading, 0, std::max<qreal>(0, chevronLeft - kChevronGap - kLabelLeading), bounds.height());
    painter.setFont(labelFont());
    painter.setPen(Theme::Neutral::textLow().resolved());
    // The clip is confined to the text by save() and restore(); left in place, it would cut off
    // the chevron, which lies outside the label.
    painter.save();
    painter.setClipRect(label);
    painter.drawText(label.adjusted(kLabelTextInset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     labelText());
    painter.restore();

    // The symbol is shrunk to fit its 7-point box, keeping its proportions.
    const QPainterPath chevron = icons::path(icons::VaskIcon::chevronDown, icons::VaskIconWeight::outline).toPainterPath();
    // Half the stroke is taken off each side, leaving 5.7 of the 7 points for the path, so the
    // stroked line still fits the box.
    const QRectF box = QRectF(chevronLeft, bounds.center().y() - kChevronSize / 2, kChevronSize, kChevronSize)
                           .adjusted(kChevronStrokeWidth / 2, kChevronStrokeWidth / 2, -kChevronStrokeWidth / 2,
                                     -kChevronStrokeWidth / 2);
    const QRectF drawn = chevron.boundingRect();
    // The smaller ratio wins: a path 10 by 5 is scaled by 0.57 to 5.7 by 2.85.
    const qreal scale = std::min(box.width() / drawn.width(), box.height() / drawn.height());
    QTransform fit;
    // These apply to the path in reverse order: its centre moves to the origin, it is scaled
    // there, then it moves to the centre of the box.
    fit.translate(box.center().x(), box.center().y());
    fit.scale(scale, scale);
    fit.translate(-drawn.center().x(), -drawn.center().y());
    painter.setPen(QPen(Color::sandA9().resolved(), kChevronStrokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The path is mapped, not the painter, so the pen keeps its 1.3 width whatever the scale.
    painter.drawPath(fit.map(chevron));
}

} // namespace vontel::widgets
