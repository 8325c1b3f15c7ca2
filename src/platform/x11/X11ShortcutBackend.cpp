/*
 * Turns global key combinations into key grabs on the screens' root windows and tells listeners
 * when one is used. A request for a combination is counted, turned from Qt's key and modifiers
 * into keycodes and a modifier mask of the present keyboard, and then grabbed. Key events come
 * back through Qt's native event filter, which remembers a grabbed press and emits activated at
 * its release. When the keyboard mapping changes, the held combinations are let go, the symbols
 * and modifier masks read again, and the grabs made anew. Symbols must be loaded before masks are
 * read, and masks before keys are grabbed.
 */
#include "X11ShortcutBackend.h"

#include "core/VontelLog.h"
#include "platform/x11/X11Connection.h"

#include <QGuiApplication>
#include <QHash>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xkbcommon/xkbcommon.h>
// xkb.h names a struct member "explicit".
#define explicit xcb_explicit
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace vontel::platform {

namespace {

// The X error a key grab gets where another client already holds the same key and modifiers on
// that window.
constexpr uint8_t kBadAccess = 10;

constexpr xcb_keysym_t kNoKeysym = 0;
constexpr xcb_keysym_t kNumLock = 0xff7f;
constexpr xcb_keysym_t kAltL = 0xffe9;
constexpr xcb_keysym_t kAltR = 0xffea;
constexpr xcb_keysym_t kSuperL = 0xffeb;
constexpr xcb_keysym_t kSuperR = 0xffec;
constexpr xcb_keysym_t kF1 = 0xffbe;
// A character in Unicode form is this base joined with its code point: U+0416 gives 0x01000416.
constexpr xcb_keysym_t kUnicodeKeysymBase = 0x01000000;
// Columns 0 to 3 of a keycode are the plain and shifted symbols of its first two layout groups.
constexpr int kMaxKeysymColumns = 4;

// Function keys follow each other in both numberings, so F5 is 0xffbe + 4 = 0xffc2. Letters carry
// their capital's code in Qt: Key_A gives keysym 0x41, which the keymap has in a shifted column.
xcb_keysym_t keysymForKey(Qt::Key key) {
    const int k = int(key);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F35)
        return kF1 + xcb_keysym_t(k - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Escape: return 0xff1b;
    case Qt::Key_Tab: return 0xff09;
    case Qt::Key_Backtab: return 0xfe20;
    case Qt::Key_Backspace: return 0xff08;
    case Qt::Key_Return: return 0xff0d;
    case Qt::Key_Enter: return 0xff8d;
    case Qt::Key_Insert: return 0xff63;
    case Qt::Key_Delete: return 0xffff;
    case Qt::Key_Pause: return 0xff13;
    case Qt::Key_Print: return 0xff61;
    case Qt::Key_SysReq: return 0xff15;
    case Qt::Key_Clear: return 0xff0b;
    case Qt::Key_Home: return 0xff50;
    case Qt::Key_End: return 0xff57;
    case Qt::Key_Left: return 0xff51;
    case Qt::Key_Up: return 0xff52;
    case Qt::Key_Right: return 0xff53;
    case Qt::Key_Down: return 0xff54;
    case Qt::Key_PageUp: return 0xff55;
    case Qt::Key_PageDown: return 0xff56;
    case Qt::Key_Menu: return 0xff67;
    case Qt::Key_Help: return 0xff6a;
    default: break;
    }
    // Printable keys: the keysym X has for the character (Cyrillic, Greek and many others have
    // their own, which keymaps use rather than the Unicode form).
    if (k >= 0x20 && k <= 0x10ffff)
        return xkb_utf32_to_keysym(uint32_t(k));
    // Qt's remaining special keys are numbered from 0x01000000, above the last code point, so they
    // end here and cannot be grabbed.
    return kNoKeysym;
}

// One key as grabbed, its modifiers without the lock bits; ungrabKeys adds those again through
// lockVariants.
struct KeyGrab {
    xcb_keycode_t keycode;
    uint16_t modifiers;
};

// A combination's users and what was grabbed for them. The entry stays with empty grabs where the
// keyboard lacks the key, so that a later remap can try again.
struct Held {
    int count = 0;
    std::vector<KeyGrab> grabs;
    bool taken = false;
};

} // namespace

struct X11ShortcutBackend::Private {
    xcb_connection_t* connection = nullptr;
    std::vector<xcb_window_t> roots;
    xcb_key_symbols_t* symbols = nullptr;
    uint8_t xkbFirstEvent = 0;
    bool xkb = false;
    // These usual places of Alt, Super and Num Lock stand only until a modifier mapping has been
    // read.
    uint16_t altMask = XCB_MOD_MASK_1;
    uint16_t metaMask = XCB_MOD_MASK_4;
    uint16_t numLockMask = XCB_MOD_MASK_2;
    QHash<Shortcut, Held> held;
    // Keys pressed as a held combination and not yet released; a remap in between leaves them.
    // With the server time of the press.
    QHash<xcb_keycode_t, std::pair<Shortcut, xcb_timestamp_t>> pressed;
    bool remapPending = false;

