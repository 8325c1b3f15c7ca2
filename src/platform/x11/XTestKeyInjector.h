#pragma once

#include "platform/KeyInjector.h"
#include "platform/x11/CaptureDisplay.h"

#include <xcb/xcb_keysyms.h>

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

class QSocketNotifier;
struct _XDisplay;

namespace vontel::platform {

// Synthetic keys through the XTest extension, typed as if on the keyboard. Main thread.
class XTestKeyInjector : public KeyInjector {
public:
    XTestKeyInjector();
    ~XTestKeyInjector() override;

    bool waitForModifiersReleased(std::chrono::milliseconds limit) override;
    void releaseHeldModifiers() override;
    bool sendKey(Qt::KeyboardModifiers modifiers, Qt::Key key) override;
    UserKeys userKeys() override;

private:
    // Takes in the key presses the server has reported (XInput 2 raw presses, whichever window they went
    // to); with catchUp, once it has answered a question asked now. Only a count is kept.
    void readRawPresses(bool catchUp);
    std::vector<xcb_keycode_t> heldModifierKeys();
    xcb_keycode_t keycodeFor(xcb_keysym_t keysym);
    void fake(uint8_t type, xcb_keycode_t keycode);

    CaptureDisplay m_display;
    xcb_key_symbols_t* m_symbols = nullptr;
    bool m_hasXTest = false;
    // A connection of its own for the raw presses, read as they come so nothing piles up; none without
    // XInput 2.
    _XDisplay* m_rawPresses = nullptr;
    int m_inputOpcode = 0;
    std::unique_ptr<QSocketNotifier> m_rawPressNotifier;
    std::uint64_t m_userPresses = 0;
    // The presses sent here whose raw press has not come back yet.
    struct SentPress {
        xcb_keycode_t code;
        std::chrono::steady_clock::time_point at;
    };
    std::deque<SentPress> m_sentPresses;
};

} // namespace vontel::platform
