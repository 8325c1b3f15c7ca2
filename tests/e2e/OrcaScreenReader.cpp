#include "OrcaScreenReader.h"

#include <algorithm>

#include "DesktopClients.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

namespace vontel::test {

namespace {

QString debugFile(const QTemporaryDir& preferences) { return QDir(preferences.path()).filePath(QStringLiteral("debug.out")); }

// Another Orca of this user, in this session or another: Orca's own check.
bool otherOrcaRuns() {
    QProcess pgrep;
    pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-u"), QString::number(getuid()), QStringLiteral("-x"), QStringLiteral("orca")});
    pgrep.waitForFinished(5000);
    return !pgrep.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

OrcaScreenReader::OrcaScreenReader() { m_preferences.setAutoRemove(qEnvironmentVariableIsEmpty("VONTEL_TEST_KEEP_ORCA_LOG")); }

OrcaScreenReader::~OrcaScreenReader() { stop(); }

bool OrcaScreenReader::start(std::chrono::milliseconds limit) {
    if (!m_preferences.isValid())
        return false;
    // Debug output at the level that logs every utterance, line-buffered so a test reads it live.
    QFile customizations(QDir(m_preferences.path()).filePath(QStringLiteral("orca-customizations.py")));
    if (!customizations.open(QIODevice::WriteOnly))
        return false;
    customizations.write(QStringLiteral("import orca.debug\n"
                                        "orca.debug.debugLevel = orca.debug.LEVEL_INFO\n"
                                        "orca.debug.debugFile = open(%1, 'w', buffering=1)\n")
                             .arg(QStringLiteral("'") + debugFile(m_preferences) + QStringLiteral("'"))
                             .toUtf8());
    customizations.close();

    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (otherOrcaRuns()) {
            QTest::qWait(500);
            continue;
        }
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(QDir(m_preferences.path()).filePath(QStringLiteral("orca.out")));
        m_process.start(QStringLiteral("orca"), {QStringLiteral("-u"), m_preferences.path()});
        if (!m_process.waitForStarted(10000))
            return false;
        // Listening once the registry is set up and its start-up message is out; a loaded machine may
        // take long. An Orca that ends by itself found another that came first: that one is waited for.
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                      std::chrono::steady_clock::now());
        const bool listening = eventually(
            [&] {
                return m_process.state() != QProcess::Running ||
                       (logText().contains(QLatin1String("ATSPI registry initialized")) &&
                        logText().contains(QLatin1String("SPEECH OUTPUT:")));
            },
            std::max(remaining, std::chrono::milliseconds(1)));
        if (listening && m_process.state() == QProcess::Running) {
            QTest::qWait(500);
            return true;
        }
        if (m_process.state() == QProcess::Running)
            break;
        m_process.waitForFinished(5000);
    }
    stop();
    return false;
}

void OrcaScreenReader::stop() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QString OrcaScreenReader::logText() const {
    QFile file(debugFile(m_preferences));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QStringList OrcaScreenReader::utterances() const {
    // The words in quotes, then the voice Orca chose for them, if it says.
    static const QRegularExpression line(QStringLiteral("SPEECH OUTPUT: '(.*)'\\s*(\\{.*\\}|None)?\\s*$"));
    QStringList said;
    for (const QString& each : logText().split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch match = line.match(each); match.hasMatch())
            said.append(match.captured(1));
    }
    return said;
}

bool OrcaScreenReader::said(const QString& words, qsizetype from) const {
    const QStringList all = utterances();
    for (qsizetype i = from; i < all.size(); ++i) {
        if (all[i].contains(words))
            return true;
    }
    return false;
}

QString OrcaScreenReader::waitToSay(const QString& words, qsizetype from, std::chrono::milliseconds limit) const {
    QString found;
    eventually(
        [&] {
            const QStringList all = utterances();
            for (qsizetype i = from; i < all.size() && found.isEmpty(); ++i) {
                if (all[i].contains(words))
                    found = all[i];
            }
            return !found.isEmpty();
        },
        limit);
    return found;
}

QStringList OrcaScreenReader::logLinesWith(const QString& words) const {
    QStringList lines;
    for (const QString& each : logText().split(QLatin1Char('\n'))) {
        if (each.contains(words, Qt::CaseInsensitive))
            lines.append(each);
    }
    return lines;
}

QStringList OrcaScreenReader::zombiesOf(const QString& application) const {
    // A zombie line names only the element ("[text | name]"); Orca meets it while handling an event,
    // whose line, the nearest before it that names an application, tells whose it is.
    const QStringList lines = logText().split(QLatin1Char('\n'));
    const QString ours = QStringLiteral("[application | %1]").arg(application);
    QStringList found;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].contains(QLatin1String("ZOMBIE")))
            continue;
        qsizetype event = i - 1;
        while (event >= 0 && !lines[event].contains(QLatin1String("[application | ")))
            --event;
        if (event < 0 || lines[event].contains(ours))
            found.append(lines[i]);
    }
    return found;
}

std::string OrcaScreenReader::spokenSince(qsizetype from) const {
    return utterances().mid(from).join(QStringLiteral("\n")).toStdString();
}

} // namespace vontel::test
