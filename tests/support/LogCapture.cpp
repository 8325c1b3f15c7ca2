/*
 * Redirects the log into a temporary folder while a capture lives, and reads log files back as
 * lines.
 */
#include "LogCapture.h"

#include "core/VontelLog.h"

#include <QFile>
#include <QRegularExpression>

namespace vontel::test {

LogCapture::LogCapture() : m_previousPath(VontelLog::logFilePath()) {
    VontelLog::redirectForTesting(m_dir.filePath(QStringLiteral(".vontel.log")));
}

// Runs before the members are destroyed, so the log has left m_dir when the folder is removed.
LogCapture::~LogCapture() { VontelLog::redirectForTesting(m_previousPath); }

QStringList logFileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the leading bracket goes: "[12:00] [net] up" becomes "[net] up".
    static const QRegularExpression stamp(QStringLiteral(R"(^\[[^\]]*\] )"));
    QStringList result;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        result << QString(line).remove(stamp);
    return result;
}

QStringList LogCapture::lines() const { return logFileLines(m_dir.filePath(QStringLiteral(".vontel.log"))); }

} // namespace vontel::test
