/*
 * Starts the program under test with an isolated environment and observes it from outside through
 * its log file, /proc and a Python probe of the accessibility tree. start() fixes the home folder
 * that the log and error-file readers later look in, so a test starts the program, waits with
 * waitReady() and then asks for state. The accessibility calls launch a new probe process each
 * time and pass it the program's id, so they show the state at the moment of the call. The
 * destructor goes through stop(), which ends a program that is still running.
 */
#include "VontelProcess.h"

#include "DesktopClients.h"
#include "LogCapture.h"
#include "app/startup/AppStartup.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace vontel::test {

namespace {

// Blocks for up to 15 seconds. A probe that hangs or cannot start yields a null string, which
// accessibleTree() turns into an empty list and pressAccessible() into false.
QString runProbe(const QStringList& arguments) {
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(VONTEL_TEST_ACCESSIBLE_TREE)} + arguments);
    if (!probe.waitForFinished(15000)) {
        probe.kill();
        probe.waitForFinished();
        return {};
    }
    return QString::fromUtf8(probe.readAllStandardOutput());
}

QString fileText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

VontelProcess::VontelProcess(QString home, QString program) : m_home(std::move(home)), m_program(std::move(program)) {}

VontelProcess::~VontelProcess() { stop(); }

void VontelProcess::start(const QProcessEnvironment& extra) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home);
    // When these are unset, the XDG defaults lie under HOME, so values inherited from the
    // developer's session cannot lead the program out of its own home.
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("XDG_CACHE_HOME"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Applied last, so a test's entry wins over the inherited one and over the values set above,
    // HOME included.
    for (const QString& key : extra.keys())
        env.insert(key, extra.value(key));
    m_process.setProcessEnvironment(env);
    if (m_captureErrors) {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setStandardErrorFile(errorFile());
    } else {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(m_program, QStringList{});
    m_process.waitForStarted();
}

std::optional<qint64> VontelProcess::readerProcessId() const {
    const qint64 program = processId();
    if (program <= 0)
        return std::nullopt;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(program));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The kernel lists children per thread, under the thread that forked them, so each task
        // has to be searched and not just the main one.
        const QString children = fileText(tasks.filePath(task + QStringLiteral("/children")));
        for (const QString& child : children.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // The kernel cuts comm to 15 characters, which is exactly the length of this prefix; a
            // longer one would not match.
            if (fileText(QStringLiteral("/proc/%1/comm").arg(child)).startsWith(QLatin1String("vontel-accessib")))
                return child.toLongLong();
        }
    }
    return std::nullopt;
}

bool VontelProcess::waitReady(std::chrono::milliseconds limit) {
    const auto launched = [&] { return logLines().contains(QLatin1String(AppStartup::kReadyLine)); };
    // An exit also ends the wait, so a crash at launch fails at once instead of using up the
    // limit. The second isRunning() turns that case into false.
    return eventually([&] { return !isRunning() || launched(); }, limit) && isRunning();
}

void VontelProcess::stop() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // A program that ignores the polite request for 5 seconds is killed; the wait after that reaps
    // it, so none is left when this returns.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QString VontelProcess::logText() const { return fileText(QDir(m_home).filePath(QStringLiteral(".vontel.log"))); }

QString VontelProcess::errorFile() const { return QDir(m_home).filePath(QStringLiteral("stderr.txt")); }

QString VontelProcess::errorOutput() const { return fileText(errorFile()); }

QStringList VontelProcess::logLines() const {
    return logFileLines(QDir(m_home).filePath(QStringLiteral(".vontel.log")));
}

QList<AccessibleNode> VontelProcess::accessibleTree() const {
    QList<AccessibleNode> nodes;
    const QString out = runProbe({QStringLiteral("dump"), QString::number(processId())});
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The probe prints one JSON object per line. Missing keys become zero, empty or false, and
        // extents without exactly four numbers leave the rectangle null.
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        AccessibleNode node;
        node.depth = object.value(QStringLiteral("depth")).toInt();
        node.role = object.value(QStringLiteral("role")).toString();
        node.name = object.value(QStringLiteral("name")).toString();
        node.description = object.value(QStringLiteral("description")).toString();
        node.text = object.value(QStringLiteral("text")).toString();
        node.showing = object.value(QStringLiteral("showing")).toBool();
        node.focused = object.value(QStringLiteral("focused")).toBool();
        const QJsonArray box = object.value(QStringLiteral("extents")).toArray();
        if (box.size() == 4)
            node.extents = QRect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt());
        nodes.append(node);
    }
    return nodes;
}

bool VontelProcess::pressAccessible(const QString& name) const {
    return runProbe({QStringLiteral("press"), QString::number(processId()), name}).trimmed() == QLatin1String("ok");
}

QString describeTree(const QList<AccessibleNode>& nodes) {
    QString out;
    for (const AccessibleNode& node : nodes) {
        out += QString(node.depth * 2, QLatin1Char(' ')) + node.role + QStringLiteral(" \"") + node.name +
               QStringLiteral("\"");
        if (!node.text.isEmpty())
            out += QStringLiteral(" text=\"") + node.text.left(120) + QStringLiteral("\"");
        // The numbers are filled into this template before it is appended, so a percent sign in a
        // name or text is not taken for a placeholder.
        out += QStringLiteral(" (%1,%2 %3x%4)%5\n")
                   .arg(node.extents.x())
                   .arg(node.extents.y())
                   .arg(node.extents.width())
                   .arg(node.extents.height())
                   .arg(node.showing ? QString() : QStringLiteral(" hidden"));
        // The line already ends in a newline, so the mark goes in just before that last character.
        if (node.focused)
            out.insert(out.size() - 1, QStringLiteral(" focused"));
    }
    return out;
}

} // namespace vontel::test
