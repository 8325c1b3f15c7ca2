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
    return pseudoTerminal ? TerminalKind::terminalWithoutCopyKey : TerminalKind::none;
}

} // namespace

CapturePlan planFor(const WindowFacts& facts) {
    using Copy = CapturePlan::Copy;
    using Paste = CapturePlan::Paste;
    if (facts.password)
        return CapturePlan{TerminalKind::none, Copy::nothing, Paste::nothing, false};
    const TerminalKind kind = kindOf(facts);
    switch (kind) {
    case TerminalKind::none: return {kind, Copy::copyKey, Paste::pasteKey, false};
    case TerminalKind::shiftChords: return {kind, Copy::shiftCopyKey, Paste::shiftPasteKey, true};
    case TerminalKind::terminalWithoutCopyKey: return {kind, Copy::primarySelection, Paste::selectionShiftInsert, true};
    case TerminalKind::terminalPart: return {kind, Copy::primarySelection, Paste::shiftPasteKey, true};
    // A terminal's input field holds no selection of what the terminal shows: text selected in it is an
    // editor's.
    case TerminalKind::editorOrTerminal:
        if (facts.selectionShown)
            return {kind, Copy::primarySelection, Paste::pasteKey, false};
        return {kind, Copy::primarySelection, Paste::bothShiftInsert, true};
    case TerminalKind::unknown: break;
    }
    return {kind, Copy::primarySelection, Paste::bothShiftInsert, true};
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
