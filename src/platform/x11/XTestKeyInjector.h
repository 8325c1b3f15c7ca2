#pragma once

#include "platform/KeyInjector.h"
#include "platform/x11/CaptureDisplay.h"

#include <xcb/xcb_keysyms.h>

#include <vector>

namespace vontel::platform {

// Synthetic keys through the XTest extension, typed as if on the keyboard. Main thread.
class XTestKeyInjector : public KeyInjector {
public:
    XTestKeyInjector();
    ~XTestKeyInjector() override;

    bool waitForModifiersReleased(std::chrono::milliseconds limit) override;
    void releaseHeldModifiers() override;
    bool sendKey(Qt::KeyboardModifiers modifiers, Qt::Key key) override;

private:
    std::vector<xcb_keycode_t> heldModifierKeys();
    xcb_keycode_t keycodeFor(xcb_keysym_t keysym);
    void fake(uint8_t type, xcb_keycode_t keycode);

    CaptureDisplay m_display;
    xcb_key_symbols_t* m_symbols = nullptr;
    bool m_hasXTest = false;
};

} // namespace vontel::platform
