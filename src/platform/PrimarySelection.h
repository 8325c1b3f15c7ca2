#pragma once

#include "platform/ServerTime.h"
#include "platform/WindowManager.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QObject;

namespace vontel::platform {

// The X11 primary selection: the text an application has selected right now, readable without a copy
// and without touching the clipboard. Main thread.
class PrimarySelection {
public:
    virtual ~PrimarySelection() = default;

    // The selected text, only when the application that owns window also owns the selection, from any
    // of its connections (the same process, or the same client over the network): a selection left in
    // another application says nothing about this one. Nullopt otherwise, and when the owner offers no
    // text or does not answer in time. Read without holding the event loop, however
    // long the owner takes; delivered from the event loop, and not at all once context has gone.
    // at: as for Clipboard::readText.
    virtual void readTextOwnedBy(WindowId window, QObject* context, std::function<void(std::optional<QString>)> done,
                                 std::optional<ServerTime> at) = 0;
    // Whether the application that owns window owns the selection; asks the server only, never the owner.
    virtual bool isOwnedBy(WindowId window) = 0;
    // Whether the application that owns window is known to make its selections the primary selection: it
    // owns it now, or has owned it since this program started, as the event loop has brought the news.
    // Asks the server only.
    virtual bool isKnownToTake(WindowId window) = 0;
    // When another application last took the selection, a selection of its own made or changed, as the
    // event loop has brought the news; nullopt when none has since this program started.
    virtual std::optional<std::chrono::steady_clock::time_point> takenOverAt() const = 0;
    // Whether a pointer button has been pressed since the selection last changed hands, as far as the
    // server has told until now: a click clears the selection of most applications, and some go on
    // owning it (a PDF reader). True when that cannot be told.
    virtual bool clickedSinceTaken() = 0;
    // Whether the selection's owner claimed it at or after the user's last click or key press (a modifier
    // key's aside) that came before the server time `before` (until now where none is given), as the
    // server's order tells: a selection still owned since is not one made now, as applications keep
    // owning theirs once it is cleared. False when that cannot be told (no claim seen since this program
    // started, no raw input to watch).
    virtual bool claimedSinceLastPress(std::optional<ServerTime> before) = 0;
    // Offers text as the selection, for a terminal that pastes the selection rather than the clipboard.
    // Served from the event loop. The server refuses the claim while another owner's is newer than the
    // last time this program has seen; a later claim, once the event loop has brought a later time,
    // succeeds.
    virtual void setText(const QString& text) = 0;
    // Whether the selection is ours, as the server says.
    virtual bool offersText() = 0;
};

} // namespace vontel::platform
