/*
 * Stacks title, card and footnote, and keeps the card's layout in step with its entries.
 * addEntry() moves a widget into the card and starts watching it; relayout() then rebuilds the
 * card's layout and the list of hairlines from m_entries. When an entry is shown or hidden later,
 * eventFilter() queues a relayout() instead of running it at once.
 */
#include "kit/settings/SettingsGroup.h"

#include "kit/colors/VaskColor.h"
#include "kit/settings/KitLabel.h"
#include "kit/settings/SettingsHairline.h"
#include "kit/settings/SettingsRow.h"
#include "kit/settings/SettingsSymbol.h"
#include "kit/settings/SystemFont.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vontel::kit {

namespace {

constexpr int kPageInset = 24;
constexpr int kCardInsetH = 12;
constexpr int kCardInsetV = 2;
constexpr int kTitleLeading = 36;
constexpr int kTitleBottom = 6;
constexpr int kFootnoteLeading = 62;
constexpr int kFootnoteTop = 8;
constexpr int kInfoStripHeight = 16;
constexpr int kInfoStripTop = 8;
constexpr qreal kTextSize = 13;

class GroupCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), SettingsGroup::kCornerRadius, SettingsGroup::kCornerRadius);
        p.fillPath(card, VaskColor::sandA2().resolved());
    }
};

// A widget without the property gives an invalid value, which reads as false, so it counts as an
// ordinary entry.
bool isSubordinate(const QWidget* entry) { return entry->property(SettingsRow::kSubordinateProperty).toBool(); }

} // namespace

SettingsGroup::SettingsGroup(std::optional<QString> title, std::optional<QString> info,
                             std::optional<QString> footnote, QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    if (title) {
        auto* label = new KitLabel(*title, systemFont(kTextSize, QFont::Medium), VaskColor::sand11(), this);
        label->setContentsMargins(kTitleLeading, 0, kPageInset, kTitleBottom);
        outer->addWidget(label);
    }

    auto* cardRow = new QHBoxLayout;
    cardRow->setContentsMargins(kPageInset, 0, kPageInset, 0);
    m_card = new GroupCard(this);
    m_cardLayout = new QVBoxLayout(m_card);
    m_cardLayout->setContentsMargins(kCardInsetH, kCardInsetV, kCardInsetH, kCardInsetV);
    m_cardLayout->setSpacing(0);
    cardRow->addWidget(m_card);
    outer->addLayout(cardRow);

    if (info) {
        m_infoStrip = new QWidget(m_card);
        auto* strip = new QHBoxLayout(m_infoStrip);
        strip->setContentsMargins(0, kInfoStripTop, 0, 0);
        strip->addStretch(1);
        m_infoSymbol = makeInfoSymbol(*info, m_infoStrip);
        strip->addWidget(m_infoSymbol, 0, Qt::AlignVCenter);
        // The fixed height includes the top margin: 8 + 16 = 24.
        m_infoStrip->setFixedHeight(kInfoStripTop + kInfoStripHeight);
    }

    if (footnote) {
        auto* label = new KitLabel(*footnote, systemFont(kTextSize), VaskColor::sand11(), this);
        label->setWordWrap(true);
        label->setContentsMargins(kFootnoteLeading, kFootnoteTop, kPageInset, 0);
        outer->addWidget(label);
    }
    relayout();
}

void SettingsGroup::addEntry(QWidget* entry) {
    // The card becomes the Qt parent and so deletes the entry along with itself.
    entry->setParent(m_card);
    entry->installEventFilter(this);
    m_entries << entry;
    relayout();
}

int SettingsGroup::hairlineCount() const { return int(m_hairlineAfter.size()); }

QList<QWidget*> SettingsGroup::entriesFollowedByHairlines() const { return m_hairlineAfter; }

void SettingsGroup::relayout() {
    // Cleared before the rebuild, so that an entry that changes from here on can queue another
    // run.
    m_relayoutPending = false;
    // takeAt() gives up only the layout item; deleting that leaves the widget alive in the card,
    // ready to be added again below.
    while (m_cardLayout->count() > 0)
        delete m_cardLayout->takeAt(0);
    m_hairlineAfter.clear();

    if (m_infoStrip)
        m_cardLayout->addWidget(m_infoStrip);
    QList<QWidget*> shown;
    for (QWidget* entry : std::as_const(m_entries)) {
        // isHidden() looks at the entry's own state. isVisible() would be false for every entry
        // until the window is shown, and the card would then get no hairlines.
        if (!entry->isHidden())
            shown << entry;
    }
    // Hairline holders are reused, never deleted here: this may run while Qt walks the children.
    int used = 0;
    for (QWidget* entry : std::as_const(m_entries)) {
        m_cardLayout->addWidget(entry);
        // With entries A, B (hidden), C and D (subordinate), the shown list is A, C, D. Only A
        // gets a hairline: B is not in the list, C comes before a subordinate row and D is last.
        // Hidden entries still go into the layout, so their place in the order is kept.
        const qsizetype at = shown.indexOf(entry);
        if (at < 0 || at + 1 >= shown.size() || isSubordinate(shown.at(at + 1)))
            continue;
        // A new holder is made only when this layout needs more hairlines than any before it.
        if (used == m_hairlines.size()) {
            auto* holder = new QWidget(m_card);
            auto* line = new QHBoxLayout(holder);
            line->setContentsMargins(SettingsRow::kIconColumn, 0, 0, 0);
            line->addWidget(new SettingsHairline(holder));
            holder->setFixedHeight(1);
            m_hairlines << holder;
        }
        QWidget* holder = m_hairlines.at(used++);
        m_cardLayout->addWidget(holder);
        holder->setVisible(true);
        m_hairlineAfter << entry;
    }
    // Holders left over from a layout with more hairlines are out of the layout now and must not
    // stay on screen.
    for (int i = used; i < m_hairlines.size(); ++i)
        m_hairlines.at(i)->setVisible(false);
}

bool SettingsGroup::eventFilter(QObject* watched, QEvent* event) {
    // These two events come from an entry's own show() or hide(), not from an ancestor's, so
    // opening the window does not count as a change. The pending flag merges several changes into
    // one relayout.
    if ((event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) &&
        m_entries.contains(static_cast<QWidget*>(watched)) && !m_relayoutPending) {
        // Qt may be walking the children (showing the window) when an entry changes.
        m_relayoutPending = true;
        QMetaObject::invokeMethod(this, &SettingsGroup::relayout, Qt::QueuedConnection);
    }
    // The event is only watched; the entry still receives it.
    return QWidget::eventFilter(watched, event);
}

} // namespace vontel::kit