    ~Private() {
        if (symbols)
            xcb_key_symbols_free(symbols);
    }

    // Caps Lock, Num Lock and the pointer button bits of an event's state fall outside this mask,
    // so they cannot keep a press from matching its KeyGrab.
    uint16_t relevantModifiers() const { return XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | altMask | metaMask; }

    // Ctrl+Alt with Alt on Mod1 gives 0x04 | 0x08 = 0x0c. Nullopt means that the keyboard has no
    // such modifier, which is not the same as 0, a shortcut without modifiers.
    std::optional<uint16_t> maskFor(Qt::KeyboardModifiers modifiers) const {
        uint16_t mask = 0;
        if (modifiers & Qt::ShiftModifier)
            mask |= XCB_MOD_MASK_SHIFT;
        if (modifiers & Qt::ControlModifier)
            mask |= XCB_MOD_MASK_CONTROL;
        if (modifiers & Qt::AltModifier) {
            // Leaving the missing modifier out would grab the bare key instead: Alt+F would take F
            // from every application.
            if (!altMask)
                return std::nullopt;
            mask |= altMask;
        }
        if (modifiers & Qt::MetaModifier) {
            if (!metaMask)
                return std::nullopt;
            mask |= metaMask;
        }
        return mask;
    }

    // A symbol may sit on several keys, and each of them is returned. Empty when the keyboard has
    // none.
    std::vector<xcb_keycode_t> keycodesFor(Qt::Key key) const {
        std::vector<xcb_keycode_t> codes;
        const xcb_keysym_t keysym = keysymForKey(key);
        if (keysym == kNoKeysym)
            return codes;
        xcb_keycode_t* found = xcb_key_symbols_get_keycode(symbols, keysym);
        // Some keymaps carry a character as its Unicode keysym even where an older one exists.
        if (!found && keysym < kUnicodeKeysymBase && int(key) > 0xff)
            found = xcb_key_symbols_get_keycode(symbols, kUnicodeKeysymBase | xcb_keysym_t(key));
        if (!found)
            return codes;
        // The list ends with a zero, which is no valid keycode, and is ours to free.
        for (xcb_keycode_t* code = found; *code != XCB_NO_SYMBOL; ++code)
            codes.push_back(*code);
        std::free(found);
        return codes;
    }

