#include "CapturePlan.h"

#include <QStringList>

namespace vontel {

namespace {

TerminalKind kindOf(const WindowFacts& facts) {
    using Named = WindowFacts::Named;
    // The xterm family has no accessibility to ask and no copy key: its class settles it.
    if (facts.named == Named::xtermFamily)
        return TerminalKind::terminalWithoutCopyKey;
    const bool known = facts.processKnown();
    const bool pseudoTerminal = known && *facts.pseudoTerminal;
    // The keys land in another client (an embedded terminal), which nothing here has looked at.
    if (facts.anotherClientInside && facts.focused != FocusedElement::terminal)
        return TerminalKind::unknown;
    switch (facts.focused) {
    // One known by name binds its own Shift chords; a terminal view inside another application may not,
    // unless its process runs the one terminal part known to.
    case FocusedElement::terminal:
        if (facts.named != Named::shiftChordTerminal && pseudoTerminal && facts.konsolePart)
            return TerminalKind::terminalPart;
        [[fallthrough]];
    case FocusedElement::besideTerminal:
        return facts.named == Named::shiftChordTerminal ? TerminalKind::shiftChords : TerminalKind::terminalWithoutCopyKey;
    // A text field may be a terminal's input (a web terminal, an IDE's) where a pseudo-terminal may be
    // behind it.
    case FocusedElement::editableText:
        return known && !pseudoTerminal ? TerminalKind::none : TerminalKind::editorOrTerminal;
    case FocusedElement::text:
    case FocusedElement::untold: break;
    }
    if (!known)
        return TerminalKind::unknown;
    if (facts.named == Named::shiftChordTerminal)
        return pseudoTerminal ? TerminalKind::shiftChords : TerminalKind::unknown;
    // A terminal shows its text as a terminal or not at all; text shown beside a pseudo-terminal may be
    // either.
    if (facts.focused == FocusedElement::text)
        return pseudoTerminal ? TerminalKind::unknown : TerminalKind::none;
    // A window that tells nothing may show a terminal whose pseudo-terminal another process holds (a web
    // terminal's server).
    return pseudoTerminal ? TerminalKind::terminalWithoutCopyKey : TerminalKind::unknown;
}

// The copy key goes only to an editor whose selection accessibility shows and cannot read; anywhere
// else the primary selection is taken, and only one made since the user's last press.
CapturePlan::Copy copyFor(const WindowFacts& facts, TerminalKind kind, CapturePlan::Copy key) {
    if (kind == TerminalKind::shiftChords || (kind == TerminalKind::none && facts.focused == FocusedElement::editableText &&
                                              !facts.caretOnly))
        return key;
    return facts.selectionCurrent ? CapturePlan::Copy::primarySelection : CapturePlan::Copy::nothing;
}

} // namespace

CapturePlan planFor(const WindowFacts& facts) {
    using Copy = CapturePlan::Copy;
    using Paste = CapturePlan::Paste;
    if (facts.password)
        return CapturePlan{TerminalKind::none, Copy::nothing, Paste::nothing, false};
    const TerminalKind kind = kindOf(facts);
    const auto steps = [&](Copy key, Paste paste, bool singleVisibleLine) {
        return CapturePlan{kind, copyFor(facts, kind, key), paste, singleVisibleLine};
    };
    switch (kind) {
    case TerminalKind::none: return steps(Copy::copyKey, Paste::pasteKey, false);
    case TerminalKind::shiftChords: return steps(Copy::shiftCopyKey, Paste::shiftPasteKey, true);
    case TerminalKind::terminalWithoutCopyKey: return steps(Copy::primarySelection, Paste::selectionShiftInsert, true);
    case TerminalKind::terminalPart: return steps(Copy::primarySelection, Paste::shiftPasteKey, true);
    // A terminal's input field holds no selection of what the terminal shows: text selected in it is an
    // editor's.
    case TerminalKind::editorOrTerminal:
        if (facts.selectionShown)
            return steps(Copy::primarySelection, Paste::pasteKey, false);
        return steps(Copy::primarySelection, Paste::bothShiftInsert, true);
    case TerminalKind::unknown: break;
    }
    return steps(Copy::primarySelection, Paste::bothShiftInsert, true);
}

QString describe(const WindowFacts& facts) {
    QStringList parts;
    if (!facts.window)
        parts << QStringLiteral("no window");
    switch (facts.named) {
    case WindowFacts::Named::other: break;
    case WindowFacts::Named::shiftChordTerminal: parts << QStringLiteral("named a Shift-chord terminal"); break;
    case WindowFacts::Named::xtermFamily: parts << QStringLiteral("named of the xterm family"); break;
    }
    const auto number = [](const std::optional<qint64>& n) { return n ? QString::number(*n) : QStringLiteral("none"); };
    parts << QStringLiteral("server's process %1, window's %2").arg(number(facts.serverProcess), number(facts.claimedProcess));
    if (!facts.thisMachine)
        parts << QStringLiteral("another machine");
    parts << (!facts.pseudoTerminal ? QStringLiteral("process not looked at")
              : *facts.pseudoTerminal ? QStringLiteral("a pseudo-terminal master")
                                      : QStringLiteral("no pseudo-terminal master"));
    static const char* const focused[] = {"focus tells nothing", "focus on a terminal", "focus on editable text",
                                          "focus on shown text", "focus beside a terminal"};
    parts << QLatin1String(focused[int(facts.focused)]);
    if (facts.konsolePart)
        parts << QStringLiteral("Konsole's terminal part loaded");
    if (facts.password)
        parts << QStringLiteral("a password field");
    if (facts.selectionShown)
        parts << QStringLiteral("the selection shown");
    if (facts.caretOnly)
        parts << QStringLiteral("only the caret shown");
    if (facts.anotherClientInside)
        parts << QStringLiteral("another client inside");
    parts << (facts.selectionCurrent ? QStringLiteral("the primary selection made since the last press")
                                     : QStringLiteral("no primary selection made since the last press"));
    return parts.join(QStringLiteral(", "));
}

QString describe(const CapturePlan& plan) {
    static const char* const copies[] = {"nothing read", "Ctrl+C", "Ctrl+Shift+C", "the primary selection"};
    static const char* const pastes[] = {"nothing typed", "Ctrl+V", "Ctrl+Shift+V", "Shift+Insert of the selection",
                                         "Shift+Insert of the selection and the clipboard"};
    return QStringLiteral("copy: %1; paste: %2%3")
        .arg(QLatin1String(copies[int(plan.copy)]), QLatin1String(pastes[int(plan.paste)]),
             plan.singleVisibleLine ? QStringLiteral(", one visible line only") : QString());
}

} // namespace vontel
