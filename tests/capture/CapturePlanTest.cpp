/*
 * Checks the copy and paste steps that planFor() chooses for a window, working on facts built by
 * hand. agreed() and proxied() give the two starting points, and small modifiers then change one
 * fact at a time on a copy. The first test holds a table that pairs such facts with the exact plan
 * expected. The second crosses several facts for a window whose process is in dispute and checks
 * only which keys must stay out of the plan. describe() puts the facts into the failure messages
 * of both tests.
 */
#include "capture/CapturePlan.h"

#include <gtest/gtest.h>

using namespace vontel;

namespace {

using Copy = CapturePlan::Copy;
using Paste = CapturePlan::Paste;
using Named = WindowFacts::Named;
using Shows = FocusedElement;

// The two numbers must differ: if they were equal, proxied() would build facts in which server and
// window name the same process, and its rows would no longer test a disagreement.
constexpr qint64 kProcess = 4242;
constexpr qint64 kProxy = 777;

// A window of this machine whose process the server and the window agree on, its primary selection
// made since the user's last press.
WindowFacts agreed(bool pseudoTerminal, Shows focused, Named named = Named::other) {
    WindowFacts facts;
    facts.selectionCurrent = true;
    facts.named = named;
    facts.serverProcess = kProcess;
    facts.claimedProcess = kProcess;
    // Set to true or false here, never left empty: false says the process was looked at and holds
    // no master, while an empty value says that nobody could tell. The row for another pid
    // namespace resets it, and its plan is then doubt.
    facts.pseudoTerminal = pseudoTerminal;
    facts.focused = focused;
    return facts;
}

// The server names another process than the window does (an X proxy, ssh -X): nothing was looked at.
WindowFacts proxied(Shows focused, Named named = Named::other) {
    // Leaves pseudoTerminal as WindowFacts starts it. A row below sets it to false on top of this
    // and still expects doubt, since a look at the proxy's process says nothing about the
    // window's.
    WindowFacts facts;
    facts.selectionCurrent = true;
    facts.named = named;
    facts.serverProcess = kProxy;
    facts.claimedProcess = kProcess;
    facts.focused = focused;
    return facts;
}

// Takes the facts by value, so a row can alter a temporary in place. The change itself must take
// its argument by reference; a lambda taking a copy would compile and leave the facts as they
// were.
template <typename Change>
WindowFacts with(WindowFacts facts, Change change) {
    change(facts);
    return facts;
}

// Every row names its facts and the steps they allow: a key whose meaning differs between a terminal
// and other windows goes only where the facts agree; elsewhere nothing is typed that a terminal would
// read as a signal or run.
TEST(CapturePlanTest, TheStepsFollowFromTheFactsAndDoubtTakesTheHarmlessWay) {
    struct Row {
        const char* name;
        WindowFacts facts;
        CapturePlan steps;
    };
    // The only plan here with the plain copy key. Its rows all need agreement on the process, no
    // master and editable text; an old primary selection doesn't matter to it, because the key
    // doesn't read that selection.
    const CapturePlan editor{TerminalKind::none, Copy::copyKey, Paste::pasteKey, false};
    // The listed name alone isn't enough: it takes a master in the agreed process or a terminal
    // role in the focus as well. With neither, the same name ends in doubt.
    const CapturePlan shiftTerminal{TerminalKind::shiftChords, Copy::shiftCopyKey, Paste::shiftPasteKey, true};
    // Unlike the Shift-chord names, the xterm family reaches this plan by its name alone, even
    // through a proxy that shows nothing.
    const CapturePlan selectionTerminal{TerminalKind::terminalWithoutCopyKey, Copy::primarySelection,
                                        Paste::selectionShiftInsert, true};
    const CapturePlan doubt{TerminalKind::unknown, Copy::primarySelection, Paste::bothShiftInsert, true};
    // Same steps as doubt; the two differ in their kind alone.
    const CapturePlan fieldOrTerminal{TerminalKind::editorOrTerminal, Copy::primarySelection, Paste::bothShiftInsert,
                                      true};
    // Seeing the captured text selected in the field settles what a master beside it left open, so
    // the paste goes from bothShiftInsert to the ordinary paste key.
    const CapturePlan fieldShowingTheSelection{TerminalKind::editorOrTerminal, Copy::primarySelection, Paste::pasteKey,
                                               false};
    // A password field outranks the other facts: through a proxy, the same editable text without
    // the password flag would give fieldOrTerminal.
    const CapturePlan password{TerminalKind::none, Copy::nothing, Paste::nothing, false};
    // Needs three facts together: the part loaded, the process agreed on, and the focus on the
    // terminal itself. With the focus beside it, or the process in dispute, the plan is
    // selectionTerminal.
    const CapturePlan terminalPart{TerminalKind::terminalPart, Copy::primarySelection, Paste::shiftPasteKey, true};
    // With only a caret shown, a copy key could bring back a whole line the user never selected,
    // so the text comes from the primary selection. Pasting is as in any editor.
    const CapturePlan editorsSelection{TerminalKind::none, Copy::primarySelection, Paste::pasteKey, false};
    // The caret rules out the copy key and the selection's age rules out the primary selection,
    // which leaves no source to copy from.
    const CapturePlan editorWithNothing{TerminalKind::none, Copy::nothing, Paste::pasteKey, false};
    // Changes the copy step only: an outdated selection stops the capture, but kind and paste stay
    // as the window's other facts decide.
    const auto withNothing = [](CapturePlan plan) {
        plan.copy = Copy::nothing;
        return plan;
    };
    // Matters only to plans that read the primary selection. selectionTerminal then copies
    // nothing, while shiftTerminal and editor keep their copy keys.
    const auto old = [](WindowFacts facts) {
        facts.selectionCurrent = false;
        return facts;
    };
    const auto caretOnly = [](WindowFacts facts) {
        facts.caretOnly = true;
        return facts;
    };
    // Turns editable text from editor into doubt, yet a terminal role in the focus still gives
    // selectionTerminal.
    const auto embedding = [](WindowFacts facts) {
        facts.anotherClientInside = true;
        return facts;
    };
    const auto withKonsolePart = [](WindowFacts facts) {
        facts.konsolePart = true;
        return facts;
    };
    // Many rows differ from a neighbour in a single fact, which shows the fact that decides. A new
    // rule is best added as such a pair.
    const std::vector<Row> rows = {
        {"an editor: no master, the focus in its text", agreed(false, Shows::editableText), editor},
        // It may show a terminal whose master a server process holds (a browser showing a web terminal).
        {"an application showing nothing that tells, no master", agreed(false, Shows::untold), doubt},
        {"the same, its primary selection older than the last press", old(agreed(false, Shows::untold)),
         withNothing(doubt)},
        {"no facts at all", WindowFacts{}, withNothing(doubt)},
        {"a reader showing its text, no master", agreed(false, Shows::text), editorsSelection},
        // An editor that copies the line at its caret when nothing is selected.
        {"an editor showing only its caret", caretOnly(agreed(false, Shows::editableText)), editorsSelection},
        {"an editor showing only its caret, its selection older than the last press",
         old(caretOnly(agreed(false, Shows::editableText))), editorWithNothing},
        {"an editor whose selection is older than the last press, its selection not readable",
         old(agreed(false, Shows::editableText)), editor},
        // XEmbed: the keys go to the client held inside, which may be a terminal.
        {"editable text with another client inside", embedding(agreed(false, Shows::editableText)), doubt},
        {"nothing that tells with another client inside", old(embedding(agreed(false, Shows::untold))),
         withNothing(doubt)},
        {"a terminal role in the focus with another client inside", embedding(agreed(false, Shows::terminal)),
         selectionTerminal},
        {"a terminal's selection older than the last press", old(agreed(true, Shows::untold)),
         withNothing(selectionTerminal)},
        {"the xterm family's selection older than the last press", old(proxied(Shows::untold, Named::xtermFamily)),
         withNothing(selectionTerminal)},
        {"editable text beside a master, its selection older than the last press",
         old(agreed(true, Shows::editableText)), withNothing(fieldOrTerminal)},
        {"a listed Shift-chord terminal with its master, its selection older than the last press",
         old(agreed(true, Shows::untold, Named::shiftChordTerminal)), shiftTerminal},
        {"an unlisted terminal: a master, nothing shown", agreed(true, Shows::untold), selectionTerminal},
        {"a terminal by its role, whatever its process", proxied(Shows::terminal), selectionTerminal},
        {"a terminal beside the focus", agreed(false, Shows::besideTerminal), selectionTerminal},
        {"a listed Shift-chord terminal with its master", agreed(true, Shows::untold, Named::shiftChordTerminal),
         shiftTerminal},
        {"a listed Shift-chord terminal by its role", proxied(Shows::terminal, Named::shiftChordTerminal),
         shiftTerminal},
        {"a listed Shift-chord terminal whose process holds no master",
         agreed(false, Shows::untold, Named::shiftChordTerminal), doubt},
        {"a listed Shift-chord terminal through an X proxy", proxied(Shows::untold, Named::shiftChordTerminal), doubt},
        {"the xterm family by its class, through a proxy", proxied(Shows::untold, Named::xtermFamily),
         selectionTerminal},
        // The server names the proxy's process, which holds no master.
        {"a renamed xterm through an X proxy (xtrace, ssh -X)", proxied(Shows::untold), doubt},
        {"the proxy's process looked at and holding no master",
         with(proxied(Shows::untold), [](WindowFacts& f) { f.pseudoTerminal = false; }), doubt},
        {"a window that says no process made it",
         with(agreed(false, Shows::untold), [](WindowFacts& f) { f.claimedProcess.reset(); }), doubt},
        {"a window the server names no process of",
         with(agreed(false, Shows::untold), [](WindowFacts& f) { f.serverProcess.reset(); }), doubt},
        {"a window naming another machine",
         with(agreed(false, Shows::untold), [](WindowFacts& f) { f.thisMachine = false; }), doubt},
        {"a process of another pid namespace",
         with(agreed(false, Shows::untold), [](WindowFacts& f) { f.pseudoTerminal.reset(); }), doubt},
        {"no active window", with(WindowFacts{}, [](WindowFacts& f) { f.window = false; }), withNothing(doubt)},
        {"text shown beside a master", agreed(true, Shows::text), doubt},
        {"text shown through an X proxy", proxied(Shows::text), doubt},
        // A web terminal's or an IDE terminal's input is a text field.
        {"editable text beside a master", agreed(true, Shows::editableText), fieldOrTerminal},
        {"editable text through an X proxy", proxied(Shows::editableText), fieldOrTerminal},
        {"editable text in a listed terminal (its search field)",
         agreed(true, Shows::editableText, Named::shiftChordTerminal), fieldOrTerminal},
        {"editable text beside a master, the captured text shown selected in it",
         with(agreed(true, Shows::editableText), [](WindowFacts& f) { f.selectionShown = true; }),
         fieldShowingTheSelection},
        {"an editor showing the captured text selected",
         with(agreed(false, Shows::editableText), [](WindowFacts& f) { f.selectionShown = true; }), editor},
        // Kate binds Shift+Insert twice, and its terminal panel pastes nothing with it.
        {"Konsole's terminal part in an editor's panel, the focus on it",
         withKonsolePart(agreed(true, Shows::terminal)), terminalPart},
        {"Konsole's terminal part loaded, the focus beside a terminal",
         withKonsolePart(agreed(true, Shows::besideTerminal)), selectionTerminal},
        {"Konsole's terminal part loaded, the focus in the editor's text",
         withKonsolePart(agreed(true, Shows::editableText)), fieldOrTerminal},
        {"Konsole's terminal part said of a process not looked at", withKonsolePart(proxied(Shows::terminal)),
         selectionTerminal},
        {"a password field", with(agreed(false, Shows::editableText), [](WindowFacts& f) { f.password = true; }),
         password},
        {"a password field through an X proxy",
         with(proxied(Shows::editableText), [](WindowFacts& f) { f.password = true; }), password},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + ": " + describe(row.facts).toStdString());
        const CapturePlan steps = planFor(row.facts);
        // EXPECT rather than ASSERT, so one wrong row doesn't hide the rows after it.
        EXPECT_EQ(steps, row.steps) << describe(steps).toStdString() << ", expected " << describe(row.steps).toStdString();
    }
}

