/*
 * Checks how TerminalRecognition sorts a window into none, unknown, shiftChords or
 * primarySelection. A fake window manager supplies the window's class, process id and client
 * machine, and a made-up process folder supplies the open files, so the answers hang on the table
 * and not on the desktop. The later tests cover the memory kept between questions, the time limit
 * on looking through a process, and the comparison of host names. The last one looks at the real
 * /proc.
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

constexpr WindowId kWindow{7};
// The process folder and the window manager's entry must agree on this number, or the window's
// process is not found.
constexpr qint64 kProcess = 4242;

// A window of a given class whose process holds given files, asked with or without a terminal role.
TEST(TerminalRecognitionTest, KnowsATerminalByItsClassItsRoleOrItsProcess) {
    struct Case {
        const char* name;
        QStringList windowClass;
        // The process's open files; nullopt: no such process to look at.
        std::optional<QStringList> files;
        // The process's pid namespace.
        QString pidNamespace;
        // When false, the window manager gets no entry for the window, though the process folder
        // still holds the process.
        bool namesProcess = true;
        QString machine = QStringLiteral("thishost");
        bool terminalRole = false;
        TerminalKind expected;
    };
    // /dev/pts/3 is the slave side of a pseudo-terminal, which programs started from a terminal
    // hold too. It must not count as a sign of a terminal; the master in the next list does.
    const QStringList plain{QStringLiteral("/dev/null"), QStringLiteral("/dev/pts/3"), QStringLiteral("pipe:[81]")};
    const QStringList terminal{QStringLiteral("/dev/null"), QStringLiteral("/dev/ptmx")};
    const QStringList myterm{QStringLiteral("myterm"), QStringLiteral("Myterm")};
    const QString ours = QLatin1String(test::ProcFolder::kOurNamespace);
    // The rows fix the order of the signs: class, then role, then process. A terminal role gives
    // shiftChords even with a master open or with the client on another machine. The answer none
    // needs a process that could be looked at: same machine, same pid namespace, folder present.
    // Where one of these fails, the answer is unknown, even for gedit.
    const std::vector<Case> cases = {
        {"an editor", {"gedit", "Gedit"}, plain, ours, true, "thishost", false, TerminalKind::none},
        {"an editor on this machine, its name in full", {"gedit", "Gedit"}, plain, ours, true, "thishost.example.org", false,
         TerminalKind::none},
        {"xterm by its class", {"xterm", "XTerm"}, plain, ours, true, "thishost", false, TerminalKind::primarySelection},
        {"VTE by its class", {"xfce4-terminal", "Xfce4-terminal"}, plain, ours, true, "thishost", false,
         TerminalKind::shiftChords},
        {"a terminal by its role", myterm, plain, ours, true, "thishost", true, TerminalKind::shiftChords},
        {"a terminal by its process: a pseudo-terminal master", myterm, terminal, ours, true, "thishost", false,
         TerminalKind::primarySelection},
        {"the master opened through the pts folder", myterm, QStringList{QStringLiteral("/dev/pts/ptmx")}, ours, true,
         "thishost", false, TerminalKind::primarySelection},
        {"the process gone", myterm, std::nullopt, ours, true, "thishost", false, TerminalKind::unknown},
        {"no process named", myterm, plain, ours, false, "thishost", false, TerminalKind::unknown},
        {"another machine's client", myterm, plain, ours, true, "otherhost", false, TerminalKind::unknown},
        {"no machine named", myterm, plain, ours, true, "", false, TerminalKind::unknown},
        {"another machine's client with a terminal role", myterm, plain, ours, true, "otherhost", true,
         TerminalKind::shiftChords},
        {"a VTE terminal by its role and its process", myterm, terminal, ours, true, "thishost", true,
         TerminalKind::shiftChords},
        // Its number names another process here: a sandboxed application's (Flatpak) or a container's.
        {"a process in another pid namespace", myterm, terminal, QStringLiteral("pid:[4026532999]"), true,
         "thishost", false, TerminalKind::unknown},
        {"an editor in another pid namespace", {"gedit", "Gedit"}, plain, QStringLiteral("pid:[4026532999]"), true,
         "thishost", false, TerminalKind::unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ProcFolder proc;
        // Without files no process folder is made at all, which differs from a process with an
        // empty list of files.
        if (c.files) {
            ASSERT_TRUE(proc.addProcess(kProcess, *c.files, c.pidNamespace));
        }
        FakeWindowManager windows;
        windows.classes.insert(kWindow.value, c.windowClass);
        if (c.namesProcess)
            windows.processIds.insert(kWindow.value, kProcess);
        windows.clientMachines.insert(kWindow.value, c.machine);
        // The host name is passed in, so the machine rows come out the same wherever the test
        // runs. A new object for each row keeps one row's remembered answer out of the next.
        TerminalRecognition terminals(windows, proc.path(), QStringLiteral("thishost"));

        EXPECT_EQ(terminals.kindOf(kWindow, [&] { return c.terminalRole; }), c.expected);
    }
}

TEST(TerminalRecognitionTest, WithoutAWindowOnlyTheRoleTells) {
    FakeWindowManager windows;
    TerminalRecognition terminals(windows, QStringLiteral("/nonexistent"), QStringLiteral("thishost"));
    // A false role gives unknown rather than none: without a window there is neither a class nor a
    // process to rule a terminal out.
    EXPECT_EQ(terminals.kindOf(std::nullopt, [] { return false; }), TerminalKind::unknown);
    EXPECT_EQ(terminals.kindOf(std::nullopt, [] { return true; }), TerminalKind::shiftChords);
}

TEST(TerminalRecognitionTest, TheRoleIsAskedOnlyWhereTheClassDoesNotTell) {
    FakeWindowManager windows;
    windows.classes.insert(kWindow.value, {QStringLiteral("xterm"), QStringLiteral("XTerm")});
    TerminalRecognition terminals(windows, QStringLiteral("/nonexistent"), QStringLiteral("thishost"));
    int asked = 0;
    // The comma expression counts the call and still answers false, so a needless question shows
    // in the count without changing the result.
    EXPECT_EQ(terminals.kindOf(kWindow, [&] { return ++asked, false; }), TerminalKind::primarySelection);
    EXPECT_TRUE(terminals.isXtermFamily(kWindow));
    EXPECT_EQ(asked, 0);
}

TEST(TerminalRecognitionTest, WhatAWindowIsIsLookedAtOnceUntilForgotten) {
    test::ProcFolder proc;
    ASSERT_TRUE(proc.addProcess(kProcess, {QStringLiteral("/dev/null")}));
    FakeWindowManager windows;
    windows.processIds.insert(kWindow.value, kProcess);
    TerminalRecognition terminals(windows, proc.path());
    // Starts before the first question, so the expected lines at the end account for all four:
    // none and the remembered answer write nothing.
    test::LogCapture log;
    EXPECT_EQ(terminals.kindOf(kWindow, [] { return false; }), TerminalKind::none);

    // The same window id, now another window's: its terminal is seen once the earlier answer is forgotten.
    test::ProcFolder terminalProc;
    ASSERT_TRUE(terminalProc.addProcess(kProcess, {QStringLiteral("/dev/ptmx")}));
    // A second object has its own memory, so the none given by the first does not reach it.
    TerminalRecognition again(windows, terminalProc.path());
    EXPECT_EQ(again.kindOf(kWindow, [] { return false; }), TerminalKind::primarySelection);
    // Process 4243 has no folder here, so a fresh look would give unknown. Getting
    // primarySelection again shows that the answer came from memory.
    windows.processIds.insert(kWindow.value, kProcess + 1);
    EXPECT_EQ(again.kindOf(kWindow, [] { return false; }), TerminalKind::primarySelection);
    again.forget();
    EXPECT_EQ(again.kindOf(kWindow, [] { return false; }), TerminalKind::unknown) << "process gone";
    EXPECT_EQ(log.lines(), QStringList({"Terminal: the window's process holds a pseudo-terminal master",
                                        "Maybe a terminal: the window's process cannot be looked at"}));
}

TEST(TerminalRecognitionTest, AProcessWithManyFilesIsLookedThroughToTheEnd) {
    test::ProcFolder proc;
    // The master comes after 3000 other files, so a look that stops after a first batch of entries
    // would miss it.
    QStringList files(3000, QStringLiteral("/dev/null"));
    files.append(QStringLiteral("/dev/ptmx"));
    ASSERT_TRUE(proc.addProcess(kProcess, files));
    EXPECT_EQ(TerminalRecognition::holdsPseudoTerminalMaster(proc.path(), kProcess, 2000ms), true);
    // Given no time at all, it cannot tell.
    EXPECT_EQ(TerminalRecognition::holdsPseudoTerminalMaster(proc.path(), kProcess, 0ms), std::nullopt);
    // Process id 0 gives no answer rather than false, even with plenty of time.
    EXPECT_EQ(TerminalRecognition::holdsPseudoTerminalMaster(proc.path(), 0, 2000ms), std::nullopt);
}

// Case is ignored, and a bare name matches a full one by its first label. When both carry a
// domain, the domains must agree too. Labels are compared whole, so vm2 is not vm, and an empty
// name matches nothing.
TEST(TerminalRecognitionTest, HostNamesNameTheSameMachineWithOrWithoutTheirDomain) {
    EXPECT_TRUE(TerminalRecognition::sameHost("vm", "vm"));
    EXPECT_TRUE(TerminalRecognition::sameHost("VM", "vm"));
    EXPECT_TRUE(TerminalRecognition::sameHost("vm.example.org", "vm"));
    EXPECT_TRUE(TerminalRecognition::sameHost("vm", "vm.example.org"));
    EXPECT_FALSE(TerminalRecognition::sameHost("vm.example.org", "vm.other.org"));
    EXPECT_FALSE(TerminalRecognition::sameHost("vm2", "vm"));
    EXPECT_FALSE(TerminalRecognition::sameHost("", "vm"));
    EXPECT_FALSE(TerminalRecognition::sameHost("vm", ""));
}

// This machine's own /proc: the test itself opens a pseudo-terminal master, as a terminal does.
TEST(TerminalRecognitionTest, SeesAPseudoTerminalMasterOfThisMachinesProcess) {
    // O_NOCTTY keeps the new terminal from becoming the test process's controlling terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    const qint64 self = QCoreApplication::applicationPid();
    // The master must still be open here, since /proc lists a process's open descriptors and
    // nothing of closed ones.
    EXPECT_EQ(TerminalRecognition::holdsPseudoTerminalMaster(QStringLiteral("/proc"), self, 2000ms), true);
    ::close(master);
}

} // namespace
