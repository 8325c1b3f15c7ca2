/*
 * Watches the primary selection and the clipboard over one Xlib connection, along with raw button
 * and key presses where XInput 2 is there, and answers questions about which came first.
 * readEvents is the centre: it drains the connection, updates the record of the selection
 * concerned, the click flag and the list of press times, and emits changed. The questions that
 * need fresh state call it with catchUp set, the notifier without. Separately, nativeEventFilter
 * notes the times of presses Qt receives, so that presses meant for this application can be left
 * out when a claim is compared with the last press.
 */
#include "X11SelectionOwners.h"

#include "platform/x11/X11Connection.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <cstring>

#include "platform/x11/XInputRawPresses.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>
#include <xcb/xcb.h>


namespace vontel::platform {

namespace {

// Far more changes than come between a copy and what follows it; past this the oldest go.
constexpr std::size_t kRemembered = 64;
// The left, middle and right buttons; the wheel's are buttons too, and clear nothing.
constexpr int kFirstButton = 1;
constexpr int kLastButton = 3;
// Presses come between a selection and the shortcut's own press: a few are enough to find the last
// before it.
constexpr std::size_t kPressesRemembered = 32;

} // namespace

std::shared_ptr<X11SelectionOwners> X11SelectionOwners::shared() {
    // Held weakly, so the watcher lives as long as some caller keeps it; after that, or after a
    // failure, the next call tries to open a new one.
    static std::weak_ptr<X11SelectionOwners> current;
    if (auto watcher = current.lock())
        return watcher;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    int fixesEventBase = 0;
    int fixesErrorBase = 0;
    if (!XFixesQueryExtension(display, &fixesEventBase, &fixesErrorBase)) {
        XCloseDisplay(display);
        return nullptr;
    }
    // An opcode of 0 means no XInput 2 throughout the class: no presses are recorded, and the
    // questions about them return fixed answers.
    std::shared_ptr<X11SelectionOwners> watcher(
        new X11SelectionOwners(display, fixesEventBase, xinput2Opcode(display)));
    current = watcher;
    return watcher;
}

X11SelectionOwners::X11SelectionOwners(Display* display, int fixesEventBase, int inputOpcode)
    : m_display(display), m_fixesEventBase(fixesEventBase), m_inputOpcode(inputOpcode) {
    const Window root = DefaultRootWindow(display);
    m_primary.atom = XA_PRIMARY;
    m_clipboard.atom = XInternAtom(display, "CLIPBOARD", False);
    for (const unsigned long atom : {m_primary.atom, m_clipboard.atom})
        XFixesSelectSelectionInput(display, root, atom,
                                   XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
    if (m_inputOpcode != 0)
        selectRawEvents(display, root, {XI_RawButtonPress, XI_RawKeyPress});
    // The map holds max_keypermod keycodes for each of 8 modifiers, 32 slots when that is 4, with
    // 0 for an empty slot. The keys are kept so that pressing a modifier is not recorded as a
    // press.
    if (XModifierKeymap* modifiers = XGetModifierMapping(display)) {
        for (int i = 0; i < 8 * modifiers->max_keypermod; ++i) {
            if (modifiers->modifiermap[i] != 0)
                m_modifierKeys.push_back(modifiers->modifiermap[i]);
        }
        XFreeModifiermap(modifiers);
    }
    XSync(display, False);
    m_notifier = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readEvents(); });
    // The filter shows presses delivered to this application, which the raw events do not tell
    // apart from those made elsewhere.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installNativeEventFilter(this);
}

X11SelectionOwners::~X11SelectionOwners() {
    // The application may be gone already when the last holder lets go.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    delete m_notifier;
    XCloseDisplay(m_display);
}

// Counts only what has been read so far, with no round trip to the server.
quint64 X11SelectionOwners::takeovers(Selection selection) const {
    return selection == Selection::primary ? m_primary.takeovers : m_clipboard.takeovers;
}

// Returns 0 until another client has been seen taking the selection.
ServerTime X11SelectionOwners::latestForeignClaim(Selection selection) {
    readEvents(true);
    return watched(selection).latestForeignClaim;
}

// Catching up first keeps changes from before the mark out of the cleared list.
void X11SelectionOwners::mark(Selection selection) {
    readEvents(true);
    watched(selection).sinceMark.clear();
}

// The reference is to the live list, which later events and the next mark change.
const std::vector<X11SelectionOwners::Change>& X11SelectionOwners::sinceMark(Selection selection) {
    readEvents(true);
    return watched(selection).sinceMark;
}

bool X11SelectionOwners::clickedSincePrimaryTaken() {
    if (m_inputOpcode == 0)
        return true;
    readEvents(true);
    return m_clicked;
}

bool X11SelectionOwners::primaryClaimedSinceLastPress(std::optional<ServerTime> before) {
    if (m_inputOpcode == 0)
        return false;
    readEvents(true);
    // Empty when the last change seen was our own claim or the loss of an owner, or when none has
    // been seen.
    if (!m_primaryClaimed)
        return false;
    // The newest press that is earlier than before, if given, and did not reach us decides. With
    // that press at 1000, a claim dated 1000 or 1200 gives true and one dated 900 gives false. If
    // none qualifies, the answer is true only while the list is not full, since a full one may
    // already have dropped an older press.
    for (auto press = m_presses.rbegin(); press != m_presses.rend(); ++press) {
        if ((before && !serverTimeLater(*before, *press)) || reachedUs(*press))
            continue;
        // An application claims its selection with the time of the press that made it, or a later one.
        return !serverTimeLater(*press, *m_primaryClaimed);
    }
    // No press remembered before it: the claim, seen since the watcher started, is the newer.
    return m_presses.size() < kPressesRemembered;
}

