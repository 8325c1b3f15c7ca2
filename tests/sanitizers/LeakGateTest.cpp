// The leak gate for programs that start Qt WebEngine: which leaks it tolerates, read off
// LeakSanitizer's own report format; and, in sanitizer builds, the gate around a real web engine.
#include "LeakGate.h"
#include "LeakReport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vontel::sanitizers;

namespace {

// The innermost frame of a stack. Taken from the build folder, its four steps up lead above the
// temporary folder that holds the tree, so its relative path must not count as ours.
const QString kAllocator =
    QStringLiteral("#0 0x7f3c8b2b8367 in operator new(unsigned long) ../../../../src/libsanitizer/asan/asan_new_delete.cpp:95");
const QString kMalloc = QStringLiteral("#0 0x7f3c8b2b6a57 in __interceptor_malloc ../../../../src/libsanitizer/asan/asan_malloc_linux.cpp:69");
// A frame without a symbol: the library's file name is all that identifies the web engine here.
const QString kEngine = QStringLiteral("#1 0x7f3c8c1e5a3f  (/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6+0x5e1a3f)");
const QString kEngineSymbol = QStringLiteral(
    "#2 0x7f3c8c1e5a3f in QWebEnginePagePrivate::didRunJavaScript(unsigned long long, QVariant const&) "
    "(/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6+0x4060f05)");
const QString kQtCore = QStringLiteral("#1 0x7f3c86a1e2b1 in QArrayData::allocate(QArrayData**, long long, long long, long long, "
                                       "QArrayData::AllocationOption) (/lib/x86_64-linux-gnu/libQt6Core.so.6+0x11e2b1)");
const QString kGlib = QStringLiteral("#1 0x7f3c85a00123 in g_malloc (/lib/x86_64-linux-gnu/libglib-2.0.so.0+0x5e123)");
// /opt/vontel lies outside the source tree the tests use, so the vontel namespace in the symbol is
// what marks this frame as ours.
const QString kOurSymbol = QStringLiteral(
    "#2 0x55d0c1a2b3c4 in vontel::panel::TranslationWindow::pageLoaded(bool) (/opt/vontel/libvontel_translation_window.so+0x2b3c4)");
const QString kOurAnonymous =
    QStringLiteral("#2 0x55d0c1a2b3c4 in vontel::(anonymous namespace)::helper() (/opt/vontel/vontel+0x2b3c4)");
// Names neither the vontel namespace nor a path in our tree, as happens when a lambda of main runs
// through a standard header.
const QString kOurLambda = QStringLiteral(
    "#3 0x555e8e04b1f4 in __invoke_impl<void, main(int, char**)::<lambda(bool)>::<lambda(const QVariant&)>&, const "
    "QVariant&> /usr/include/c++/12/bits/invoke.h:61");
// glibc names its sources relative to its own build folder.
const QString kThreadStart = QStringLiteral("#3 0x7f3c84a94ac2 in start_thread nptl/pthread_create.c:442");

// The cases differ in their frames alone, so they share one header.
ReportedLeak leak(QStringList frames) { return {QStringLiteral("Direct leak of 64 byte(s) in 1 object(s) allocated from:"), frames}; }

// A source folder with one of our files and the build folder inside it, which Ninja names sources from.
class SourceTree {
public:
    SourceTree() {
        QDir(m_dir.path()).mkpath(QStringLiteral("vontel/build/asan"));
        QDir(m_dir.path()).mkpath(QStringLiteral("vontel/tests/sanitizers"));
        // The file has to exist on disk. From the build folder, nptl/pthread_create.c also
        // resolves to a path under the root, build/asan/nptl/pthread_create.c, and a comparison of
        // prefixes would call glibc's frame ours.
        QFile file(root() + QStringLiteral("tests/sanitizers/WebLeakProbe.cpp"));
        file.open(QIODevice::WriteOnly);
    }
    // Ends with a slash. The "-old" case strips it with cleanPath to build a sibling folder whose
    // name begins like this one.
    QString root() const { return m_dir.path() + QStringLiteral("/vontel/"); }
    QString build() const { return root() + QStringLiteral("build/asan"); }

private:
    // Removes the folder when destroyed, so the tree has to outlive the ownerOf calls that look
    // files up in it.
    QTemporaryDir m_dir;
};

} // namespace

