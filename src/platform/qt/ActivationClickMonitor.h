#pragma once

#include "platform/OutsideClickMonitor.h"

namespace vontel::platform {

// The fallback where the desktop does not report other applications' clicks: a click elsewhere
// takes activation away from this application, so losing it counts as a click outside. Main thread.
class ActivationClickMonitor : public OutsideClickMonitor {
    Q_OBJECT
public:
    ActivationClickMonitor();

    void start() override;
    void stop() override;
    bool isWatching() const override { return m_watching; }

private:
    void applicationStateChanged(Qt::ApplicationState state);

    bool m_watching = false;
};

} // namespace vontel::platform
