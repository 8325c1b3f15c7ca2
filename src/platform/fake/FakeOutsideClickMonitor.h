#pragma once

#include "platform/OutsideClickMonitor.h"

namespace vontel::platform {

// A monitor the test clicks through; it reports only while watching, like the real ones.
class FakeOutsideClickMonitor : public OutsideClickMonitor {
    Q_OBJECT
public:
    void start() override { m_watching = true; }
    void stop() override { m_watching = false; }
    bool isWatching() const override { return m_watching; }

    void clickOutside() {
        if (m_watching)
            emit clickedOutside();
    }

private:
    bool m_watching = false;
};

} // namespace vontel::platform
