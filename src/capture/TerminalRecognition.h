#pragma once

#include "platform/WindowManager.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace vontel {

// How a window takes the capture's copy and paste keys.
enum class TerminalKind {
    // Not a terminal: Ctrl+C copies, Ctrl+V pastes.
    none,
    // A terminal known by name that copies and pastes with Shift added (GNOME Terminal, Konsole and the
    // like).
    shiftChords,
    // A terminal with no copy key that is not an interrupt, or one not known well enough to send it one:
    // its selection is the primary selection, and Shift+Insert pastes that. The xterm family, and any
    // other terminal (a terminal view inside an editor: a bare VTE takes Ctrl+Shift+C for Ctrl+C).
    terminalWithoutCopyKey,
    // A window that cannot be told from a terminal: its process cannot be looked at (none known, another
    // machine's, another user's, another pid namespace's, gone). No copy key either, its selection is the
    // primary selection; its paste is Shift+Insert, which terminals and toolkits alike paste with, of
    // the text in both the primary selection and the clipboard, and only what a terminal may be given.
    unknown,
};

// What accessibility shows of a window's focused element.
enum class FocusedElement {
    // Nothing that tells: accessibility not asked or not on, no focused element, or one without text (a
    // drawing area, a terminal view that shows its text to nobody).
    untold,
    terminal,
    // Text the user can change: an editor, a text field.
    editableText,
    // Text only shown: a document, a read-only view.
    text,
    // Nothing that tells holds the focus, and the window shows a terminal: the focus may be there, as
    // far as anything tells.
    besideTerminal,
};

// Tells a terminal by what it is as well as by its name: users set their own window classes and new
// terminals appear every year, and Ctrl+C into any of them is an interrupt. The facts go in this order:
// the focused element (a terminal by its role; an editor by its editable text, even where its process
// also runs a terminal panel), then the class, then a terminal the window shows, then, for a window that
// shows no text, whether its process, on this machine, holds a pseudo-terminal master. A window whose process cannot be looked at
// in time may be one. Main thread.
class TerminalRecognition {
public:
    explicit TerminalRecognition(platform::WindowManager& windows, QString procRoot = QStringLiteral("/proc"),
                                 QString hostName = {});

    // focused: what accessibility shows of the window's focused element, asked unless the window is of
    // the xterm family, which has none. What the window's class and process say is kept until forget().
    TerminalKind kindOf(std::optional<platform::WindowId> window, const std::function<FocusedElement()>& focused);
    // Whether the window's class is one of the xterm family, which has no accessibility to ask.
    bool isXtermFamily(platform::WindowId window);
    // The next question looks at the windows afresh.
    void forget() { m_seen.clear(); }

    // Whether the process holds a pseudo-terminal master; nullopt when that cannot be told in time
    // (the process is gone, not ours to look at or of another pid namespace, or holds more files than can
    // be looked through).
    static std::optional<bool> holdsPseudoTerminalMaster(const QString& procRoot, qint64 processId,
                                                         std::chrono::milliseconds limit);
    // Whether two host names name the same machine, the one written in full and the other not.
    static bool sameHost(const QString& a, const QString& b);

private:
    enum class ByName { other, shiftChords, xtermFamily };
    struct Seen {
        ByName byName = ByName::other;
        bool processLookedAt = false;
        // The process holds a pseudo-terminal master; nullopt when that could not be told.
        std::optional<bool> pseudoTerminal;
    };
    Seen& seen(std::optional<platform::WindowId> window);
    // Looks at the window's process once.
    std::optional<bool> pseudoTerminal(std::optional<platform::WindowId> window, Seen& found);

    platform::WindowManager& m_windows;
    QString m_procRoot;
    QString m_hostName;
    QHash<quint64, Seen> m_seen;
};

} // namespace vontel
