#pragma once

#include <QString>

namespace vontel {

// Why a Replace's paste happened or not; every outcome but pasted, pasteKeySent and unconfirmed leaves
// the text on the clipboard only, except clipboardKept and clipboardTaken, where another application holds
// the clipboard.
enum class PasteOutcome {
    pasted,
    // Shift+Insert went to a window that cannot be told from a terminal, with the text as its selection
    // and on the clipboard; whether that window pasted it is not known.
    pasteKeySent,
    windowUnreachable,
    noLongerSelected,
    // The result holds a line break or another control character, which a terminal would run or obey.
    refusedByTerminal,
    // The application the check copied from kept the clipboard: the result could not be put back.
    clipboardKept,
    // Another application set the clipboard meanwhile, and it is left as it is.
    clipboardTaken,
    // A terminal pasting the primary selection kept its own, which its paste would have brought instead.
    selectionKept,
    nothingToPaste,
    // The focus is on something that takes no text (a page tab, a menu): its copy and paste keys may still
    // reach a text that is not showing.
    noTextField,
    // A capture or another paste was still running; told once it has ended.
    interrupted,
    // The focus is on a password field, which is never typed into.
    passwordField,
    // A key of the user's was pressed after the Replace was asked, or stayed down: the paste key would
    // have gone in among the user's keys (a shell takes a paste right after an Escape as keys of its own).
    keysPressed,
    // The paste key went to a terminal whose text accessibility shows, and the text did not show there:
    // it may not have arrived (a key its application binds twice pastes nothing), or the text read may
    // no longer follow the screen (a terminal panel once it has scrolled).
    unconfirmed,
};

// The outcome's name, as the log gives it.
inline QString describe(PasteOutcome outcome) {
    switch (outcome) {
    case PasteOutcome::pasted: return QStringLiteral("pasted");
    case PasteOutcome::pasteKeySent: return QStringLiteral("pasteKeySent");
    case PasteOutcome::windowUnreachable: return QStringLiteral("windowUnreachable");
    case PasteOutcome::noLongerSelected: return QStringLiteral("noLongerSelected");
    case PasteOutcome::refusedByTerminal: return QStringLiteral("refusedByTerminal");
    case PasteOutcome::clipboardKept: return QStringLiteral("clipboardKept");
    case PasteOutcome::clipboardTaken: return QStringLiteral("clipboardTaken");
    case PasteOutcome::selectionKept: return QStringLiteral("selectionKept");
    case PasteOutcome::nothingToPaste: return QStringLiteral("nothingToPaste");
    case PasteOutcome::noTextField: return QStringLiteral("noTextField");
    case PasteOutcome::interrupted: return QStringLiteral("interrupted");
    case PasteOutcome::passwordField: return QStringLiteral("passwordField");
    case PasteOutcome::keysPressed: return QStringLiteral("keysPressed");
    case PasteOutcome::unconfirmed: return QStringLiteral("unconfirmed");
    }
    return QStringLiteral("unknown");
}

} // namespace vontel
