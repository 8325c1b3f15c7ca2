// Test entry point: a private home and config folder, the offscreen platform unless the
// test asks for the real display, and a QApplication that lives for the whole run.
#include "LeakGateStatus.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// Outside the private desktop session (plain ctest) the display tests skip instead of aborting.
class NoDisplay : public ::testing::Environment {
public:
    void SetUp() override { GTEST_SKIP() << "needs an X display: run it through scripts/test or scripts/test-session"; }
};

// scripts/test runs several desktop sessions side by side for the tests that take turns on one;
// ctest names the session this test was granted ("id:s1,slots:1"), and each session but the one the
// tests start in left its environment (display, buses, keyring, clean-up marker) in a file of that name.
void moveIntoTheGrantedSession() {
    const QByteArray granted = qgetenv("CTEST_RESOURCE_GROUP_0_SESSIONS");
    const QString sessions = qEnvironmentVariable("VONTEL_TEST_SESSIONS");
    if (!granted.startsWith("id:") || sessions.isEmpty())
        return;
    const QByteArray id = granted.mid(3, granted.indexOf(',') - 3);
    QFile environment(sessions + QLatin1Char('/') + QString::fromLatin1(id) + QStringLiteral(".env"));
    if (!environment.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : environment.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            qputenv(line.left(equals).constData(), line.mid(equals + 1));
    }
}

} // namespace

// Defined per test program by vontel_add_test: true for tests labelled "xvfb".
extern const bool kVontelTestNeedsDisplay;

#ifdef VONTEL_LSAN_SUPPRESSIONS
// The checked-in leak suppressions, for the test and (through the environment) every program it starts.
extern "C" const char* __lsan_default_options() { return "suppressions=" VONTEL_LSAN_SUPPRESSIONS; }
#endif

int main(int argc, char** argv) {
    vontel::sanitizers::reportOwnExitStatus();
    moveIntoTheGrantedSession();
#ifdef VONTEL_LSAN_SUPPRESSIONS
    if (qEnvironmentVariableIsEmpty("LSAN_OPTIONS"))
        qputenv("LSAN_OPTIONS", "suppressions=" VONTEL_LSAN_SUPPRESSIONS);
#endif
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/vontel-test-XXXXXX"));
    if (!home.isValid())
        return 2;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = home.path() + QStringLiteral("/.runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    const bool hasDisplay = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (!kVontelTestNeedsDisplay || !hasDisplay) {
        // A test may give the offscreen platform screens of its own ("offscreen:configfile=…").
        if (!qgetenv("QT_QPA_PLATFORM").startsWith("offscreen"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Tests that do not take turns on the shared display must not reach it at all, not even
        // through a library or a child process that opens $DISPLAY by itself.
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
    }
    // Keep test output deterministic whatever the machine's locale.
    if (qEnvironmentVariableIsEmpty("VONTEL_TEST_KEEP_LANG"))
        qputenv("LANGUAGE", "en_US");

    ::testing::InitGoogleTest(&argc, argv);
    if (kVontelTestNeedsDisplay && !hasDisplay)
        ::testing::AddGlobalTestEnvironment(new NoDisplay);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vontel"));
    QApplication::setApplicationName(QStringLiteral("Vontel"));
    return RUN_ALL_TESTS();
}
