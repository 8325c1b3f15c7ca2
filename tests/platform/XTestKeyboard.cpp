/*
 * Fakes keyboard input through the XTest extension on an X connection of its own. Keysyms are
 * translated to keycodes with the mapping the server has at that moment, and presses, releases and
 * mapping changes each end with a sync. A caller can therefore rely on the server having handled
 * one step before the next is sent.
 */
#include "XTestKeyboard.h"

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>

xcb_keycode_t XTestKeyboard::keycode(xcb_keysym_t keysym) const {
    // Fresh symbols every time: tests change the mapping.
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    const xcb_keycode_t first = codes ? codes[0] : 0;
    // xcb allocates the list and leaves freeing it to the caller; free() accepts the null of a
    // keysym without a key.
    std::free(codes);
    xcb_key_symbols_free(symbols);
    return first;
}

xcb_keycode_t XTestKeyboard::unusedKeycode() const {
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    // X keycodes lie between 8 and 255, so the count is at most 248 and fits in a byte.
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    auto* reply = xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr);
    if (!reply)
        return 0;
    // Points into the reply, which must therefore stay allocated until the search is over. Each
    // keycode has a row of "per" entries: with 7 per key, the third key's row is entries 14 to 20.
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    const int per = reply->keysyms_per_keycode;
    xcb_keycode_t found = 0;
    // From the top: the low keycodes are the physical keys of a usual keyboard.
    for (int i = count - 1; i >= 0 && !found; --i) {
        bool empty = true;
        for (int j = 0; j < per; ++j)
            empty = empty && syms[i * per + j] == 0;
        if (empty)
            found = xcb_keycode_t(setup->min_keycode + i);
    }
    std::free(reply);
    return found;
}

void XTestKeyboard::setKeysym(xcb_keycode_t keycode, xcb_keysym_t keysym) {
    // The second entry is the shifted level, left empty. A keysym of 0 empties the key, so
    // unusedKeycode() can find it again.
    const xcb_keysym_t syms[] = {keysym, 0};
    xcb_change_keyboard_mapping(m_connection, 1, keycode, 2, syms);
    sync();
}

void XTestKeyboard::press(xcb_keycode_t keycode) { fake(XCB_KEY_PRESS, keycode); }
void XTestKeyboard::release(xcb_keycode_t keycode) { fake(XCB_KEY_RELEASE, keycode); }

void XTestKeyboard::tap(std::initializer_list<xcb_keysym_t> modifiers, xcb_keycode_t key) {
    std::vector<xcb_keycode_t> held;
    for (xcb_keysym_t m : modifiers) {
        held.push_back(keycode(m));
        press(held.back());
    }
    press(key);
    release(key);
    // Released in reverse order, as nested key holds are: Ctrl, Shift, key, then Shift and Ctrl
    // let go.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        release(*it);
}

void XTestKeyboard::tapKeysym(std::initializer_list<xcb_keysym_t> modifiers, xcb_keysym_t key) {
    tap(modifiers, keycode(key));
}

bool XTestKeyboard::isLocked(xcb_keysym_t lockKey) const {
    auto* reply = xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
    if (!reply)
        return false;
    // The pointer reply also carries the modifier state, locks included. A keysym other than Caps
    // Lock is answered as Num Lock.
    const uint16_t mask = reply->mask;
    std::free(reply);
    // Num Lock sits on Mod2 in the server's default keymap.
    return lockKey == kCapsLock ? (mask & XCB_MOD_MASK_LOCK) : (mask & XCB_MOD_MASK_2);
}

void XTestKeyboard::fake(uint8_t type, xcb_keycode_t keycode) {
    // The time argument is a delay in XTest, and 0 asks for the event at once.
    xcb_test_fake_input(m_connection, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}