    // Which of Mod1..Mod5 carry Alt, Super (Qt's Meta) and Num Lock on this keyboard.
    void readModifierMasks() {
        xcb_get_modifier_mapping_reply_t* reply =
            xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
        // Without an answer the masks read before, or the defaults, stay in use.
        if (!reply)
            return;
        uint16_t alt = 0, meta = 0, numLock = 0;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        // The reply holds eight rows of perModifier keycodes: Shift, Lock, Control, then Mod1 to
        // Mod5. Row 3 is therefore Mod1, and 1 << 3 = 0x08 is its mask bit. Unused places in a row
        // are 0.
        for (int modifier = 3; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = codes[modifier * perModifier + i];
                if (code == 0)
                    continue;
                for (int column = 0; column < kMaxKeysymColumns; ++column) {
                    const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols, code, column);
                    const uint16_t bit = uint16_t(1u << modifier);
                    if (sym == kNumLock)
                        numLock |= bit;
                    else if (sym == kAltL || sym == kAltR)
                        alt |= bit;
                    else if (sym == kSuperL || sym == kSuperR)
                        meta |= bit;
                }
            }
        }
        std::free(reply);
        // A modifier found on no key becomes 0 here, by which maskFor refuses Alt or Meta and
        // lockVariants leaves Num Lock out.
        altMask = alt;
        metaMask = meta;
        numLockMask = numLock;
    }

    // A grab matches the modifier state exactly, so each state of the locks needs a grab of its
    // own. For 0x0c with Num Lock on Mod2 these are 0x0c, 0x0e, 0x1c and 0x1e.
    std::vector<uint16_t> lockVariants() const {
        std::vector<uint16_t> variants{0, XCB_MOD_MASK_LOCK};
        if (numLockMask) {
            variants.push_back(numLockMask);
            variants.push_back(uint16_t(numLockMask | XCB_MOD_MASK_LOCK));
        }
        return variants;
    }

    // Appends to h.grabs, so they must be empty on entry, as they are in a new entry and after
    // ungrabKeys.
    void grabKeys(const Shortcut& shortcut, Held& h) {
        const std::optional<uint16_t> mask = maskFor(shortcut.modifiers());
        const std::vector<xcb_keycode_t> codes = mask ? keycodesFor(shortcut.key()) : std::vector<xcb_keycode_t>{};
        if (codes.empty()) {
            VontelLog::log(QStringLiteral("Global shortcut %1 has no key on this keyboard")
                               .arg(shortcut.portableText()));
            return;
        }
        std::vector<xcb_void_cookie_t> cookies;
        for (xcb_keycode_t code : codes) {
            h.grabs.push_back(KeyGrab{code, *mask});
            for (xcb_window_t root : roots) {
                for (uint16_t variant : lockVariants()) {
                    // owner_events off: the root gets the key even while one of our windows has focus.
                    cookies.push_back(xcb_grab_key_checked(connection, 0, root, uint16_t(*mask | variant), code,
                                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
                }
            }
        }
        bool taken = false;
        // Checked only once the whole batch is sent, which spares a round trip per grab. A single
        // refused variant marks the combination as taken, while the variants that succeeded stay
        // grabbed.
        for (xcb_void_cookie_t cookie : cookies) {
            if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
                taken = taken || error->error_code == kBadAccess;
                std::free(error);
            }
        }
        h.taken = taken;
        if (taken) {
            VontelLog::log(QStringLiteral("Global shortcut %1 is already taken by another application")
                               .arg(shortcut.portableText()));
        }
    }

    // Must run before the masks are read again: the lock variants come from the current
    // numLockMask, and with a new one the old grabs would not be named. The user count is left
    // alone.
    void ungrabKeys(Held& h) {
        for (const KeyGrab& g : h.grabs) {
            for (xcb_window_t root : roots) {
                for (uint16_t variant : lockVariants())
                    xcb_ungrab_key(connection, g.keycode, root, uint16_t(g.modifiers | variant));
            }
        }
        h.grabs.clear();
        // Ungrab requests have no reply to wait for and would otherwise linger in xcb's output
        // buffer.
        xcb_flush(connection);
    }

    // With Num Lock on, Ctrl+Alt arrives as 0x1c and is cut to 0x0c, the value kept in the
    // KeyGrab.
    std::optional<Shortcut> shortcutFor(xcb_keycode_t keycode, uint16_t state) const {
        const uint16_t modifiers = state & relevantModifiers();
        for (auto it = held.cbegin(); it != held.cend(); ++it) {
            for (const KeyGrab& g : it.value().grabs) {
                if (g.keycode == keycode && g.modifiers == modifiers)
                    return it.key();
            }
        }
        return std::nullopt;
    }

    bool isRoot(xcb_window_t window) const { return std::find(roots.begin(), roots.end(), window) != roots.end(); }

    // Where XKB is missing, xkb stays false and the core mapping event alone starts a remap.
    void enableXkb() {
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xkb_id);
        if (!extension || !extension->present)
            return;
        xcb_xkb_use_extension_reply_t* use = xcb_xkb_use_extension_reply(
            connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr);
        const bool supported = use && use->supported;
        std::free(use);
        if (!supported)
            return;
        xkb = true;
        xkbFirstEvent = extension->first_event;

        // Without this a held key sends release/press pairs and would fire over and over.
        constexpr uint32_t kDetectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
        // With the flag set, a held key sends press after press and one release at the end, which
        // lets the event filter tell repeats by the key still being in pressed.
        xcb_xkb_per_client_flags_reply_t* flags = xcb_xkb_per_client_flags_reply(
            connection,
            xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, kDetectable, kDetectable, 0, 0, 0),
            nullptr);
        const bool detectable = flags && (flags->value & kDetectable);
        std::free(flags);
        if (!detectable)
            VontelLog::log(QStringLiteral("Global shortcuts: detectable auto-repeat is unavailable"));

        // Keyboard layout changes arrive as XKB events once a client uses XKB; only adds to the
        // events already selected on this connection.
        constexpr uint16_t kEvents = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
        constexpr uint16_t kAllMapParts = 0xff;
        const xcb_xkb_select_events_details_t noDetails{};
        // Nothing is cleared, and both event kinds are selected with all their details, so the
        // details structure can stay empty.
        xcb_xkb_select_events_aux(connection, XCB_XKB_ID_USE_CORE_KBD, kEvents, 0, kEvents, kAllMapParts,
                                  kAllMapParts, &noDetails);
        xcb_flush(connection);
    }
};

std::unique_ptr<X11ShortcutBackend> X11ShortcutBackend::create() {
    xcb_connection_t* connection = qtX11Connection();
    if (!connection)
        return nullptr;
    auto d = std::make_unique<Private>();
    d->connection = connection;
    // A grab covers the windows below its own root only, so each screen's root is needed.
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(d->connection)); it.rem;
         xcb_screen_next(&it))
        d->roots.push_back(it.data->root);
    d->symbols = xcb_key_symbols_alloc(d->connection);
    if (!d->symbols)
        return nullptr;
    d->enableXkb();
    d->readModifierMasks();
    return std::unique_ptr<X11ShortcutBackend>(new X11ShortcutBackend(std::move(d)));
}

