/*
 * Shows a list of panes as a sidebar of rows beside a single live page. A click, a key or an
 * accessibility press on a row ends in setSelection, which stores the id and calls refreshDetail;
 * that marks the rows and, if another pane is now current, deletes the old page and makes the new
 * one. setPanes rebuilds both columns and returns the keyboard focus to its former position.
 * Spacing takes a separate path: applyChrome reads the chrome from SettingsContext at construction
 * and again when the context or the parent changes.
 */
#include "kit/settings/LiteralTitle.h"
#include "kit/settings/SettingsShell.h"

#include "kit/colors/VaskColor.h"
#include "kit/settings/SettingsContext.h"
#include "kit/settings/SettingsPlate.h"
#include "kit/settings/SettingsSymbol.h"
#include "kit/settings/SystemFont.h"
#include "kit/style/FocusRing.h"

#include <QAccessible>
#include <QApplication>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace vontel::kit {

namespace {

constexpr int kRowSpacing = 2;
constexpr int kSidebarInset = 8;
constexpr int kSidebarBottom = 12;
// A page's top inset under the window manager's title bar: its first card starts about 12 pt down.
constexpr int kWindowManagerTitleBarPageInset = 16;
constexpr int kRowInset = 12;
constexpr int kRowMinimumHeight = 32;
constexpr int kIconFrame = 12;
constexpr int kIconSpacing = 10;
constexpr qreal kTextSize = 13;
constexpr qreal kRowCornerRadius = 8;
constexpr qreal kDetailInsetReduction = 8;

// The order of the ids counts, so setPanes sees a mere reordering as a change too.
QList<QString> idsOf(const QList<SettingsPane>& panes) {
    QList<QString> ids;
    for (const auto& pane : panes)
        ids << pane.id;
    return ids;
}

class Divider : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Widget geometry is in whole units, so the shell makes the divider 1 wide and only its
        // left half is filled.
        p.fillRect(QRectF(0, 0, 0.5, height()), VaskColor::hairline().resolved());
    }
};

constexpr const char* kSidebarProperty = "vontelSettingsSidebar";

// A row switches the page beside it: a page tab, selected while its pane is shown, and pressed to
// show it. Not a check box, though it keeps its state as one.
class SidebarRowAccessible : public QAccessibleWidget {
public:
    explicit SidebarRowAccessible(SettingsSidebarRow* row) : QAccessibleWidget(row, QAccessible::PageTab) {}

    // QAccessibleWidget does not know a button's text, so the name is taken from the row here.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return row()->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = row()->isSelected();
        s.checkable = false;
        s.checked = false;
        return s;
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    // A press goes through click(), so it emits clicked and reaches the shell's setSelection just
    // as the mouse does.
    void doAction(const QString& name) override {
        if (name == pressAction())
            row()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    SettingsSidebarRow* row() const { return static_cast<SettingsSidebarRow*>(widget()); }
};

QAccessibleInterface* sidebarAccessible(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    // Qt asks with the object's class names, starting from the most derived, so a row is caught
    // here before its button base. The string must match the class name with its namespace; after
    // a rename without it, rows would lose their page tab role.
    if (className == QLatin1String("vontel::kit::SettingsSidebarRow"))
        return new SidebarRowAccessible(static_cast<SettingsSidebarRow*>(object));
    // The sidebar is a plain QWidget, so its class name cannot tell it apart and the property
    // does.
    if (object->property(kSidebarProperty).toBool())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::PageTabList);
    return nullptr;
}

