/*
 * Checks how a display's spelling becomes a lock file name, and how locks in a home folder behave
 * while one is held, after it is released, and when no lock file can be made. The locks are all
 * taken within this one process, so the holder reported for a refused lock is the test's own
 * process id.
 */
#include "app/startup/InstanceLock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <unistd.h>

namespace vontel {
namespace {

TEST(InstanceLock, OneDisplayReachedInAnyWayIsOneLockAndOtherDisplaysAreOthers) {
    const QString machine = QSysInfo::machineHostName();
    struct Case {
        const char* display;
        QString name;
    };
    // The screen number after the dot is dropped, so ":0.1" gives ":0". A named host stays in the
    // name, while slashes in a socket path become underscores, keeping it a single file name.
    const Case cases[] = {
        {":0", QStringLiteral(".vontel-%1:0.lock").arg(machine)},
        {":0.0", QStringLiteral(".vontel-%1:0.lock").arg(machine)},
        {":0.1", QStringLiteral(".vontel-%1:0.lock").arg(machine)},
        {"unix:0", QStringLiteral(".vontel-%1:0.lock").arg(machine)},
        {":12", QStringLiteral(".vontel-%1:12.lock").arg(machine)},
        {"localhost:10.0", QStringLiteral(".vontel-%1-localhost:10.lock").arg(machine)},
        {"wayland-0", QStringLiteral(".vontel-%1-wayland-0.lock").arg(machine)},
        {"/run/user/1000/wayland-1", QStringLiteral(".vontel-%1-_run_user_1000_wayland-1.lock").arg(machine)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(InstanceLock::fileName(c.display), c.name);
    }
}

TEST(InstanceLock, ASecondTakerOfOneDisplayIsToldWhoHoldsItUntilTheFirstLetsGo) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    std::optional<InstanceLock> first;
    // Held in an optional so that reset() can release it midway, while the folder still exists.
    first.emplace(home.path(), ":5");
    ASSERT_TRUE(first->held());
    EXPECT_EQ(QFile(first->path()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup),
              QFile::Permissions());
    {
        const InstanceLock second(home.path(), ":5.0");
        EXPECT_FALSE(second.held());
        EXPECT_EQ(second.holder(), std::optional<qint64>(::getpid()));
        const InstanceLock otherDisplay(home.path(), ":6");
        EXPECT_TRUE(otherDisplay.held());
    }
    first.reset();
    const InstanceLock after(home.path(), ":5");
    EXPECT_TRUE(after.held());
}

TEST(InstanceLock, AFolderWhereNoLockCanBeMadeLetsTheProgramRun) {
    // Failing to create the file counts as held, with no holder to report.
    const InstanceLock lock(QStringLiteral("/nonexistent/vontel-home"), ":0");
    EXPECT_TRUE(lock.held());
    EXPECT_FALSE(lock.holder());
}

} // namespace
} // namespace vontel