X11ShortcutBackend::X11ShortcutBackend(std::unique_ptr<Private> p) : d(std::move(p)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11ShortcutBackend::~X11ShortcutBackend() {
    // The application object may be gone before this one, and its filter list with it.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    // Grabs belong to the connection, not to this object, and would go on swallowing the keys.
    for (Held& h : d->held)
        d->ungrabKeys(h);
}

// Only the first user sends requests; later ones share the grabs and the result in taken. Each
// call needs its own release.
void X11ShortcutBackend::grab(const Shortcut& shortcut) {
    Held& h = d->held[shortcut];
    if (h.count++ == 0)
        d->grabKeys(shortcut, h);
}

// Also false for a combination nobody holds, so the answer means something only after grab.
bool X11ShortcutBackend::isTakenByOther(const Shortcut& shortcut) const {
    const auto it = d->held.constFind(shortcut);
    return it != d->held.constEnd() && it->taken;
}

// With two users the first call brings the count from 2 to 1 and keeps the grabs. A combination
// not held is ignored. A press already recorded is kept, so its key release still emits activated.
void X11ShortcutBackend::release(const Shortcut& shortcut) {
    auto it = d->held.find(shortcut);
    if (it == d->held.end())
        return;
    if (--it->count > 0)
        return;
    d->ungrabKeys(*it);
    d->held.erase(it);
}

// True keeps an event from Qt. Mapping and XKB events return false even when handled, as Qt needs
// them for its own keymap.
bool X11ShortcutBackend::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events that a client sent rather than the server.
    const uint8_t type = event->response_type & 0x7f;

    if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        // Grabbed keys are reported on a root; key events of ordinary windows go on to Qt.
        if (!d->isRoot(key->event))
            return false;
        if (type == XCB_KEY_PRESS) {
            if (d->pressed.contains(key->detail))
                return true; // auto-repeat of a held key
            if (std::optional<Shortcut> shortcut = d->shortcutFor(key->detail, key->state)) {
                // The shortcut is stored with the keycode because the modifiers may be let go
                // before the key, or the keymap change, and the release could then no longer be
                // matched by its state.
                d->pressed.insert(key->detail, {*shortcut, key->time});
                return true;
            }
            return false;
        }
        const auto it = d->pressed.constFind(key->detail);
        if (it == d->pressed.constEnd())
            return false;
        const auto [fired, pressedAt] = it.value();
        // Removed before the signal, so that a slot running its own event loop finds the key free
        // for a new press. The values were copied above, as erasing invalidates the iterator.
        d->pressed.erase(it);
        emit activated(fired, pressedAt);
        return true;
    }

    if (type == XCB_MAPPING_NOTIFY) {
        const auto* mapping = reinterpret_cast<const xcb_mapping_notify_event_t*>(event);
        if (mapping->request == XCB_MAPPING_KEYBOARD || mapping->request == XCB_MAPPING_MODIFIER)
            scheduleRemap();
        return false;
    }

    if (d->xkb && type == d->xkbFirstEvent) {
        // XKB sends its events under one event code and tells the kind in the second byte.
        const uint8_t xkbType = reinterpret_cast<const uint8_t*>(event)[1];
        if (xkbType == XCB_XKB_MAP_NOTIFY) {
            scheduleRemap();
        } else if (xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY) {
            // Sent each time another device (a second keyboard, XTest) starts typing; only a new
            // keycode range changes what is grabbed.
            const auto* notify = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t*>(event);
            if (notify->changed & XCB_XKB_NKN_DETAIL_KEYCODES)
                scheduleRemap();
        }
    }
    return false;
}

void X11ShortcutBackend::scheduleRemap() {
    // One layout change sends several notifications; re-grab once, after Qt has seen them too.
    if (d->remapPending)
        return;
    d->remapPending = true;
    // Bound to this object, so the call is dropped if the backend is destroyed first.
    QTimer::singleShot(0, this, &X11ShortcutBackend::remap);
}

void X11ShortcutBackend::remap() {
    // Cleared first, so that a change arriving from here on schedules another pass.
    d->remapPending = false;
    for (Held& h : d->held)
        d->ungrabKeys(h);
    // The table caches the keymap it was made from; a fresh one is needed before the masks are
    // read, as they are looked up in it.
    xcb_key_symbols_free(d->symbols);
    d->symbols = xcb_key_symbols_alloc(d->connection);
    d->readModifierMasks();
    for (auto it = d->held.begin(); it != d->held.end(); ++it)
        d->grabKeys(it.key(), it.value());
}

} // namespace vontel::platform
