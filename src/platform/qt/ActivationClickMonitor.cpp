/*
 * Reports a click outside when the application's state changes to anything but active. The
 * connection stays for the monitor's life; start and stop only set the flag the handler checks.
 */
#include "ActivationClickMonitor.h"

#include <QGuiApplication>

namespace vontel::platform {

ActivationClickMonitor::ActivationClickMonitor() {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &ActivationClickMonitor::applicationStateChanged);
}

void ActivationClickMonitor::start() { m_watching = true; }

void ActivationClickMonitor::stop() { m_watching = false; }

void ActivationClickMonitor::applicationStateChanged(Qt::ApplicationState state) {
    if (m_watching && state != Qt::ApplicationActive)
        emit clickedOutside();
}

} // namespace vontel::platform
