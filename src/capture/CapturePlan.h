#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vontel {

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

// What the facts say a window is, as far as they agree.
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
    // A terminal view of Konsole's terminal part inside another application (Kate's or Dolphin's terminal
    // panel): its selection is the primary selection, and it pastes with Ctrl+Shift+V; its host may bind
    // Shift+Insert as well, and then neither pastes with it.
    terminalPart,
    // Editable text in the focus of a process that holds a pseudo-terminal master or cannot be looked
    // at: an editor, or a terminal whose input is a text field (a web terminal, an IDE's). Its text
    // shown selected through accessibility is an editor's; otherwise it is taken as unknown is.
    editorOrTerminal,
    // A window that cannot be told from a terminal: its process cannot be looked at (none known, another
    // machine's, another user's, another pid namespace's, gone, or not the one the window says made it).
    // No copy key either, its selection is the primary selection; its paste is Shift+Insert, which
    // terminals and toolkits alike paste with, of the text in both the primary selection and the
    // clipboard, and only what a terminal may be given.
    unknown,
};

// What is known of the window a capture or a paste goes to, gathered once for it.
struct WindowFacts {
    enum class Named { other, shiftChordTerminal, xtermFamily };

    // There is an active window to look at.
    bool window = true;
    // What the window's class names it.
    Named named = Named::other;
    // The process of the window's client as the X server names it (X-Resource), where it numbers as we do.
    std::optional<qint64> serverProcess;
    // The process the window says made it (_NET_WM_PID).
    std::optional<qint64> claimedProcess;
    // The machine the window says its client runs on (WM_CLIENT_MACHINE) is this one.
    bool thisMachine = true;
    // Whether the server's process holds a pseudo-terminal master; nullopt where that was not or could
    // not be told (another pid namespace, gone, too many files).
    std::optional<bool> pseudoTerminal;
    // The process has Konsole's terminal part loaded (an editor's or a file manager's terminal panel).
    bool konsolePart = false;
    FocusedElement focused = FocusedElement::untold;
    // The focused element is a password field.
    bool password = false;
    // For a paste: accessibility shows the captured text selected in the focused element.
    bool selectionShown = false;
    // Accessibility shows the focused element's caret and no selection: nothing is selected there.
    bool caretOnly = false;
    // The keyboard's focus, or a window inside this one, belongs to another client (XEmbed: a terminal
    // held in another application's window), where the keys land and nothing else was looked at.
    bool anotherClientInside = false;
    // The primary selection was claimed after the user's last click or key press before the capture: it
    // is what is selected now, not what its owner has kept since.
    bool selectionCurrent = false;

    // The process behind the window is known: the server, the window and the machine agree on it, and
    // it was looked at.
    bool processKnown() const {
        return window && serverProcess && serverProcess == claimedProcess && thisMachine && pseudoTerminal;
    }
    friend bool operator==(const WindowFacts&, const WindowFacts&) = default;
};

// The steps a capture and a paste take in a window, decided from its facts alone: a key whose meaning
// differs between a terminal and other windows goes only where the facts agree on what the window is,
// and where they do not, the way that cannot hurt is taken (the primary selection read, the result left
// on the clipboard unless it can only be typed).
struct CapturePlan {
    // How the capture takes what accessibility did not give.
    enum class Copy {
        // Nothing is read nor typed: a password field, or a primary selection older than the user's last
        // press where the facts allow no copy key.
        nothing,
        copyKey,
        shiftCopyKey,
        // No key: the primary selection the window's application owns, claimed since the user's last press.
        primarySelection,
    };
    // How a Replace types the result.
    enum class Paste {
        nothing,
        pasteKey,
        shiftPasteKey,
        // The result offered as the primary selection, and Shift+Insert.
        selectionShiftInsert,
        // The same with the result on the clipboard too, for a window that may paste either.
        bothShiftInsert,
    };

    TerminalKind kind = TerminalKind::unknown;
    Copy copy = Copy::primarySelection;
    Paste paste = Paste::bothShiftInsert;
    // Only a single line of visible text may be typed: the window may run what it is given.
    bool singleVisibleLine = true;
    friend bool operator==(const CapturePlan&, const CapturePlan&) = default;
};

CapturePlan planFor(const WindowFacts& facts);

// For logs and tests.
QString describe(const WindowFacts& facts);
QString describe(const CapturePlan& plan);

} // namespace vontel
