#pragma once

#include "platform/ShortcutBackend.h"

#include <QAbstractNativeEventFilter>

#include <memory>

namespace vontel::platform {

// Global shortcuts as passive key grabs on the X11 root window, on Qt's own connection.
// Each combination is grabbed with every Caps Lock / Num Lock variant, fires when its key is
// released (whatever modifiers are still down), fires once however long the key is held, and is
// grabbed again after the keyboard mapping changes. A combination another program holds is logged
// and left alone. Main thread only.
class X11ShortcutBackend : public ShortcutBackend, public QAbstractNativeEventFilter {
public:
    // None when the application is not connected to an X11 display.
    static std::unique_ptr<X11ShortcutBackend> create();
    ~X11ShortcutBackend() override;

    void grab(const Shortcut& shortcut) override;
    void release(const Shortcut& shortcut) override;
    bool isTakenByOther(const Shortcut& shortcut) const override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Private;
    explicit X11ShortcutBackend(std::unique_ptr<Private> d);

    void scheduleRemap();
    void remap();

    std::unique_ptr<Private> d;
};

} // namespace vontel::platform
