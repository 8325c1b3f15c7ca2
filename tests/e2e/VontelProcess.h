#pragma once

#include "ChildProcess.h"

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace vontel::test {

// One element of another process's accessibility tree, as accessible_tree.py reads it.
struct AccessibleNode {
    int depth = 0;
    QString role;
    QString name;
    QString description;
    QString text;
    QRect extents;
    bool showing = false;
    bool focused = false;
};

// The program itself, started from its build with a home folder of its own.
class VontelProcess {
public:
    // `program`: another build of it, to compare with.
    explicit VontelProcess(QString home, QString program = QStringLiteral(VONTEL_EXECUTABLE));
    ~VontelProcess();

    // Starts the program; extra entries go into its environment.
    void start(const QProcessEnvironment& extra = {});
    // Before start(): the program's standard error (sanitizer reports, Qt's warnings) goes to a file
    // in its home instead of the test's own, for errorOutput() to read.
    void captureErrorOutput() { m_captureErrors = true; }
    QString errorOutput() const;
    // Waits for the log line that says the launch is done.
    bool waitReady(std::chrono::milliseconds limit = std::chrono::seconds(20));
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }
    // The accessibility reader the program has started, while it runs.
    std::optional<qint64> readerProcessId() const;
    // How the program ended by itself: its exit code, or -1 after a crash.
    int exitCode() const { return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1; }
    // Ends the program and waits for it.
    void stop();

    // The log lines so far, without their time stamps.
    QStringList logLines() const;
    // The whole log file as written.
    QString logText() const;
    QString home() const { return m_home; }

    // The program's accessibility tree now; empty when it is not on the accessibility bus.
    QList<AccessibleNode> accessibleTree() const;
    // Runs the first action of the first showing element with this accessible name.
    bool pressAccessible(const QString& name) const;

private:
    QString errorFile() const;

    QString m_home;
    QString m_program;
    ChildProcess m_process;
    bool m_captureErrors = false;
};

// The element tree for a failure message.
QString describeTree(const QList<AccessibleNode>& nodes);

} // namespace vontel::test
