#pragma once

#include "platform/PrimarySelection.h"
#include "platform/x11/CaptureDisplay.h"

#include <chrono>

namespace vontel::platform {

// Reads the primary selection over our own X connection, so the wait for its owner never runs Qt's
// event loop; offers text as the selection through Qt, which serves the requests. Main thread.
class X11PrimarySelection : public PrimarySelection {
public:
    X11PrimarySelection();
    ~X11PrimarySelection() override;

    std::optional<QString> textOwnedBy(WindowId window) override;
    bool isOwnedBy(WindowId window) override;
    void setText(const QString& text) override;
    bool offersText() override;

private:
    bool sameClient(xcb_window_t a, xcb_window_t b) const;
    // The selection's owner when the application of window owns it.
    std::optional<xcb_window_t> ownerOf(WindowId window);
    std::optional<QString> convert(xcb_atom_t target, std::chrono::steady_clock::time_point deadline);
    // Waits for the next event matching accept, at most until deadline; nullptr then.
    xcb_generic_event_t* waitFor(std::chrono::steady_clock::time_point deadline,
                                 bool (*accept)(const xcb_generic_event_t*, xcb_window_t));

    CaptureDisplay m_display;
    xcb_window_t m_requestor = XCB_WINDOW_NONE;
};

} // namespace vontel::platform