// Frames run from the allocation outwards, and the first one that belongs to us or to the web
// engine settles the owner. Library frames such as glib or QtCore are passed over. Allocator,
// engine, ours gives webEngine; allocator, ours, engine gives ours.
TEST(LeakGateTest, OnlyTheWebEnginesOwnAllocationsAreTolerated) {
    const SourceTree tree;
    const QString ourPath =
        QStringLiteral("#2 0x55d0c1a2b3c4 in operator() %1src/panel/translation/TranslationWindow.cpp:214").arg(tree.root());
    // From build/asan, two steps up reach the root, and the rest names the probe file that
    // SourceTree created.
    const QString ourRelativePath = QStringLiteral("#1 0x555e8e048474 in leakBlock ../../tests/sanitizers/WebLeakProbe.cpp:21");
    struct Case {
        const char* name;
        QStringList frames;
        LeakOwner owner;
    };
    const QList<Case> cases{
        {"wholly inside the web engine", {kAllocator, kEngine, kEngineSymbol, kThreadStart}, LeakOwner::webEngine},
        {"the web engine's, through a library", {kMalloc, kGlib, kEngine, kThreadStart}, LeakOwner::webEngine},
        {"the web engine's, reached from a call of ours", {kAllocator, kEngine, ourPath}, LeakOwner::webEngine},
        {"ours under a web engine callback", {kAllocator, ourPath, kEngineSymbol, kEngine}, LeakOwner::ours},
        {"ours through Qt under a web engine callback", {kMalloc, kQtCore, kOurSymbol, kEngineSymbol},
         LeakOwner::ours},
        {"ours, known by its symbol only", {kAllocator, kOurSymbol, kEngine}, LeakOwner::ours},
        {"ours in an anonymous namespace", {kAllocator, kOurAnonymous, kEngine}, LeakOwner::ours},
        {"ours, its source named from the build folder", {kAllocator, ourRelativePath, kOurLambda, kEngineSymbol},
         LeakOwner::ours},
        {"nobody's: Qt and glib only", {kMalloc, kQtCore, kGlib, kThreadStart}, LeakOwner::other},
        {"a relative path that is not in our tree is not ours", {kMalloc, kThreadStart, kEngine}, LeakOwner::webEngine},
        {"a folder that merely starts like ours is not ours",
         {kAllocator, QStringLiteral("#1 0x1 in f() %1-old/x.cpp:1").arg(QDir::cleanPath(tree.root())), kEngine},
         LeakOwner::webEngine},
        {"no stack at all", {}, LeakOwner::other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ownerOf(leak(c.frames), tree.root(), tree.build()), c.owner);
    }
}

// The text follows LeakSanitizer's layout: a header line, indented frames, then a blank line that
// ends the stack. The summary agrees with the two leaks: 4096 + 24 = 4120 bytes in 1 + 2 = 3
// allocations.
TEST(LeakGateTest, ReadsEveryLeakOfAReportWithItsStack) {
    const QString log = QStringLiteral(
                            "=================================================================\n"
                            "==4242==ERROR: LeakSanitizer: detected memory leaks\n"
                            "\n"
                            "Direct leak of 4096 byte(s) in 1 object(s) allocated from:\n"
                            "    %1\n"
                            "    %2\n"
                            "    %3\n"
                            "\n"
                            "Indirect leak of 24 byte(s) in 2 object(s) allocated from:\n"
                            "    %4\n"
                            "    %5\n"
                            "\n"
                            "SUMMARY: AddressSanitizer: 4120 byte(s) leaked in 3 allocation(s).\n")
                            .arg(kAllocator, kOurSymbol, kEngineSymbol, kMalloc, kEngine);
    const QList<ReportedLeak> leaks = parseLeaks(log);
    ASSERT_EQ(leaks.size(), 2);
    EXPECT_EQ(leaks[0].header, QStringLiteral("Direct leak of 4096 byte(s) in 1 object(s) allocated from:"));
    // Frames are expected without their four-space indent, since ownerOf takes them in that form.
    EXPECT_EQ(leaks[0].frames, (QStringList{kAllocator, kOurSymbol, kEngineSymbol}));
    EXPECT_EQ(leaks[1].frames, (QStringList{kMalloc, kEngine}));
    // The build folder is empty and the root does not match, so the leak is recognised by its
    // symbol.
    EXPECT_EQ(ownerOf(leaks[0], QStringLiteral("/home/dev/vontel/"), QString()), LeakOwner::ours);
    EXPECT_EQ(ownerOf(leaks[1], QStringLiteral("/home/dev/vontel/"), QString()), LeakOwner::webEngine);
    // The log does hold an "ERROR: LeakSanitizer" line, which must not be taken for an error of
    // another kind.
    EXPECT_FALSE(holdsSanitizerError(log)) << "a leak report alone is judged leak by leak";
}

