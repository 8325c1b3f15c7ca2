#pragma once

#include <QObject>

#include <memory>

namespace vontel::platform {

// Whether a compositing manager runs on the screen, followed while one comes or goes: without one,
// translucent window pixels show black instead of what lies behind. Main thread.
class CompositingWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CompositingWatch() override = default;

    virtual bool isActive() const = 0;

    // The X screen's compositing-manager selection; where there is no X display, always active
    // (the platform composes every window itself).
    static std::unique_ptr<CompositingWatch> create();

signals:
    void activeChanged(bool active);
};

} // namespace vontel::platform
