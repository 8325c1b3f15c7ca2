#pragma once

#include <QObject>

#include <memory>

namespace vontel::platform {

// Reports presses of the left or right mouse button that go to other applications, so that a
// transient window can close when the user clicks elsewhere. Presses in a window of this
// application are never reported. Lives on the main thread.
class OutsideClickMonitor : public QObject {
    Q_OBJECT
public:
    // XInput 2 raw button events on the root window where the X11 server offers them; elsewhere
    // (no XInput 2, Wayland) the fallback, which counts this application losing activation as a
    // click outside. The only place that makes this choice; valid once QGuiApplication exists.
    static std::unique_ptr<OutsideClickMonitor> create();

    // Watching starts and stops at once; starting twice or stopping twice is harmless.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isWatching() const = 0;

signals:
    void clickedOutside();
};

} // namespace vontel::platform