// Ctrl+C, Ctrl+V and the Shift chords and Shift+Insert mean one thing in a terminal and another
// elsewhere: none goes where the process behind the window is not known.
TEST(CapturePlanTest, NoCopyKeyWhereTheProcessIsNotKnownUnlessARoleSaysTerminal) {
    // Twelve combinations. Shows::terminal is left out because that role is evidence enough: with
    // a listed Shift-chord name it gives shiftCopyKey even through a proxy, as the table expects.
    for (const Named named : {Named::other, Named::shiftChordTerminal}) {
        for (const Shows focused : {Shows::untold, Shows::text, Shows::editableText}) {
            for (const bool password : {false, true}) {
                WindowFacts facts = proxied(focused, named);
                facts.password = password;
                SCOPED_TRACE(describe(facts).toStdString());
                const CapturePlan steps = planFor(facts);
                // Bars keys instead of naming a plan, so doubt, fieldOrTerminal and password all
                // pass; the table holds the exact choice.
                EXPECT_NE(steps.copy, Copy::copyKey);
                EXPECT_NE(steps.copy, Copy::shiftCopyKey);
                EXPECT_NE(steps.paste, Paste::pasteKey);
                EXPECT_NE(steps.paste, Paste::shiftPasteKey);
            }
        }
    }
}

} // namespace
