#pragma once

#include <QStringList>
#include <QTemporaryDir>

namespace vontel::test {

// Points the log at a throwaway file for the lifetime of the object (then back where it was) and reads back its lines
// without their time stamps.
// The lines of a log file without their time stamps; empty when there is no file.
QStringList logFileLines(const QString& path);

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;

private:
    QTemporaryDir m_dir;
    QString m_previousPath;
};

} // namespace vontel::test
