#pragma once

#include "platform/OutsideClickMonitor.h"

#include <memory>

class QSocketNotifier;
struct _XDisplay;

namespace vontel::platform {

// Raw button presses of XInput 2, which the server sends to the root window whichever client the
// click goes to. A press counts as outside unless the top-level window under the pointer holds a
// window of this application. Its own connection to the server, read through a socket notifier.
// Main thread.
class XInputClickMonitor : public OutsideClickMonitor {
    Q_OBJECT
public:
    // None when the display cannot be opened or the server lacks XInput 2.
    static std::unique_ptr<XInputClickMonitor> open();
    ~XInputClickMonitor() override;

    void start() override;
    void stop() override;
    bool isWatching() const override { return m_watching; }

private:
    XInputClickMonitor(_XDisplay* display, int opcode);
    void selectRawPresses(bool on);
    void readEvents();
    bool pointerIsOverOwnWindow();

    _XDisplay* m_display;
    int m_opcode;
    unsigned long m_root;
    QSocketNotifier* m_notifier = nullptr;
    bool m_watching = false;
};

} // namespace vontel::platform