TEST(LeakGateTest, AnySanitizerErrorOtherThanALeakFailsTheLog) {
    struct Case {
        const char* name;
        const char* log;
        bool error;
    };
    // No single marker covers these: the undefined behaviour line has no "ERROR:" in it, and
    // neither has a check that failed inside the sanitizer itself.
    const Case cases[] = {
        {"use after free", "==77==ERROR: AddressSanitizer: heap-use-after-free on address", true},
        {"undefined behaviour", "/home/dev/vontel/src/a.cpp:12:5: runtime error: signed integer overflow", true},
        {"the leak check failed",
         "==4242==Tracer caught signal 11: addr=0x0 pc=0x7f3c8b2b8367 sp=0x7f3c7a1fed10\n"
         "==4242==LeakSanitizer has encountered a fatal error.\n"
         "==4242==HINT: For debugging, try setting environment variable LSAN_OPTIONS=verbosity=1:log_threads=1\n",
         true},
        {"the sanitizer's own check failed",
         "==4242==AddressSanitizer: CHECK failed: sanitizer_allocator_primary64.h:133 \"((kSpaceBeg)) == "
         "((address_range.Init(TotalSpaceSize, PrimaryAllocatorName, kSpaceBeg)))\" (0x600000000000, "
         "0xfffffffffffffff4) (tid=4242)\n",
         true},
        {"nothing", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(holdsSanitizerError(QString::fromUtf8(c.log)), c.error);
    }
}

// The sanitizer ends a gated run with its own exit code after a leak report and when it fails
// itself; only the first leaves a leak list, and then the program's own status counts.
TEST(LeakGateTest, TheSanitizersExitCodeWithoutALeakListFailsTheRun) {
    struct Case {
        // In order: the exit code of the run, the status the program reported for itself (nullopt
        // when it reported none), whether a leak list was found, and whether the logs passed.
        const char* name;
        GatedRun run;
        int gated;
    };
    const int sanitizer = kSanitizerExitCode;
    // A sanitizer exit code with a tolerated leak list falls back on the program's own status, 0
    // or 2 here. If the list or that status is missing, there is nothing to fall back on and the
    // result is 1.
    const Case cases[] = {
        {"no leaks, the program passed", {0, 0, false, true}, 0},
        {"no leaks, the program failed", {3, 3, false, true}, 3},
        {"the program passed, a log failed", {0, 0, true, false}, 1},
        {"leaks tolerated, the program passed", {sanitizer, 0, true, true}, 0},
        {"leaks tolerated, the program failed", {sanitizer, 2, true, true}, 2},
        {"a leak of ours", {sanitizer, 0, true, false}, 1},
        {"leaks, the program said nothing", {sanitizer, std::nullopt, true, true}, 1},
        {"the sanitizer failed without a leak list", {sanitizer, 0, false, true}, 1},
        {"the sanitizer failed before the program said anything", {sanitizer, std::nullopt, false, true}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gatedStatus(c.run), c.gated);
    }
}

#ifdef VONTEL_WEB_LEAK_PROBE
namespace {

// The defaults stand for a run that gave no usable result: -1 is not a code of the probe, whose
// own statuses are 0, 1, 3 and 4.
struct GateRun {
    int exitCode = -1;
    QString err;
};

GateRun gate(const QStringList& probeArguments) {
    QProcess process;
    // The gate is the program started; the probe's path is its first argument and the probe's own
    // arguments follow.
    process.start(QStringLiteral(VONTEL_LEAK_GATE), QStringList{QStringLiteral(VONTEL_WEB_LEAK_PROBE)} + probeArguments);
    GateRun run;
    // On a timeout the defaults are returned, and QProcess kills a process that is still running
    // when it is destroyed.
    if (!process.waitForFinished(240'000))
        return run;
    // After a crash exitCode() has no meaning, so a crash is reported as -1 as well.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace

// A real Chromium: what it leaves behind by design passes; a leak of ours made in a callback the
// web engine calls, which a suppression of the whole web engine library would have hidden, fails.
TEST(LeakGateTest, AGatedWebEngineProgramFailsOnlyOnALeakOfOurs) {
    const GateRun clean = gate({});
    EXPECT_EQ(clean.exitCode, 0) << clean.err.toStdString();

    const GateRun leaking = gate({QStringLiteral("--leak")});
    // A crash or a timeout would satisfy this too; the two checks of the report's text below tie
    // the failure to the leak.
    EXPECT_NE(leaking.exitCode, 0);
    // 4096 is the size of the block the probe allocates in its script callback.
    EXPECT_TRUE(leaking.err.contains(QLatin1String("ours: Direct leak of 4096 byte(s)"))) << leaking.err.toStdString();
    EXPECT_TRUE(leaking.err.contains(QLatin1String("WebLeakProbe.cpp"))) << "the report names the leaking line";
}
#endif