// Both the rows and the shell call this, since a row can be made without a shell; the static keeps
// it to one installation.
void installSidebarAccessible() {
    static const bool installed = [] {
        QAccessible::installFactory(sidebarAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

SettingsSidebarRow::SettingsSidebarRow(const SettingsPane& pane, QWidget* parent)
    : QAbstractButton(parent), m_id(pane.id), m_icon(pane.icon) {
    installSidebarAccessible();
    setLiteralTitle(this, pane.title);
    // The checked state stores the selection. A click does not toggle it, because nextCheckState
    // is empty; the shell sets it through setSelected once the pane is current.
    setCheckable(true);
    setAttribute(Qt::WA_Hover);
    // Tab reaches a row, but a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    FocusRing::follow(this);
    setMinimumHeight(kRowMinimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SettingsSidebarRow::sizeHint() const {
    // Measured in the medium weight that a selected title is drawn in, so the hint does not change
    // with the selection. A title 57.3 wide gives 24 + 12 + 10 + 57.3 = 103.3, rounded up to 104.
    const qreal title = QFontMetricsF(systemFont(kTextSize, QFont::Medium)).horizontalAdvance(text());
    return {int(std::ceil(kRowInset * 2 + kIconFrame + kIconSpacing + title)), kRowMinimumHeight};
}

void SettingsSidebarRow::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SettingsSidebarRow::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SettingsSidebarRow::setSelected(bool selected) {
    // refreshDetail calls this on every row, so unchanged rows return here and announce nothing.
    if (selected == isChecked())
        return;
    setChecked(selected);
    QAccessible::State changed;
    // The flag names which state changed and not its new value, so it is true for deselecting as
    // well.
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void SettingsSidebarRow::keyPressEvent(QKeyEvent* event) {
    // Enter and the arrows on the keypad carry the keypad modifier, so it alone does not count as
    // a combination. With other modifiers the key goes to the button's own handling.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QAbstractButton::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: click(); return;
    // A row does not know its neighbours, so it passes the offset on and the shell's step finds
    // the target.
    case Qt::Key_Up: emit stepped(-1); return;
    case Qt::Key_Down: emit stepped(1); return;
    default: QAbstractButton::keyPressEvent(event); return;
    }
}

void SettingsSidebarRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // Selection wins over hover, so a selected row looks the same under the pointer.
    if (isSelected())
        p.fillPath(SettingsPlate::shape(bounds, kRowCornerRadius), VaskColor::selection().resolved());
    else if (m_hovered)
        p.fillPath(SettingsPlate::shape(bounds, kRowCornerRadius), VaskColor::hover().resolved());
    if (FocusRing::isShown(this))
        FocusRing::paint(p, bounds, kRowCornerRadius);
    const QColor foreground = (isSelected() ? VaskColor::sand12() : VaskColor::sand11()).resolved();
    const QPointF iconCenter(kRowInset + kIconFrame / 2.0, bounds.center().y());
    if (m_icon.isSymbol()) {
        SettingsSymbol::paint(p, nullptr, m_icon.symbolName(), iconCenter, kTextSize, QFont::Medium, foreground);
    } else if (const QImage image = m_icon.imageValue(); !image.isNull()) {
        // The image is drawn at its own size around the icon centre and is not fitted to the icon
        // frame.
        const QSizeF size = image.deviceIndependentSize();
        p.drawImage(QRectF(iconCenter - QPointF(size.width() / 2, size.height() / 2), size), image);
    }
    p.setPen(foreground);
    p.setFont(systemFont(kTextSize, isSelected() ? QFont::Medium : QFont::Normal));
    // The title starts at 12 + 12 + 10 = 34 and ends 12 before the right edge. In the 196 wide
    // sidebar with its insets of 8 a row is 180 wide, which leaves 134 for the title.
    const QRectF title(kRowInset + kIconFrame + kIconSpacing, 0, width() - kRowInset * 2 - kIconFrame - kIconSpacing,
                       height());
    // The text is cut with the metrics of the font just set, since the weight changes how much of
    // it fits.
    p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(p.font()).elidedText(text(), Qt::ElideRight, title.width()));
}

SettingsShell::SettingsShell(QList<SettingsPane> panes, QWidget* parent)
    : QWidget(parent), m_panes(std::move(panes)), m_sidebar(new QWidget(this)), m_detail(new QWidget(this)) {
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    installSidebarAccessible();
    m_sidebar->setProperty(kSidebarProperty, true);
    m_sidebar->setFixedWidth(kSidebarWidth);
    m_sidebarLayout = new QVBoxLayout(m_sidebar);
    m_sidebarLayout->setSpacing(kRowSpacing);
    columns->addWidget(m_sidebar);
    auto* divider = new Divider(this);
    divider->setFixedWidth(1);
    columns->addWidget(divider);
    auto* detailLayout = new QVBoxLayout(m_detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    columns->addWidget(m_detail, 1);
    rebuildSidebar();
    applyChrome();
    // The page comes last, when the rows are there to be marked and the top inset is already set
    // on the page's parent.
    refreshDetail(true);
}

void SettingsShell::setPanes(QList<SettingsPane> panes) {
    // The ids are compared, and the focus place is taken, while the old panes, rows and page still
    // exist.
    const bool idsChanged = idsOf(panes) != idsOf(m_panes);
    // The panes are made anew (after a change of language, chosen perhaps from the keyboard in this
    // very page): the keyboard goes back where it was, not out of the window.
    const FocusPlace place = focusPlace();
    m_panes = std::move(panes);
    rebuildSidebar();
    refreshDetail(true);
    // This does not build the page twice. If the selection named no pane, refreshDetail already
    // fell back to the first one, so selecting it now finds the same content id. Before the first
    // show this step is left to showEvent.
    if (idsChanged && m_appeared)
        selectFirstIfNeeded();
    restoreFocus(place);
}

QList<QWidget*> SettingsShell::stopsOf(QWidget* area) const {
    QList<QWidget*> stops;
    if (!area)
        return stops;
    for (QWidget* widget : area->findChildren<QWidget*>()) {
        // A widget with a focus proxy is left out: focus given to it lands on the proxy, which is
        // counted itself if it is a tab stop in the area.
        if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy())
            stops.append(widget);
    }
    return stops;
}

SettingsShell::FocusPlace SettingsShell::focusPlace() const {
    QWidget* focus = QApplication::focusWidget();
    // Focus outside the shell gives the default index of -1, and restoreFocus then leaves it
    // alone.
    if (!focus || !isAncestorOf(focus))
        return {};
    if (m_sidebar->isAncestorOf(focus))
        return {true, stopsOf(m_sidebar).indexOf(focus)};
    return {false, stopsOf(m_content).indexOf(focus)};
}

void SettingsShell::restoreFocus(const FocusPlace& place) {
    if (place.index < 0)
        return;
    const QList<QWidget*> stops = stopsOf(place.inSidebar ? m_sidebar : m_content.data());
    // value() gives null past the end, so if the focus was on the sixth stop and the new page has
    // three, no focus is set.
    if (QWidget* target = stops.value(place.index))
        target->setFocus(Qt::OtherFocusReason);
}

void SettingsShell::setSelection(const std::optional<QString>& selection) {
    const bool changed = selection != m_selection;
    m_selection = selection;
    refreshDetail(false);
    // The signal comes after the refresh, so listeners find the rows and the page already on the
    // new pane.
    if (changed)
        emit selectionChanged(selection);
}

std::optional<SettingsPane> SettingsShell::currentPane() const {
    if (m_panes.isEmpty())
        return std::nullopt;
    for (const auto& pane : m_panes) {
        if (m_selection && pane.id == *m_selection)
            return pane;
    }
    return m_panes.first();
}

// currentPane only falls back to the first pane for display; this stores the fallback as the
// selection and so announces it. A selection that names a pane is kept, and without panes it is
// cleared.
void SettingsShell::selectFirstIfNeeded() {
    for (const auto& pane : std::as_const(m_panes)) {
        if (m_selection && pane.id == *m_selection)
            return;
    }
    setSelection(m_panes.isEmpty() ? std::nullopt : std::optional(m_panes.first().id));
}

int SettingsShell::sidebarTopPadding() const { return m_sidebarLayout->contentsMargins().top(); }

qreal SettingsShell::detailTopInset() const { return SettingsContext::topInset(m_detail); }

void SettingsShell::rebuildSidebar() {
    qDeleteAll(m_rows);
    m_rows.clear();
    // The deleted rows have left the layout by themselves, but the stretch at its end stays. If it
    // were not removed, each rebuild would leave one more above the new rows.
    while (m_sidebarLayout->count() > 0)
        delete m_sidebarLayout->takeAt(0);
    for (const auto& pane : std::as_const(m_panes)) {
        auto* row = new SettingsSidebarRow(pane, m_sidebar);
        connect(row, &QAbstractButton::clicked, this, [this, id = pane.id] { setSelection(id); });
        connect(row, &SettingsSidebarRow::stepped, this, [this, row](int offset) { step(row, offset); });
        m_sidebarLayout->addWidget(row);
        m_rows << row;
    }
    m_sidebarLayout->addStretch(1);
}

// Arrows go through the rows as through a list: the next row's pane is shown and the focus follows.
void SettingsShell::step(SettingsSidebarRow* from, int offset) {
    const qsizetype to = m_rows.indexOf(from) + offset;
    // The steps do not wrap: from the last of four rows, 3 + 1 = 4 is past the end and nothing
    // happens.
    if (to < 0 || to >= m_rows.size())
        return;
    SettingsSidebarRow* row = m_rows.at(to);
    setSelection(row->paneId());
    row->setFocus(Qt::TabFocusReason);
}

void SettingsShell::refreshDetail(bool force) {
    const auto pane = currentPane();
    // The rows are marked before the early return below, because setPanes makes new ones even when
    // the pane stays the same.
    for (SettingsSidebarRow* row : std::as_const(m_rows))
        row->setSelected(pane && row->paneId() == pane->id);
    const std::optional<QString> id = pane ? std::optional(pane->id) : std::nullopt;
    // Force is for panes replaced under the same ids, where the id matches but the page has to
    // come from the new pane.
    if (!force && id == m_contentId)
        return;
    // Only the current pane's page exists.
    delete m_content;
    m_contentId = id;
    // m_content is a QPointer, so the deletion has cleared it, and a pane without a content
    // function leaves currentContent null.
    if (pane && pane->content) {
        m_content = pane->content();
        m_content->setParent(m_detail);
        m_detail->layout()->addWidget(m_content);
        // Changing its parent hides a widget, so the page has to be shown again.
        m_content->show();
    }
}

void SettingsShell::applyChrome() {
    const SettingsChrome chrome = SettingsContext::chrome(this);
    // Under a title bar drawn by the window manager the sidebar starts as far from the top as it
    // ends from the bottom, and a page's first group as far below the top as the sidebar's first row.
    const qreal top = chrome.buttonsInContent ? chrome.closeButtonCenter.y() * 2 : qreal(kSidebarBottom);
    // With window buttons in the content, the top padding is twice the close button's centre,
    // which puts the button midway in it: a centre at 20 gives the sidebar 40 and the page 40 - 8
    // = 32. Otherwise they get 12 and 16.
    m_sidebarLayout->setContentsMargins(kSidebarInset, int(std::lround(top)), kSidebarInset, kSidebarBottom);
    SettingsContext::setTopInset(m_detail, chrome.buttonsInContent ? top - kDetailInsetReduction
                                                                   : qreal(kWindowManagerTitleBarPageInset));
}

void SettingsShell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show does this; m_appeared then lets setPanes repair the selection from there
    // on.
    if (!m_appeared) {
        m_appeared = true;
        selectFirstIfNeeded();
    }
}

bool SettingsShell::event(QEvent* event) {
    // A new parent can hand down a different chrome, so moving the shell reads it again just as a
    // change of context does.
    if (event->type() == SettingsContext::changeEvent() || event->type() == QEvent::ParentChange)
        applyChrome();
    return QWidget::event(event);
}

} // namespace vontel::kit