// A press is recognised by its server time alone, which the raw event and the one Qt receives are
// expected to share.
bool X11SelectionOwners::reachedUs(ServerTime press) const {
    return std::find(m_ownPresses.begin(), m_ownPresses.end(), press) != m_ownPresses.end();
}

// Only listens: it returns false on each path, so Qt goes on to handle the event.
bool X11SelectionOwners::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Drops the top bit, which marks an event sent by another client.
    const uint8_t type = event->response_type & 0x7f;
    std::optional<ServerTime> at;
    if (type == XCB_KEY_PRESS || type == XCB_BUTTON_PRESS) {
        // A key press and a button press share their layout.
        at = ServerTime(reinterpret_cast<const xcb_key_press_event_t*>(event)->time);
    } else if (type == XCB_GE_GENERIC && m_inputOpcode != 0) {
        // Qt takes the pointer's presses through XInput 2: the device event's type, then its time, follow
        // the generic header.
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (generic->extension == m_inputOpcode && (generic->event_type == XI_KeyPress ||
                                                    generic->event_type == XI_ButtonPress)) {
            quint32 time = 0;
            // The time lies at byte 12: 8 bytes of header, then 2 of event type and 2 of device
            // id. Copying avoids reading it through a pointer of another type.
            std::memcpy(&time, reinterpret_cast<const char*>(event) + 12, sizeof time);
            at = ServerTime(time);
        }
    }
    if (at) {
        if (m_ownPresses.size() >= kPressesRemembered)
            m_ownPresses.pop_front();
        m_ownPresses.push_back(*at);
    }
    return false;
}

void X11SelectionOwners::readEvents(bool catchUp) {
    // Whatever happened before this question has reached us once the server has answered it.
    if (catchUp)
        XSync(m_display, False);
    // May be null, and then no change counts as ours.
    xcb_connection_t* qt = qtX11Connection();
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == m_fixesEventBase + XFixesSelectionNotify) {
            const auto* notify = reinterpret_cast<const XFixesSelectionNotifyEvent*>(&event);
            // Only two selections are subscribed to, so what is not primary is the clipboard.
            const Selection selection = notify->selection == m_primary.atom ? Selection::primary : Selection::clipboard;
            Watched& seen = watched(selection);
            Change change;
            change.selection = selection;
            change.owner = notify->subtype == XFixesSetSelectionOwnerNotify ? notify->owner : 0;
            change.at = ServerTime(notify->timestamp);
            // The time the owner took the selection, as opposed to the time of this event; claims
            // are compared with presses by this one.
            change.ownedSince = ServerTime(notify->selection_timestamp);
            change.ours = qt && madeOver(qt, xcb_window_t(change.owner));
            if (change.owner != 0 && !change.ours) {
                ++seen.takeovers;
                // Moves forward only: a change with an older claim time leaves the latest as it
                // is. 0 stands for none yet.
                if (seen.latestForeignClaim == 0 || serverTimeLater(change.ownedSince, seen.latestForeignClaim))
                    seen.latestForeignClaim = change.ownedSince;
            }
            if (seen.sinceMark.size() >= kRemembered)
                seen.sinceMark.erase(seen.sinceMark.begin());
            seen.sinceMark.push_back(change);
            if (selection == Selection::primary) {
                m_clicked = false;
                // A claim of our own or a lost owner must also wipe the earlier foreign claim, or
                // primaryClaimedSinceLastPress would answer for a selection no longer held.
                m_primaryClaimed.reset();
                if (change.owner != 0 && !change.ours)
                    m_primaryClaimed = change.ownedSince;
            }
            // Emitted after the records are updated, so a slot that asks this object sees the
            // change. If it reads events itself, the loop just goes on with what is left.
            emit changed(change);
            continue;
        }
        XGenericEventCookie* cookie = &event.xcookie;
        // XGetEventData is tried last, so that a skipped event leaves nothing to free.
        if (m_inputOpcode == 0 || cookie->type != GenericEvent || cookie->extension != m_inputOpcode ||
            !XGetEventData(m_display, cookie))
            continue;
        const auto pressed = [this](ServerTime at) {
            if (m_presses.size() >= kPressesRemembered)
                m_presses.pop_front();
            m_presses.push_back(at);
        };
        if (cookie->evtype == XI_RawButtonPress) {
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            if (raw->detail >= kFirstButton && raw->detail <= kLastButton) {
                // Only buttons set the flag; key presses go into the list of times alone.
                m_clicked = true;
                pressed(ServerTime(raw->time));
            }
        }
        else if (cookie->evtype == XI_RawKeyPress) {
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            // For a key press, detail is the keycode. Holding Ctrl and pressing C records one
            // press, that of C.
            if (std::find(m_modifierKeys.begin(), m_modifierKeys.end(), raw->detail) == m_modifierKeys.end())
                pressed(ServerTime(raw->time));
        }
        XFreeEventData(m_display, cookie);
    }
}

} // namespace vontel::platform
