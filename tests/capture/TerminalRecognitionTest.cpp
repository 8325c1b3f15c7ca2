/*
 * Checks how a window is judged to be a terminal, and of which kind, from its class, its process's
 * open files and memory map, and its focused element. Most tests fill a ProcFolder, laid out like
 * /proc, and a FakeWindowManager, build a TerminalRecognition over both and ask kindOf, passing a
 * callback that supplies the focused element. The folder and the fake are filled before the first
 * question, because what is found out about a window's process is kept until forget(). The last
 * tests call the static helpers directly, one of them against the real /proc.
 */
#include "capture/TerminalRecognition.h"

#include "LogCapture.h"
#include "ProcFolder.h"
#include "platform/fake/FakeWindowManager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace vontel;
using namespace vontel::platform;
using namespace std::chrono_literals;

namespace {

// One window id serves all the tests, so an answer kept for it would leak between cases that
// shared a TerminalRecognition.
constexpr WindowId kWindow{7};
// The process exists only as an entry in a ProcFolder. kProcess + 1 stands for a process that has
// no entry there.
constexpr qint64 kProcess = 4242;

// A window of a given class whose process holds given files, asked with or without a terminal role.
TEST(TerminalRecognitionTest, KnowsATerminalByItsFocusedElementItsClassOrItsProcess) {
    // The rows below fill this by position, so a new field belongs at the end and needs a default,
    // as claims has; put anywhere else, it shifts the values of the rows.
    struct Case {
        const char* name;
        QStringList windowClass;
        // The process's open files; nullopt: no such process to look at.
        std::optional<QStringList> files;
        // The process's pid namespace.
        QString pidNamespace;
        // False leaves the window manager with no process for the window at all, which is a
        // different case from claims being 0, where only the window itself says nothing.
        bool namesProcess = true;
        // Compared with the "thishost" given to the constructor. A process number means something
        // here only if the client runs on this machine, so with any other name, or an empty one,
        // the process counts for nothing.
        QString machine = QStringLiteral("thishost");
        FocusedElement focused;
        TerminalKind expected;
        // The process the window says made it; 0: it says none.
        qint64 claims = kProcess;
    };
    // The /dev/pts/3 entry is the slave end of a pseudo-terminal, which a program started from a
    // shell holds too. It must not count as a sign of a terminal; only the master does.
    const QStringList plain{QStringLiteral("/dev/null"), QStringLiteral("/dev/pts/3"), QStringLiteral("pipe:[81]")};
    const QStringList terminal{QStringLiteral("/dev/null"), QStringLiteral("/dev/ptmx")};
    // A class that is not known by name, so that the answer has to come from the focused element
    // or the process.
    const QStringList myterm{QStringLiteral("myterm"), QStringLiteral("Myterm")};
    const QString ours = QLatin1String(test::ProcFolder::kOurNamespace);
    // Any value other than ours will do: it makes the process's namespace differ from the one the
    // folder gives as our own.
    const QString elsewhere = QStringLiteral("pid:[4026532999]");
    const QStringList geany{QStringLiteral("geany"), QStringLiteral("Geany")};
    using Shows = FocusedElement;
    // Neighbouring rows mostly differ in one fact. For example, gedit with its focus in editable
    // text is none when the server and the window both name process 4242; when the window claims
    // 4243 the process no longer counts, and the same focus gives only editorOrTerminal. So none
    // needs both a process that was looked at and a focus that shows text.
    const std::vector<Case> cases = {
        // A window that shows nothing may show a web terminal, whose master a server process holds.
        {"an editor showing nothing", {"gedit", "Gedit"}, plain, ours, true, "thishost", Shows::untold,
         TerminalKind::unknown},
        {"an editor on this machine, its name in full", {"gedit", "Gedit"}, plain, ours, true,
         "thishost.example.org", Shows::editableText, TerminalKind::none},
        {"xterm by its class", {"xterm", "XTerm"}, plain, ours, true, "thishost", Shows::untold,
         TerminalKind::terminalWithoutCopyKey},
        {"VTE by its class and its process", {"xfce4-terminal", "Xfce4-terminal"}, terminal, ours, true, "thishost",
         Shows::untold, TerminalKind::shiftChords},
        // The class and the process disagree: anyone may name a window so.
        {"a Shift-chord terminal by its class, its process holding no master", {"xfce4-terminal", "Xfce4-terminal"},
         plain, ours, true, "thishost", Shows::untold, TerminalKind::unknown},
        {"a Shift-chord terminal by its class through an X proxy", {"xfce4-terminal", "Xfce4-terminal"}, plain, ours,
         true, "thishost", Shows::untold, TerminalKind::unknown, kProcess + 1},
        {"VTE by its class and its role", {"xfce4-terminal", "Xfce4-terminal"}, terminal, ours, true, "thishost",
         Shows::terminal, TerminalKind::shiftChords},
        {"a terminal by its class, the focus in a field of its own (its search)",
         {"xfce4-terminal", "Xfce4-terminal"}, terminal, ours, true, "thishost", Shows::editableText,
         TerminalKind::editorOrTerminal},
        // Started as the desktop's default terminal, any terminal takes this name: pterm, whose Ctrl+Shift+C
        // is an interrupt, as well as LXTerminal.
        {"a terminal named as the default terminal", {"x-terminal-emulator", "X-terminal-emulator"}, terminal, ours,
         true, "thishost", Shows::untold, TerminalKind::terminalWithoutCopyKey},
        {"a terminal named as the default terminal, the focus on its view",
         {"x-terminal-emulator", "X-terminal-emulator"}, terminal, ours, true, "thishost", Shows::terminal,
         TerminalKind::terminalWithoutCopyKey},
        {"Konsole started as the default terminal", {"x-terminal-emulator", "konsole"}, terminal, ours, true,
         "thishost", Shows::terminal, TerminalKind::shiftChords},
        // A bare terminal view takes Ctrl+Shift+C for Ctrl+C: no copy key for one not known by name.
        {"a terminal by its role", myterm, plain, ours, true, "thishost", Shows::terminal,
         TerminalKind::terminalWithoutCopyKey},
        {"a terminal by its process: a pseudo-terminal master", myterm, terminal, ours, true, "thishost",
         Shows::untold, TerminalKind::terminalWithoutCopyKey},
        {"the master opened through the pts folder", myterm, QStringList{QStringLiteral("/dev/pts/ptmx")}, ours, true,
         "thishost", Shows::untold, TerminalKind::terminalWithoutCopyKey},
        {"the process gone", myterm, std::nullopt, ours, true, "thishost", Shows::untold, TerminalKind::unknown},
        {"no process named", myterm, plain, ours, false, "thishost", Shows::untold, TerminalKind::unknown},
        {"another machine's client", myterm, plain, ours, true, "otherhost", Shows::untold, TerminalKind::unknown},
        {"no machine named", myterm, plain, ours, true, "", Shows::untold, TerminalKind::unknown},
        // The server names the process at its end of the connection: an X proxy's (xtrace), ssh's.
        {"a terminal through an X proxy, which holds no master", myterm, plain, ours, true, "thishost", Shows::untold,
         TerminalKind::unknown, kProcess + 1},
        {"a window that says no process made it", myterm, plain, ours, true, "thishost", Shows::untold,
         TerminalKind::unknown, 0},
        {"an editor through an X proxy, the focus in its text", {"gedit", "Gedit"}, plain, ours, true, "thishost",
         Shows::editableText, TerminalKind::editorOrTerminal, kProcess + 1},
        {"an editor, the focus in its text", {"gedit", "Gedit"}, plain, ours, true, "thishost", Shows::editableText,
         TerminalKind::none},
        {"another machine's client with a terminal role", myterm, plain, ours, true, "otherhost", Shows::terminal,
         TerminalKind::terminalWithoutCopyKey},
        // Its number names another process here: a sandboxed application's (Flatpak) or a container's.
        {"a process in another pid namespace", myterm, terminal, elsewhere, true, "thishost", Shows::untold,
         TerminalKind::unknown},
        {"an editor in another pid namespace", {"gedit", "Gedit"}, plain, elsewhere, true, "thishost",
         Shows::untold, TerminalKind::unknown},
        // The process of an editor with a terminal panel holds a master; its focused element tells.
        {"an editor with a terminal panel, the focus in its text", geany, terminal, ours, true, "thishost",
         Shows::editableText, TerminalKind::editorOrTerminal},
        {"an editor with a terminal panel, the focus in the panel", geany, terminal, ours, true, "thishost",
         Shows::terminal, TerminalKind::terminalWithoutCopyKey},
        {"an editor with a terminal panel, the focus on its tool bar", geany, terminal, ours, true, "thishost",
         Shows::untold, TerminalKind::terminalWithoutCopyKey},
        // A terminal the window shows may have the focus, as far as anything tells: whatever its process.
        {"an editor with a terminal panel, the focus on a list beside it", geany, terminal, ours, true, "thishost",
         Shows::besideTerminal, TerminalKind::terminalWithoutCopyKey},
        {"a sandboxed editor with a terminal panel, the focus on a list beside it", geany, plain, elsewhere, true,
         "thishost", Shows::besideTerminal, TerminalKind::terminalWithoutCopyKey},
        {"a terminal by its class, the focus on a list beside its view", {"xfce4-terminal", "Xfce4-terminal"},
         terminal, ours, true, "thishost", Shows::besideTerminal, TerminalKind::shiftChords},
        {"a reader whose process holds a master, showing its text", {"zathura", "Zathura"}, terminal, ours, true,
         "thishost", Shows::text, TerminalKind::unknown},
        {"a reader showing its text", {"zathura", "Zathura"}, plain, ours, true, "thishost", Shows::text,
         TerminalKind::none},
        {"a sandboxed editor, the focus in its text", {"gedit", "Gedit"}, plain, elsewhere, true, "thishost",
         Shows::editableText, TerminalKind::editorOrTerminal},
        {"another machine's editor, the focus in its text", {"gedit", "Gedit"}, plain, ours, true, "otherhost",
         Shows::editableText, TerminalKind::editorOrTerminal},
    };
    for (const Case& c : cases) {
        // Puts the row's name into a failure message, which would otherwise show only the shared
        // line in the loop.
        SCOPED_TRACE(c.name);
        test::ProcFolder proc;
        // Without files the process gets no entry, which means it is gone. An empty list would
        // instead be a living process with nothing open.
        if (c.files) {
            ASSERT_TRUE(proc.addProcess(kProcess, *c.files, c.pidNamespace));
        }
        FakeWindowManager windows;
        // Both names of the class matter: the row with "x-terminal-emulator" and "konsole" is told
        // as Konsole by the second one.
        windows.classes.insert(kWindow.value, c.windowClass);
        if (c.namesProcess)
            windows.processIds.insert(kWindow.value, kProcess);
        // Inserted even when it is 0, so that the window explicitly names no process. To be looked
        // at, the process has to be the same here and in processIds.
        windows.claimedProcessIds.insert(kWindow.value, c.claims);
        windows.clientMachines.insert(kWindow.value, c.machine);
        // Built anew for each row, since the rows share one window id and an answer kept from the
        // row before would hide this row's facts.
        TerminalRecognition terminals(windows, proc.path(), QStringLiteral("thishost"));

        EXPECT_EQ(terminals.kindOf(kWindow, [&] { return c.focused; }), c.expected);
    }
}

// Kate's and Dolphin's terminal panel is Konsole's terminal part, which pastes with Ctrl+Shift+V; Kate
// binds Shift+Insert twice, so that nothing pastes with it there. Only a process looked at, holding a
// master, with the part in its memory map and the focus on the terminal, is taken for it.
TEST(TerminalRecognitionTest, KonsolesTerminalPartInAnotherApplicationIsKnownByItsMemoryMap) {
    using Shows = FocusedElement;
    // The file name has to match to its end: the row that appends ".old" to this path is not taken
    // for the part.
    const QString part = QStringLiteral("/usr/lib/x86_64-linux-gnu/qt5/plugins/konsolepart.so");
    // An unrelated library, listed ahead of the part, so that the part is found only if the search
    // goes on past the first mapping.
    const QString library = QStringLiteral("/usr/lib/x86_64-linux-gnu/libKF5TextEditor.so.5.103.0");
    struct Case {
        const char* name;
        QStringList windowClass;
        QStringList files;
        // With nullopt no map is written for the process. The answer then falls back to
        // terminalWithoutCopyKey, the same as for a terminal view that is not known.
        std::optional<QStringList> maps;
        Shows focused;
        TerminalKind expected;
    };
    const QStringList kate{QStringLiteral("kate"), QStringLiteral("kate")};
    const QStringList ptmx{QStringLiteral("/dev/ptmx")};
    // The first row has all that terminalPart needs: a master, the part in the map and the focus
    // on the terminal. The next four each take one of these away and lose that answer. In the last
    // row all are present, yet the class name decides first and gives shiftChords.
    const std::vector<Case> cases = {
        {"Kate's terminal panel", kate, ptmx, QStringList{library, part}, Shows::terminal, TerminalKind::terminalPart},
        {"Kate's editor beside its terminal panel", kate, ptmx, QStringList{library, part}, Shows::editableText,
         TerminalKind::editorOrTerminal},
        {"a terminal view of another part", kate, ptmx, QStringList{library, part + QStringLiteral(".old")},
         Shows::terminal, TerminalKind::terminalWithoutCopyKey},
        {"a memory map that cannot be read", kate, ptmx, std::nullopt, Shows::terminal,
         TerminalKind::terminalWithoutCopyKey},
        {"the part loaded, no master held", kate, {QStringLiteral("/dev/null")}, QStringList{part}, Shows::terminal,
         TerminalKind::terminalWithoutCopyKey},
        {"Konsole itself", {QStringLiteral("konsole"), QStringLiteral("konsole")}, ptmx, QStringList{part},
         Shows::terminal, TerminalKind::shiftChords},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ProcFolder proc;
        ASSERT_TRUE(proc.addProcess(kProcess, c.files));
        if (c.maps) {
            ASSERT_TRUE(proc.writeMaps(kProcess, *c.maps));
        }
        FakeWindowManager windows;
        windows.classes.insert(kWindow.value, c.windowClass);
        windows.processIds.insert(kWindow.value, kProcess);
        // The same number as in processIds, so that the process is looked at; with a different one
        // neither its files nor its map would count.
        windows.claimedProcessIds.insert(kWindow.value, kProcess);
        windows.clientMachines.insert(kWindow.value, QStringLiteral("thishost"));
        TerminalRecognition terminals(windows, proc.path(), QStringLiteral("thishost"));
        EXPECT_EQ(terminals.kindOf(kWindow, [&] { return c.focused; }), c.expected);
    }
}

// With no window there is no class and no process to ask about, so the folder may be missing.
// Editable text gives editorOrTerminal here, not none, because no process was seen to be without a
// master.
TEST(TerminalRecognitionTest, WithoutAWindowOnlyTheFocusedElementTells) {
    FakeWindowManager windows;
    TerminalRecognition terminals(windows, QStringLiteral("/nonexistent"), QStringLiteral("thishost"));
    EXPECT_EQ(terminals.kindOf(std::nullopt, [] { return FocusedElement::untold; }), TerminalKind::unknown);
    EXPECT_EQ(terminals.kindOf(std::nullopt, [] { return FocusedElement::terminal; }), TerminalKind::terminalWithoutCopyKey);
    EXPECT_EQ(terminals.kindOf(std::nullopt, [] { return FocusedElement::editableText; }),
              TerminalKind::editorOrTerminal);
}

TEST(TerminalRecognitionTest, TheXtermFamilyIsNotAskedForItsFocusedElement) {
    FakeWindowManager windows;
    windows.classes.insert(kWindow.value, {QStringLiteral("xterm"), QStringLiteral("XTerm")});
    TerminalRecognition terminals(windows, QStringLiteral("/nonexistent"), QStringLiteral("thishost"));
    // Counts the calls of the callback. Asking for the focused element is what this test forbids,
    // and the right kind alone would not show that it was left out.
    int asked = 0;
    // The callback would answer editable text, which turns another known terminal, such as
    // xfce4-terminal, into editorOrTerminal. The expected kind therefore also shows that the class
    // alone decided, with no process to look at.
    EXPECT_EQ(terminals.kindOf(kWindow, [&] { return ++asked, FocusedElement::editableText; }),
              TerminalKind::terminalWithoutCopyKey);
    EXPECT_TRUE(terminals.isXtermFamily(kWindow));
    EXPECT_EQ(asked, 0);
}

// Editable text in a process that holds a master may be an editor or a terminal's input: the facts
// are gathered together, the process once, whatever the focus shows.
TEST(TerminalRecognitionTest, TheFocusedElementAndTheProcessAreTakenTogether) {
    test::ProcFolder proc;
    ASSERT_TRUE(proc.addProcess(kProcess, {QStringLiteral("/dev/ptmx")}));
    // No class is given, so the answers below rest on the process and the focused element alone.
    FakeWindowManager windows;
    windows.processIds.insert(kWindow.value, kProcess);
    TerminalRecognition terminals(windows, proc.path());
    // Has to exist before the first kindOf, which is the call that looks at the process and logs
    // what it found.
    test::LogCapture log;
    EXPECT_EQ(terminals.kindOf(kWindow, [] { return FocusedElement::editableText; }), TerminalKind::editorOrTerminal);
    // Plain text that cannot be edited, in a process with a master, stays unknown: the master may
    // belong to a terminal elsewhere in the same application. Without a master the same focus
    // gives none.
    EXPECT_EQ(terminals.kindOf(kWindow, [] { return FocusedElement::text; }), TerminalKind::unknown);
    EXPECT_EQ(terminals.kindOf(kWindow, [] { return FocusedElement::besideTerminal; }),
              TerminalKind::terminalWithoutCopyKey);
    EXPECT_EQ(terminals.kindOf(kWindow, [] { return FocusedElement::untold; }), TerminalKind::terminalWithoutCopyKey);
    // Four questions, one line: the process was looked at for the first and remembered for the
    // rest. The focused element is not remembered, as the four answers differ with it.
    EXPECT_EQ(log.lines(), QStringList({"Terminal: the window's process holds a pseudo-terminal master"}));
}

TEST(TerminalRecognitionTest, WhatAWindowIsIsLookedAtOnceUntilForgotten) {
    test::ProcFolder proc;
    // No master among the files, so editable text in this process is surely not a terminal's input
    // and gives none below.
    ASSERT_TRUE(proc.addProcess(kProcess, {QStringLiteral("/dev/null")}));
    FakeWindowManager windows;
    windows.processIds.insert(kWindow.value, kProcess);
    TerminalRecognition terminals(windows, proc.path());
    test::LogCapture log;
    EXPECT_EQ(terminals.kindOf(kWindow, [] { return FocusedElement::editableText; }), TerminalKind::none);

    // The same window id, now another window's: its terminal is seen once the earlier answer is forgotten.
    test::ProcFolder terminalProc;
    // The same process number in a second folder, this time holding a master.
    ASSERT_TRUE(terminalProc.addProcess(kProcess, {QStringLiteral("/dev/ptmx")}));
    TerminalRecognition again(windows, terminalProc.path());
    EXPECT_EQ(again.kindOf(kWindow, [] { return FocusedElement::untold; }), TerminalKind::terminalWithoutCopyKey);
    // The new number has no entry in terminalProc, so looking again would give unknown. The next
    // line still gets the terminal, which shows that the kept answer is used and the process is
    // not asked for again.
    windows.processIds.insert(kWindow.value, kProcess + 1);
    EXPECT_EQ(again.kindOf(kWindow, [] { return FocusedElement::untold; }), TerminalKind::terminalWithoutCopyKey);
    // Drops what was kept, so the next question reads the window's process anew and finds kProcess
    // + 1, which does not exist.
    again.forget();
    EXPECT_EQ(again.kindOf(kWindow, [] { return FocusedElement::untold; }), TerminalKind::unknown) << "process gone";
    // Just two lines for the three questions to again: the first look and the one after forget().
    // The answer from memory logs nothing, and neither does the earlier look that found no master.
    EXPECT_EQ(log.lines(), QStringList({"Terminal: the window's process holds a pseudo-terminal master",
                                        "Maybe a terminal: the window's process cannot be looked at"}));
}

TEST(TerminalRecognitionTest, AProcessWithManyFilesIsLookedThroughToTheEnd) {
    test::ProcFolder proc;
    // One master among 3001 files: a look that gave up after a fixed number of entries could miss
    // it and wrongly report that none is held.
    QStringList files(3000, QStringLiteral("/dev/null"));
    files.append(QStringLiteral("/dev/ptmx"));
    ASSERT_TRUE(proc.addProcess(kProcess, files));
    // The answer has three states: true, false, and nullopt for not being able to tell. The limit
    // is generous so that a slow machine does not turn true into nullopt.
    EXPECT_EQ(TerminalRecognition::holdsPseudoTerminalMaster(proc.path(), kProcess, 2000ms), true);
    // Given no time at all, it cannot tell.
    EXPECT_EQ(TerminalRecognition::holdsPseudoTerminalMaster(proc.path(), kProcess, 0ms), std::nullopt);
    // Process 0 stands for no process. It gives nullopt even with time left, not false, so that it
    // cannot pass for a process seen to hold no master.
    EXPECT_EQ(TerminalRecognition::holdsPseudoTerminalMaster(proc.path(), 0, 2000ms), std::nullopt);
}

TEST(TerminalRecognitionTest, HostNamesNameTheSameMachineWithOrWithoutTheirDomain) {
    EXPECT_TRUE(TerminalRecognition::sameHost("vm", "vm"));
    // Host names are compared without regard to case.
    EXPECT_TRUE(TerminalRecognition::sameHost("VM", "vm"));
    // A name without a domain matches a full one whose first part equals it, whichever side it is
    // on.
    EXPECT_TRUE(TerminalRecognition::sameHost("vm.example.org", "vm"));
    EXPECT_TRUE(TerminalRecognition::sameHost("vm", "vm.example.org"));
    // When both names carry a domain, the domains have to agree too; the shared "vm" is not
    // enough.
    EXPECT_FALSE(TerminalRecognition::sameHost("vm.example.org", "vm.other.org"));
    // The short name has to match the whole first part, not just the start of it.
    EXPECT_FALSE(TerminalRecognition::sameHost("vm2", "vm"));
    // An empty name matches no machine, so a window that names none is not taken for a local one.
    EXPECT_FALSE(TerminalRecognition::sameHost("", "vm"));
    EXPECT_FALSE(TerminalRecognition::sameHost("vm", ""));
}

// This machine's own /proc: the test itself opens a pseudo-terminal master, as a terminal does.
TEST(TerminalRecognitionTest, SeesAPseudoTerminalMasterOfThisMachinesProcess) {
    // O_NOCTTY keeps the new pseudo-terminal from becoming the test process's controlling
    // terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    // Stops here on failure, since without an open master the check below would fail for a reason
    // that has nothing to do with recognition.
    ASSERT_GE(master, 0);
    const qint64 self = QCoreApplication::applicationPid();
    // The master has to be still open at this point, as only open descriptors are listed under
    // /proc. EXPECT rather than ASSERT lets a failure go on to the close below.
    EXPECT_EQ(TerminalRecognition::holdsPseudoTerminalMaster(QStringLiteral("/proc"), self, 2000ms), true);
    ::close(master);
}

} // namespace
