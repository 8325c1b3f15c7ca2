/*
 * Keeps a running list of CLIPBOARD owner changes, gathered on a private Xlib connection. The
 * constructor subscribes to the changes, and readEvents moves what has arrived into m_owners. It
 * runs when the socket becomes readable and again inside mark and sinceMark, which first make a
 * round trip to the server. A caller calls mark, lets things happen, then reads sinceMark.
 */
#include "X11ClipboardOwners.h"

#include <QSocketNotifier>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace vontel::platform {

namespace {

// Far more takeovers than come between a copy and what follows it; past this the oldest go.
constexpr std::size_t kRemembered = 64;

} // namespace

std::unique_ptr<X11ClipboardOwners> X11ClipboardOwners::open() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    int fixesEventBase = 0;
    int fixesErrorBase = 0;
    if (!XFixesQueryExtension(display, &fixesEventBase, &fixesErrorBase)) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::unique_ptr<X11ClipboardOwners>(new X11ClipboardOwners(display, fixesEventBase));
}

X11ClipboardOwners::X11ClipboardOwners(Display* display, int fixesEventBase)
    : m_display(display), m_fixesEventBase(fixesEventBase) {
    XFixesSelectSelectionInput(display, DefaultRootWindow(display), XInternAtom(display, "CLIPBOARD", False),
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    // The server has handled the subscription once this returns, so a takeover after open is
    // reported.
    XSync(display, False);
    m_notifier = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11ClipboardOwners::readEvents);
}

X11ClipboardOwners::~X11ClipboardOwners() {
    // The notifier watches the connection's descriptor, so it goes before the connection closes.
    delete m_notifier;
    XCloseDisplay(m_display);
}

void X11ClipboardOwners::mark() {
    // Without the round trip, a takeover from before the mark could still be on its way and be
    // listed after it.
    XSync(m_display, False);
    readEvents();
    m_owners.clear();
}

// The reference is to the live list: a later mark, or events read from the event loop, change it.
const std::vector<unsigned long>& X11ClipboardOwners::sinceMark() {
    // Whatever happened before this question has reached us once the server has answered it.
    XSync(m_display, False);
    readEvents();
    return m_owners;
}

void X11ClipboardOwners::readEvents() {
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type != m_fixesEventBase + XFixesSelectionNotify)
            continue;
        const auto* notify = reinterpret_cast<const XFixesSelectionNotifyEvent*>(&event);
        const bool set = notify->subtype == XFixesSetSelectionOwnerNotify;
        // With 64 entries held, the 65th pushes out the first.
        if (m_owners.size() >= kRemembered)
            m_owners.erase(m_owners.begin());
        m_owners.push_back(set ? notify->owner : 0);
    }
}

} // namespace vontel::platform
