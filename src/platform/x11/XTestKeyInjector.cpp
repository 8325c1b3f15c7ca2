/*
 * Types key chords through XTest while counting the key presses that come from the user. Two
 * connections share the work: the xcb one sends fake keys and queries the keyboard state, and the
 * Xlib one receives raw key presses. Since the server reports fake presses as raw ones too, fake
 * records each press it sends and readRawPresses strikes it off when it comes back; what is left
 * over counts as the user's. A caller can wait for held modifiers or release them before sendKey,
 * which does neither itself.
 */
#include "XTestKeyInjector.h"

#include <QSocketNotifier>

#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/x11/XInputRawPresses.h"

namespace vontel::platform {

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds kModifierPoll = 10ms;
// Rows of the server's modifier map: Shift, Lock, Control, Mod1 … Mod5.
constexpr int kLockRow = 1;
constexpr int kModifierRows = 8;

constexpr xcb_keysym_t kShiftL = 0xffe1;
constexpr xcb_keysym_t kControlL = 0xffe3;
constexpr xcb_keysym_t kAltL = 0xffe9;
constexpr xcb_keysym_t kSuperL = 0xffeb;

constexpr xcb_keysym_t kInsert = 0xff63;

// Far longer than the server takes to report a key sent here; a press of ours not reported by then is
// forgotten, so it cannot hide a later press of the user's on the same key.
constexpr std::chrono::milliseconds kSentPressReported = 2000ms;

// Letters and digits (their keysyms are their lower-case Latin-1 codes), and Insert for terminals that
// paste the selection with Shift+Insert.
std::optional<xcb_keysym_t> keysymFor(Qt::Key key) {
    // Insert and the letters and digits are the whole range; another key gives nullopt and sendKey
    // then fails. Qt::Key_C becomes 'a' + 2, the keysym of 'c'.
    if (key == Qt::Key_Insert)
        return kInsert;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<xcb_keysym_t>('a' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<xcb_keysym_t>('0' + (key - Qt::Key_0));
    return std::nullopt;
}

} // namespace

XTestKeyInjector::XTestKeyInjector() {
    if (!m_display.isValid())
        return;
    m_symbols = xcb_key_symbols_alloc(m_display.connection());
    // A request of a missing extension would close the connection.
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(m_display.connection(), &xcb_test_id);
    m_hasXTest = xtest && xtest->present;

    m_rawPresses = XOpenDisplay(nullptr);
    if (m_rawPresses)
        m_inputOpcode = xinput2Opcode(m_rawPresses);
    // Without XInput 2 the second connection is closed and the pointer nulled, which
    // readRawPresses and fake both test. Sending keys still works, but the count of user presses
    // stays at zero.
    if (m_inputOpcode == 0) {
        if (m_rawPresses)
            XCloseDisplay(m_rawPresses);
        m_rawPresses = nullptr;
        return;
    }
    selectRawKeyPresses(m_rawPresses, DefaultRootWindow(m_rawPresses));
    // Waits until the server has handled the selection, so presses from here on are reported.
    // False keeps events already queued.
    XSync(m_rawPresses, False);
    m_rawPressNotifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_rawPresses), QSocketNotifier::Read);
    QObject::connect(m_rawPressNotifier.get(), &QSocketNotifier::activated, m_rawPressNotifier.get(),
                     [this] { readRawPresses(false); });
}

XTestKeyInjector::~XTestKeyInjector() {
    // The notifier watches the descriptor of m_rawPresses, so it goes before that connection is
    // closed.
    m_rawPressNotifier.reset();
    if (m_rawPresses)
        XCloseDisplay(m_rawPresses);
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
}

KeyInjector::UserKeys XTestKeyInjector::userKeys() {
    UserKeys keys;
    // Catches up first, so the count includes presses the server handled before this call.
    readRawPresses(true);
    keys.presses = m_userPresses;
    if (!m_display.isValid())
        return keys;
    xcb_query_keymap_reply_t* keymap =
        xcb_query_keymap_reply(m_display.connection(), xcb_query_keymap(m_display.connection()), nullptr);
    // The keymap has one bit per keycode, so a nonzero byte means some key is down, modifier or
    // not. A failed reply leaves keys.down at its default.
    if (keymap)
        keys.down = std::any_of(std::begin(keymap->keys), std::end(keymap->keys), [](uint8_t bits) { return bits != 0; });
    std::free(keymap);
    return keys;
}

void XTestKeyInjector::readRawPresses(bool catchUp) {
    if (!m_rawPresses)
        return;
    // The round trip brings in the events the server produced before answering. The notifier's
    // path skips it and takes what has arrived.
    if (catchUp)
        XSync(m_rawPresses, False);
    const auto now = std::chrono::steady_clock::now();
    // Entries are appended in time order, so the oldest is in front and the loop can stop at the
    // first recent one.
    while (!m_sentPresses.empty() && now - m_sentPresses.front().at > kSentPressReported)
        m_sentPresses.pop_front();
    readRawEvents(m_rawPresses, m_inputOpcode, [this](int type, const XIRawEvent& raw) {
        if (type != XI_RawKeyPress)
            return;
        // One report cancels one sent press. If keycode 38 was sent once and is reported twice,
        // the first report is struck off and the second adds one to m_userPresses.
        const auto ours = std::find_if(m_sentPresses.begin(), m_sentPresses.end(),
                                       [&raw](const SentPress& sent) { return sent.code == raw.detail; });
        if (ours != m_sentPresses.end())
            m_sentPresses.erase(ours);
        else
            ++m_userPresses;
    });
}

