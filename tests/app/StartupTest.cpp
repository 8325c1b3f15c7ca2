/*
 * Runs the built program as a child process in a chosen environment and checks that, without a
 * display it can reach, it exits by itself with code 1 and a single line of error text. Each case
 * starts from the system environment with the display variables taken out, then judges the Outcome
 * that runVontel collects.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {

struct Outcome {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString errors;
};

Outcome runVontel(const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VONTEL_EXECUTABLE), QStringList{});
    Outcome outcome;
    // A child that cannot start or outlasts 30 seconds leaves the Outcome at its defaults,
    // CrashExit and -1, which fail the caller's checks.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    outcome.exitCode = process.exitCode();
    outcome.status = process.exitStatus();
    outcome.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return outcome;
}

} // namespace

TEST(Startup, WithoutAUsableDisplayOneLineAndFailure) {
    struct Case {
        const char* name;
        const char* display; // nullptr: unset
    };
    const Case cases[] = {
        {"no display at all", nullptr},
        {"display nobody serves", ":64999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Inherited values would let the child find the session's real display.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("DISPLAY"));
        if (c.display)
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
        const Outcome run = runVontel(env);
        EXPECT_EQ(run.status, QProcess::NormalExit);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.errors.count(QLatin1Char('\n')), 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("display"))) << run.errors.toStdString();
        if (c.display) {
            EXPECT_TRUE(run.errors.contains(QLatin1String(c.display))) << run.errors.toStdString();
        }
    }
}
