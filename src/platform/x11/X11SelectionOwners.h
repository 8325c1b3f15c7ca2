#pragma once

#include "platform/ServerTime.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;
struct _XDisplay;

namespace vontel::platform {

// Who takes the primary selection and the clipboard, as the server reports each change of owner
// (XFixes) in its own order, with the pointer's button presses (XInput 2) in between, over one
// connection of its own: what came before a question is known by its answer, however late Qt's event
// loop brings the news. One per process, shared by whoever watches a selection. Main thread.
class X11SelectionOwners : public QObject, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    enum class Selection { primary, clipboard };
    struct Change {
        Selection selection = Selection::clipboard;
        // None (0) where the owner let the selection go or went.
        unsigned long owner = 0;
        // The server's time of the change, and the time the owner claimed the selection at.
        ServerTime at = 0;
        ServerTime ownedSince = 0;
        // The owner was made by this program's Qt connection: a claim of ours.
        bool ours = false;
    };

    // The watcher every user shares; none when the display cannot be opened or lacks XFixes.
    static std::shared_ptr<X11SelectionOwners> shared();
    ~X11SelectionOwners() override;

    // How often another client has taken the selection, as the event loop has brought the news; a
    // selection emptied or claimed by us counts not.
    quint64 takeovers(Selection selection) const;
    // When another client last claimed the selection, by the server's time of its claim, as the server
    // has it now; 0 when none has since the watcher started.
    ServerTime latestForeignClaim(Selection selection);
    // Forgets the changes seen until now; those that come after are remembered.
    void mark(Selection selection);
    // The changes since the mark, the first first, as the server has them now.
    const std::vector<Change>& sinceMark(Selection selection);
    // Whether a pointer button has been pressed since the primary selection last changed hands, as far as
    // the server has told until now. True as well until a change has been seen, or without XInput 2.
    bool clickedSincePrimaryTaken();
    // Whether the primary selection's owner claimed it at or after the last press of a pointer button or
    // of a key other than a modifier that came before the server time `before` (until now where none is
    // given). Presses that went to this program's own windows count not: they change no other
    // application's selection. False where the last change seen was no claim by another client, or
    // without XInput 2.
    bool primaryClaimedSinceLastPress(std::optional<ServerTime> before);

signals:
    // Each change, as the event loop or a question brings it.
    void changed(const vontel::platform::X11SelectionOwners::Change& change);

private:
    X11SelectionOwners(_XDisplay* display, int fixesEventBase, int inputOpcode);
    // Reads whatever the server has sent; with catchUp, once it has answered a question asked now.
    void readEvents(bool catchUp = false);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    bool reachedUs(ServerTime press) const;

    struct Watched {
        unsigned long atom = 0;
        quint64 takeovers = 0;
        ServerTime latestForeignClaim = 0;
        std::vector<Change> sinceMark;
    };
    Watched& watched(Selection selection) { return selection == Selection::primary ? m_primary : m_clipboard; }

    _XDisplay* m_display;
    int m_fixesEventBase;
    // Zero without XInput 2.
    int m_inputOpcode;
    QSocketNotifier* m_notifier = nullptr;
    Watched m_primary;
    Watched m_clipboard;
    bool m_clicked = true;
    // When the owner of the primary selection claimed it; none where it was let go, taken by us, or no
    // change has been seen.
    std::optional<ServerTime> m_primaryClaimed;
    // The latest presses' server times, the last last.
    std::deque<ServerTime> m_presses;
    // The server times of the latest presses Qt brought to this program's windows, the shortcut's too.
    std::deque<ServerTime> m_ownPresses;
    // The keycodes of the modifier keys, whose presses change no selection (the shortcut's own).
    std::vector<unsigned char> m_modifierKeys;
};

} // namespace vontel::platform