// Crosses the modifier map with the keys now down, leaving out the Lock row. The list is empty
// when the display is invalid or a reply fails, and a keycode mapped in two rows appears twice.
std::vector<xcb_keycode_t> XTestKeyInjector::heldModifierKeys() {
    std::vector<xcb_keycode_t> held;
    if (!m_display.isValid())
        return held;
    xcb_connection_t* c = m_display.connection();
    // Both requests go out before either reply is awaited, which costs one round trip instead of
    // two.
    const auto mappingCookie = xcb_get_modifier_mapping(c);
    const auto keymapCookie = xcb_query_keymap(c);
    xcb_get_modifier_mapping_reply_t* mapping = xcb_get_modifier_mapping_reply(c, mappingCookie, nullptr);
    xcb_query_keymap_reply_t* keymap = xcb_query_keymap_reply(c, keymapCookie, nullptr);
    if (mapping && keymap) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping);
        const int perRow = mapping->keycodes_per_modifier;
        for (int row = 0; row < kModifierRows; ++row) {
            if (row == kLockRow)
                continue;
            for (int i = 0; i < perRow; ++i) {
                const xcb_keycode_t code = codes[row * perRow + i];
                // Zero marks an unused slot in the map. Keycode 50 is looked up in byte 6 (50 /
                // 8), bit 2 (50 % 8).
                if (code != 0 && (keymap->keys[code / 8] & (1 << (code % 8))))
                    held.push_back(code);
            }
        }
    }
    std::free(mapping);
    std::free(keymap);
    return held;
}

// Polls and blocks the calling thread in between. The keys are checked before the deadline, so a
// limit of zero still gets one look.
bool XTestKeyInjector::waitForModifiersReleased(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        if (heldModifierKeys().empty())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kModifierPoll);
    }
}

void XTestKeyInjector::releaseHeldModifiers() {
    if (!m_hasXTest)
        return;
    // Releases the keys in the server's state even while the user's fingers are still on them.
    for (const xcb_keycode_t code : heldModifierKeys())
        fake(XCB_KEY_RELEASE, code);
    m_display.sync();
}

xcb_keycode_t XTestKeyInjector::keycodeFor(xcb_keysym_t keysym) {
    if (!m_symbols)
        return 0;
    // The list is allocated by the library and ends with XCB_NO_SYMBOL. The first keycode is
    // taken, and 0, which no real key has, stands for none.
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
    if (!codes)
        return 0;
    const xcb_keycode_t code = codes[0] == XCB_NO_SYMBOL ? 0 : codes[0];
    std::free(codes);
    return code;
}

void XTestKeyInjector::fake(uint8_t type, xcb_keycode_t keycode) {
    // Releases are not recorded, since readRawPresses ignores them. Without the raw connection
    // nothing would ever take entries out, so none are added.
    if (type == XCB_KEY_PRESS && m_rawPresses)
        m_sentPresses.push_back({keycode, std::chrono::steady_clock::now()});
    xcb_test_fake_input(m_display.connection(), type, keycode, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
}

bool XTestKeyInjector::sendKey(Qt::KeyboardModifiers modifiers, Qt::Key key) {
    if (!m_display.isValid() || !m_hasXTest)
        return false;
    const auto keysym = keysymFor(key);
    const xcb_keycode_t keyCode = keysym ? keycodeFor(*keysym) : 0;
    if (keyCode == 0)
        return false;

    // Every keycode is resolved before the first press, so a modifier missing from the keymap
    // returns false with nothing sent and no key left down.
    std::vector<xcb_keycode_t> modifierCodes;
    const std::pair<Qt::KeyboardModifier, xcb_keysym_t> modifierKeys[] = {
        {Qt::ControlModifier, kControlL}, {Qt::ShiftModifier, kShiftL},
        {Qt::AltModifier, kAltL}, {Qt::MetaModifier, kSuperL}};
    for (const auto& [modifier, sym] : modifierKeys) {
        if (!modifiers.testFlag(modifier))
            continue;
        const xcb_keycode_t code = keycodeFor(sym);
        if (code == 0)
            return false;
        modifierCodes.push_back(code);
    }

    for (const xcb_keycode_t code : modifierCodes)
        fake(XCB_KEY_PRESS, code);
    fake(XCB_KEY_PRESS, keyCode);
    fake(XCB_KEY_RELEASE, keyCode);
    // Modifiers come up in reverse. Ctrl+Shift+C goes out as Ctrl, Shift and C down, then C, Shift
    // and Ctrl up.
    for (auto it = modifierCodes.rbegin(); it != modifierCodes.rend(); ++it)
        fake(XCB_KEY_RELEASE, *it);
    m_display.sync();
    // True says the connection survived the requests, not that a window acted on the key.
    return !xcb_connection_has_error(m_display.connection());
}

} // namespace vontel::platform
