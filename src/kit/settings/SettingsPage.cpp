#include "kit/settings/SettingsPage.h"

#include "kit/settings/SettingsContext.h"
#include "kit/settings/SettingsRow.h"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace vontel::kit {

SettingsPage::SettingsPage(QWidget* parent) : QScrollArea(parent), m_content(new QWidget) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    m_layout = new QVBoxLayout(m_content);
    m_layout->setSpacing(kGroupSpacing);
    m_layout->addStretch(1);
    setWidget(m_content);
    refresh();
}

void SettingsPage::addGroup(QWidget* group) { m_layout->insertWidget(m_layout->count() - 1, group); }

qreal SettingsPage::topInset() const { return SettingsContext::topInset(this); }

qreal SettingsPage::topPadding(qreal topInset, qreal firstRowHeight) {
    return topInset + (kAlignedRowHeight - firstRowHeight) * 0.5;
}

int SettingsPage::currentTopPadding() const { return m_layout->contentsMargins().top(); }

SettingsPage* SettingsPage::pageOf(const QWidget* widget) {
    for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* page = qobject_cast<SettingsPage*>(const_cast<QWidget*>(w)))
            return page;
    }
    return nullptr;
}

void SettingsPage::rowResized() {
    // The first row in tree order that is shown reports the height; with none the last one stays.
    for (SettingsRow* row : m_content->findChildren<SettingsRow*>()) {
        if (row->isVisibleTo(m_content) && row->height() > 0) {
            m_firstRowHeight = row->height();
            break;
        }
    }
    refresh();
}

void SettingsPage::refresh() {
    // Layout margins cannot be negative: a first row taller than twice the inset plus 44 pt starts
    // at the top edge.
    const int top = std::max(0, int(std::lround(topPadding(topInset(), m_firstRowHeight))));
    const QMargins margins(0, top, 0, kBottomPadding);
    if (m_layout->contentsMargins() != margins)
        m_layout->setContentsMargins(margins);
}

bool SettingsPage::event(QEvent* event) {
    if (event->type() == SettingsContext::changeEvent() || event->type() == QEvent::ParentChange)
        refresh();
    return QScrollArea::event(event);
}

} // namespace vontel::kit
