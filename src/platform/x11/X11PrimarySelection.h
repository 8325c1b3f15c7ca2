#pragma once

#include "platform/PrimarySelection.h"
#include "platform/x11/CaptureDisplay.h"
#include "platform/x11/X11ClientProcess.h"
#include "platform/x11/X11SelectionOwners.h"

#include <QMetaObject>

#include <chrono>
#include <memory>
#include <vector>

namespace vontel::platform {

// Reads the primary selection on a worker with an X connection of its own, so the wait for its owner
// holds neither Qt's event loop nor the main thread; offers text as the selection through Qt, which
// serves the requests. Main thread.
class X11PrimarySelection : public PrimarySelection {
public:
    X11PrimarySelection();
    ~X11PrimarySelection() override;

    void readTextOwnedBy(WindowId window, QObject* context, std::function<void(std::optional<QString>)> done,
                         std::optional<ServerTime> at) override;
    bool isOwnedBy(WindowId window) override;
    bool isKnownToTake(WindowId window) override;
    std::optional<std::chrono::steady_clock::time_point> takenOverAt() const override { return m_takenOver; }
    bool clickedSinceTaken() override { return !m_selectionOwners || m_selectionOwners->clickedSincePrimaryTaken(); }
    bool claimedSinceLastPress(std::optional<ServerTime> before) override {
        return m_selectionOwners && m_selectionOwners->primaryClaimedSinceLastPress(before);
    }
    void setText(const QString& text) override;
    bool offersText() override;

private:
    bool sameClient(xcb_window_t a, xcb_window_t b) const;
    // The selection's owner when the application of window owns it, from any of its connections.
    std::optional<xcb_window_t> ownerOf(WindowId window);
    // Keeps owner as the window of an application that takes the selection.
    void noteOwner(xcb_window_t owner);

    CaptureDisplay m_display;
    X11ClientProcess m_processes{m_display.connection()};
    std::optional<std::chrono::steady_clock::time_point> m_takenOver;
    // The last window of each other client seen owning the selection.
    std::vector<xcb_window_t> m_owners;
    std::shared_ptr<X11SelectionOwners> m_selectionOwners = X11SelectionOwners::shared();
    QMetaObject::Connection m_changed;
};

} // namespace vontel::platform
