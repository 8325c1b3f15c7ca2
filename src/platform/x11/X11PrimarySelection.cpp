#include "X11PrimarySelection.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11SelectionReader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace vontel::platform {

using namespace std::chrono_literals;

namespace {

// The owner is another process, which may be busy: it gets as long to answer as it would to copy, and a
// large text in pieces each within as long.
constexpr std::chrono::milliseconds kConversionQuiet = 1500ms;

} // namespace

X11PrimarySelection::X11PrimarySelection() {
    // Every claim of the selection by another client comes with a selection of its own made or changed.
    const auto taken = [this](const X11SelectionOwners::Change& change) {
        if (change.selection != X11SelectionOwners::Selection::primary || change.owner == 0 || change.ours)
            return;
        m_takenOver = std::chrono::steady_clock::now();
        noteOwner(xcb_window_t(change.owner));
    };
    if (m_selectionOwners)
        m_changed = QObject::connect(m_selectionOwners.get(), &X11SelectionOwners::changed, taken);
    if (m_display.isValid())
        noteOwner(selectionOwner(m_display.connection(), XCB_ATOM_PRIMARY));
}

X11PrimarySelection::~X11PrimarySelection() { QObject::disconnect(m_changed); }

bool X11PrimarySelection::sameClient(xcb_window_t a, xcb_window_t b) const {
    // The server hands each client one block of resource ids; the bits above the mask name the client.
    const uint32_t mask = xcb_get_setup(m_display.connection())->resource_id_mask;
    return (a & ~mask) == (b & ~mask);
}

std::optional<xcb_window_t> X11PrimarySelection::ownerOf(WindowId window) {
    if (!m_display.isValid() || window.value == 0)
        return std::nullopt;
    const xcb_window_t ownerWindow = selectionOwner(m_display.connection(), XCB_ATOM_PRIMARY);
    if (!m_processes.sameApplication(ownerWindow, static_cast<xcb_window_t>(window.value)))
        return std::nullopt;
    return ownerWindow;
}

void X11PrimarySelection::readTextOwnedBy(WindowId window, QObject* context,
                                          std::function<void(std::optional<QString>)> done,
                                          std::optional<ServerTime> at) {
    // Asking the server alone takes no time: a worker and its connection only for a selection to read.
    if (!isOwnedBy(window)) {
        QTimer::singleShot(0, context, [done = std::move(done)] { done(std::nullopt); });
        return;
    }
    // The owner may have changed meanwhile: asked again on the worker's connection, right before the read.
    QtConcurrent::run([window = quint32(window.value), at] {
        return readSelectionText("PRIMARY", kConversionQuiet, window, std::chrono::seconds(5), at);
    }).then(context, [done = std::move(done)](std::optional<QString> text) { done(std::move(text)); });
}

bool X11PrimarySelection::isOwnedBy(WindowId window) { return ownerOf(window).has_value(); }

void X11PrimarySelection::noteOwner(xcb_window_t owner) {
    if (!m_display.isValid() || owner == XCB_WINDOW_NONE)
        return;
    std::erase_if(m_owners, [&](xcb_window_t known) { return sameClient(known, owner); });
    m_owners.push_back(owner);
}

bool X11PrimarySelection::isKnownToTake(WindowId window) {
    if (isOwnedBy(window))
        return true;
    if (!m_display.isValid() || window.value == 0)
        return false;
    xcb_connection_t* c = m_display.connection();
    const auto client = static_cast<xcb_window_t>(window.value);
    bool known = false;
    std::erase_if(m_owners, [&](xcb_window_t owner) {
        if (known || !m_processes.sameApplication(owner, client))
            return false;
        // The server hands a departed client's ids to the next one: its window gone, the note goes.
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, owner), nullptr));
        known = attributes != nullptr;
        return !known;
    });
    return known;
}

void X11PrimarySelection::setText(const QString& text) {
    QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
}

bool X11PrimarySelection::offersText() {
    xcb_connection_t* qt = qtX11Connection();
    if (!qt || !QGuiApplication::clipboard()->ownsSelection())
        return false;
    return madeOver(qt, selectionOwner(qt, XCB_ATOM_PRIMARY));
}

} // namespace vontel::platform
