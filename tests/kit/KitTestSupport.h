/*
 * Lets tests drive delays and hovering without real waiting or a real mouse: a scheduler moved by
 * hand becomes the current one, and enter and leave events are sent straight to a widget.
 */
#pragma once

#include "kit/WorkScheduler.h"

#include <QApplication>
#include <QEnterEvent>
#include <QWidget>

namespace vontel::kit::test {

// Puts a manual clock under the kit's delays for the life of a test.
class ManualClock {
public:
    ManualClock() { WorkScheduler::setCurrent(&m_scheduler); }
    // Runs before m_scheduler is destroyed, so the kit is not left pointing at a dead scheduler.
    ~ManualClock() { WorkScheduler::setCurrent(nullptr); }
    void advance(int ms) { m_scheduler.advance(std::chrono::milliseconds(ms)); }
    ManualWorkScheduler& scheduler() { return m_scheduler; }

private:
    ManualWorkScheduler m_scheduler;
};

inline void enter(QWidget* widget) {
    const QPointF local = QRectF(widget->rect()).center();
    QEnterEvent event(local, local, widget->mapToGlobal(local));
    // Delivered before sendEvent returns, so the event can live on the stack.
    QApplication::sendEvent(widget, &event);
}

inline void leave(QWidget* widget) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

} // namespace vontel::kit::test
