/*
 * Follows two kinds of events on one Xlib connection, changes of the primary selection's owner and
 * raw button presses, and folds them into the single flag m_clicked. An owner change clears it and
 * a press of one of the three main buttons sets it, so the later of the two decides. readEvents
 * does this both from the socket notifier and from clickedSinceTaken, which first waits for the
 * server to catch up. The order holds only because both kinds share one connection.
 */
#include "X11SelectionClickWatch.h"

#include <QSocketNotifier>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>

#include <array>

namespace vontel::platform {

namespace {

// The left, middle and right buttons; the wheel's are buttons too, and clear nothing.
constexpr int kFirstButton = 1;
constexpr int kLastButton = 3;

} // namespace

std::unique_ptr<X11SelectionClickWatch> X11SelectionClickWatch::open() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    int inputOpcode = 0;
    int event = 0;
    int error = 0;
    // The version asked for goes in here, and XIQueryVersion overwrites it with what the server
    // supports.
    int major = 2;
    int minor = 2;
    int fixesEventBase = 0;
    int fixesErrorBase = 0;
    if (!XQueryExtension(display, "XInputExtension", &inputOpcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success || major < 2 ||
        !XFixesQueryExtension(display, &fixesEventBase, &fixesErrorBase)) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::unique_ptr<X11SelectionClickWatch>(new X11SelectionClickWatch(display, inputOpcode, fixesEventBase));
}

X11SelectionClickWatch::X11SelectionClickWatch(Display* display, int inputOpcode, int fixesEventBase)
    : m_display(display), m_inputOpcode(inputOpcode), m_fixesEventBase(fixesEventBase) {
    const Window root = DefaultRootWindow(display);
    XFixesSelectSelectionInput(display, root, XA_PRIMARY,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    // One bit for each event type, all clear, so only the raw button press is asked for.
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
    XISetMask(bits.data(), XI_RawButtonPress);
    XIEventMask mask;
    // Master devices only: asking for the physical devices too would report one press more than
    // once.
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = int(bits.size());
    mask.mask = bits.data();
    XISelectEvents(display, root, &mask, 1);
    XSync(display, False);
    m_notifier = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11SelectionClickWatch::readEvents);
}

X11SelectionClickWatch::~X11SelectionClickWatch() {
    // The notifier must stop watching the descriptor before XCloseDisplay closes it.
    delete m_notifier;
    XCloseDisplay(m_display);
}

bool X11SelectionClickWatch::clickedSinceTaken() {
    // Whatever happened before this question has reached us once the server has answered it.
    XSync(m_display, False);
    readEvents();
    return m_clicked;
}

void X11SelectionClickWatch::readEvents() {
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == m_fixesEventBase + XFixesSelectionNotify) {
            // The selection losing its owner clears the flag too, not only a new owner.
            m_clicked = false;
            continue;
        }
        XGenericEventCookie* cookie = &event.xcookie;
        // XGetEventData comes last, so an event skipped by the earlier tests has no data to free;
        // one that passes is freed below.
        if (cookie->type != GenericEvent || cookie->extension != m_inputOpcode || !XGetEventData(m_display, cookie))
            continue;
        if (cookie->evtype == XI_RawButtonPress) {
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            // For a button press, detail is the button's number: 1 to 3 count, while the wheel's 4
            // and 5 do not.
            if (raw->detail >= kFirstButton && raw->detail <= kLastButton)
                m_clicked = true;
        }
        XFreeEventData(m_display, cookie);
    }
}

} // namespace vontel::platform
