#pragma once

#include "platform/x11/CaptureDisplay.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

// A second X client for the shortcut tests: presses keys through XTest as a user would, and can
// grab keys or change the keyboard mapping the way another program might.
class XTestKeyboard {
public:
    static constexpr xcb_keysym_t kShiftL = 0xffe1;
    static constexpr xcb_keysym_t kControlL = 0xffe3;
    static constexpr xcb_keysym_t kAltL = 0xffe9;
    static constexpr xcb_keysym_t kCapsLock = 0xffe5;
    static constexpr xcb_keysym_t kNumLock = 0xff7f;
    static constexpr xcb_keysym_t kF1 = 0xffbe;

    bool isValid() const { return m_display.isValid(); }
    xcb_connection_t* connection() const { return m_display.connection(); }
    xcb_window_t root() const { return m_display.root(); }

    // The first key that produces the keysym; 0 when none does.
    xcb_keycode_t keycode(xcb_keysym_t keysym) const;
    // A key with nothing on it, for tests that change the mapping; 0 when every key is used.
    xcb_keycode_t unusedKeycode() const;
    // Puts the keysym (or nothing, for 0) on the key.
    void setKeysym(xcb_keycode_t keycode, xcb_keysym_t keysym);

    // Each returns once the X server has processed the input.
    void press(xcb_keycode_t keycode);
    void release(xcb_keycode_t keycode);
    // Holds the modifiers, presses and releases the key, lets the modifiers go.
    void tap(std::initializer_list<xcb_keysym_t> modifiers, xcb_keycode_t key);
    void tapKeysym(std::initializer_list<xcb_keysym_t> modifiers, xcb_keysym_t key);

    // Whether Caps Lock or Num Lock is currently locked on the core keyboard.
    bool isLocked(xcb_keysym_t lockKey) const;

private:
    void fake(uint8_t type, xcb_keycode_t keycode);
    void sync() const { m_display.sync(); }

    // Mutable: syncing with the server does not change what the helper reports.
    mutable vontel::platform::CaptureDisplay m_display;
    xcb_connection_t* m_connection = m_display.connection();
    xcb_window_t m_root = m_display.root();
};
