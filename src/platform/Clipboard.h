#pragma once

#include "platform/ServerTime.h"
#include "platform/WindowManager.h"

#include <QMimeData>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace vontel::platform {

// The clipboard's text as read from the application that owns it.
struct ClipboardText {
    // Nullopt when the clipboard holds no text, or when its owner did not hand it over.
    std::optional<QString> text;
    // The owner did not answer, or not whole, within the read's bounds.
    bool unanswered = false;
};

// What the clipboard held, as far as its owner handed it over.
struct ClipboardContent {
    // Every format read; nullptr when there was none.
    std::unique_ptr<QMimeData> data;
    // The owner, still owning the clipboard, holds formats that could not be read within the read's bounds.
    bool ownerHoldsMore = false;
};

// The desktop clipboard (not the X11 primary selection). Main thread.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // The plain text on the clipboard; nullopt when it holds no text at all. Holds the event loop while
    // another application hands the text over: only for a clipboard this program has just set.
    virtual std::optional<QString> text() const = 0;
    // The same, read without holding the event loop: another application, a separate process, may take
    // its time to hand a large text over, or never answer. Delivered from the event loop within a bound,
    // and not at all once context has gone.
    // at: the time of the event the read answers (the shortcut's key); nullopt for one the server gives
    // as the read starts, later than any copy already made.
    virtual void readText(QObject* context, std::function<void(ClipboardText)> done, std::optional<ServerTime> at) = 0;
    virtual void setText(const QString& text) = 0;
    virtual void clear() = 0;
    // A copy of every format the clipboard offers that its owner hands over within a bound, read without
    // holding the event loop; delivered and timed as readText is.
    virtual void readContent(QObject* context, std::function<void(ClipboardContent)> done,
                             std::optional<ServerTime> at) = 0;
    virtual void setContent(std::unique_ptr<QMimeData> content) = 0;
    // Takes note of what other applications did to the clipboard since our event loop last ran; until
    // then the clipboard may still answer with what we put there ourselves. Runs pending events other
    // than user input and socket notifications.
    virtual void synchronize() = 0;
    // Whether the clipboard still holds what this program put there last.
    virtual bool ownsContent() const = 0;
    // How often another application has taken the clipboard over (on X11 the owner changes the XFixes
    // extension reports), as the event loop has brought them: a copy is read once the count has moved.
    // A count anyone may read, so no user of the clipboard can take it away from another.
    virtual quint64 foreignChanges() const = 0;
    // Remembers from now on which applications take the clipboard over, in the order the server sees
    // them: the first after a copy key is the copy's.
    virtual void markCopy() = 0;
    // Whether, since markCopy(), an application other than the first to take the clipboard over has taken
    // it, as the server has it now, however late the event loop brings the news; our own claims aside.
    // False where that cannot be told. Asks the server only, never an owner.
    virtual bool takenOverAfterTheCopy() = 0;
    // Whether, since markCopy(), the application that made window has taken the clipboard over, as the
    // server has it now: the copy is that application's, never a clipboard keeper's or another's. Asks
    // the server only; nullopt where that cannot be told.
    virtual std::optional<bool> takenOverBy(WindowId window) = 0;
    // Whether a claim made now would be later, as the server counts time, than the latest claim another
    // application made. A claim at the same time is granted, and yet its former owner may ignore it (Qt
    // does) and go on pasting its own copy. Where it would not be later, a later time is asked for, which
    // a call once the event loop has turned finds.
    virtual bool claimWouldBeLater() = 0;
    // When the application that made window last asked this program's clipboard what it holds, as the
    // event loop has brought the requests: a number that grows with every request from any application,
    // 0 where it has not asked lately; nullopt where that cannot be told.
    virtual std::optional<quint64> lastRequestFrom(WindowId window) = 0;
};

} // namespace vontel::platform
