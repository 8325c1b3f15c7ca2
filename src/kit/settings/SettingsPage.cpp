#include "kit/settings/SettingsPage.h"

#include "kit/settings/SettingsContext.h"
#include "kit/settings/SettingsRow.h"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace vontel::kit {

namespace {

// Thin, without arrows or track, as in the panel.
constexpr const char* kScrollBarStyle =
    "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 2px 2px 0; }"
    "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 140); border-radius: 3px; min-height: 24px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }";

} // namespace

SettingsPage::SettingsPage(QWidget* parent)
    : QScrollArea(parent), m_content(new QWidget), m_overlayBar(new QScrollBar(Qt::Vertical, this)) {
    setFrameShape(QFrame::NoFrame);
    // Not a stop of its own for Tab, which would show nothing there: Tab scrolls the control it
    // reaches into view.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area's own bar would take its width from the page; a thin one floats over the content
    // instead and moves with it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_overlayBar->setStyleSheet(QString::fromLatin1(kScrollBarStyle));
    m_overlayBar->setCursor(Qt::ArrowCursor);
    QScrollBar* own = verticalScrollBar();
    connect(own, &QScrollBar::rangeChanged, this, [this](int minimum, int maximum) {
        m_overlayBar->setRange(minimum, maximum);
        m_overlayBar->setPageStep(verticalScrollBar()->pageStep());
        m_overlayBar->setVisible(maximum > minimum);
    });
    connect(own, &QScrollBar::valueChanged, m_overlayBar, &QScrollBar::setValue);
    connect(m_overlayBar, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
    m_overlayBar->setVisible(false);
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
            m_firstRowHeight = row->alignedHeight();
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

void SettingsPage::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    const int width = m_overlayBar->sizeHint().width();
    m_overlayBar->setGeometry(this->width() - width, 0, width, height());
    m_overlayBar->setPageStep(verticalScrollBar()->pageStep());
    m_overlayBar->raise();
}

bool SettingsPage::event(QEvent* event) {
    if (event->type() == SettingsContext::changeEvent() || event->type() == QEvent::ParentChange)
        refresh();
    return QScrollArea::event(event);
}

} // namespace vontel::kit
