#pragma once

#include "platform/ServerTime.h"
#include "platform/Shortcut.h"

#include <QObject>

#include <memory>
#include <optional>

namespace vontel::platform {

// Holds key combinations globally, for the whole desktop, and reports when one has been pressed.
// Every grab is counted: a combination asked for twice stays held until it is released twice.
// Lives on the main thread.
class ShortcutBackend : public QObject {
    Q_OBJECT
public:
    // The backend for this session: X11 grabs when there is an X11 display, otherwise one that
    // holds nothing. The only place that makes this choice.
    static std::unique_ptr<ShortcutBackend> create();

    virtual void grab(const Shortcut& shortcut) = 0;
    virtual void release(const Shortcut& shortcut) = 0;
    // Whether another program held the combination when it was last grabbed, so it does not reach
    // us; false for a combination not grabbed.
    virtual bool isTakenByOther(const Shortcut&) const { return false; }

signals:
    // The key of a held combination went up after it was pressed with the combination's modifiers;
    // once per press, however long the key was held.
    // pressedAt: the server time of the key press, where the desktop gives one.
    void activated(const vontel::platform::Shortcut& shortcut, std::optional<vontel::platform::ServerTime> pressedAt);
};

} // namespace vontel::platform
