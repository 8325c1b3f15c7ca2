/*
 * Watches one widget through an event filter and passes its size to a callback; the constructor
 * and eventFilter() both go through report(), which drops repeats.
 */
#include "markdown/ui/layout/SizeTracker.h"

#include <QEvent>
#include <QResizeEvent>
#include <QWidget>

namespace vontel::markdown {

SizeTracker::SizeTracker(QWidget* widget, Callback onChange)
    : QObject(widget), m_widget(widget), m_onChange(std::move(onChange)) {
    widget->installEventFilter(this);
    // A widget already visible gets no Show event now, so its size is reported here.
    if (widget->isVisible())
        report(widget->size());
}

SizeTracker* SizeTracker::onWidthChange(QWidget* widget, std::function<void(int)> perform) {
    return new SizeTracker(widget, [perform = std::move(perform)](QSize size) { perform(size.width()); });
}

bool SizeTracker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_widget) {
        if (event->type() == QEvent::Show) {
            // Coming on screen reports again, whatever was reported before.
            m_last.reset();
            report(m_widget->size());
        } else if (event->type() == QEvent::Resize && m_widget->isVisible()) {
            report(static_cast<QResizeEvent*>(event)->size());
        }
    }
    return QObject::eventFilter(watched, event);
}

void SizeTracker::report(QSize size) {
    if (m_last == size)
        return;
    // Stored before the call, so that a resize made by the callback is compared with this size.
    m_last = size;
    if (m_onChange)
        m_onChange(size);
}

}  // namespace vontel::markdown
