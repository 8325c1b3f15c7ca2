/*
 * Runs a text window as a child process and talks to it over standard input and output, one line
 * per command and one per answer. The start functions return without waiting for the child, so
 * waitReady() has to come before the first request: the ready line would otherwise be taken for an
 * answer. Every answer passes through readLine() and m_buffer, which hand lines out in the order
 * they arrived.
 */
#include "TextWindowClient.h"

#include <QEventLoop>
#include <QProcessEnvironment>
#include <QTimer>

namespace vontel::test {

std::unique_ptr<TextWindowClient> TextWindowClient::start(Toolkit toolkit, const QString& text, bool accessible,
                                                         const QStringList& options) {
    auto client = std::unique_ptr<TextWindowClient>(new TextWindowClient);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Our own test settings are not the client's.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!accessible) {
        env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        env.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
        // Qt finds the accessibility bus through the session bus; with none it stays off the bus.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    }
    client->m_process.setProcessEnvironment(env);
    // Only standard output carries answers; what the child writes to standard error shows up in
    // this process's own, so a failing child explains itself there.
    client->m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (toolkit == Toolkit::Qt)
        client->m_process.start(QStringLiteral(VONTEL_TEST_QT_TEXT_WINDOW),
                                QStringList{QStringLiteral("--text"), text} + options);
    else
        client->m_process.start(QStringLiteral("/usr/bin/python3"),
                                QStringList{toolkit == Toolkit::Gtk ? QStringLiteral(VONTEL_TEST_GTK_TEXT_WINDOW)
                                                                    : QStringLiteral(VONTEL_TEST_GTK4_TEXT_WINDOW),
                                            QStringLiteral("--text"), text} +
                                    options);
    return client;
}

// Cleans the platform setting as start() does but leaves the accessibility variables as they are.
std::unique_ptr<TextWindowClient> TextWindowClient::startTerminal(const QString& text) {
    auto client = std::unique_ptr<TextWindowClient>(new TextWindowClient);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    client->m_process.setProcessEnvironment(env);
    client->m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client->m_process.start(QStringLiteral(VONTEL_TEST_QT_TEXT_WINDOW),
                            {QStringLiteral("--terminal"), QStringLiteral("--text"), text});
    return client;
}

// Sets no environment, so the program inherits this process's whole one, QT_QPA_PLATFORM included.
std::unique_ptr<TextWindowClient> TextWindowClient::startProgram(const QString& program, const QStringList& arguments) {
    auto client = std::unique_ptr<TextWindowClient>(new TextWindowClient);
    client->m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client->m_process.start(program, arguments);
    return client;
}

TextWindowClient::~TextWindowClient() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write("quit\n");
    // The wait also pushes out the buffered quit line. A child that ignores it is killed after
    // three seconds, so the destructor can block for about six at worst.
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString TextWindowClient::readLine(std::chrono::milliseconds limit) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
    QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
    timer.start(limit);
    while (true) {
        // Read before sleeping: output that is already here may have had its signal and would not
        // wake the loop again. With "ready 5\nab" this returns "ready 5" and keeps "ab" for the
        // next read.
        m_buffer += m_process.readAllStandardOutput();
        if (const qsizetype end = m_buffer.indexOf('\n'); end >= 0) {
            const QString line = QString::fromUtf8(m_buffer.left(end));
            m_buffer.remove(0, end + 1);
            return line;
        }
        // The single-shot timer turns inactive when it fires, so this doubles as the time-out
        // test. It comes after the buffer check, so a line that arrived together with the time-out
        // or the exit is still returned.
        if (!timer.isActive() || m_process.state() == QProcess::NotRunning)
            return QString();
        loop.exec();
    }
}

bool TextWindowClient::waitReady(std::chrono::milliseconds limit) {
    const QStringList words = readLine(limit).split(QLatin1Char(' '));
    // A time-out gives an empty string, which splits into one empty word and fails the size check
    // before words[1] is touched. "ready 42 10 20 300 40" sets window 42 and a 300 by 40 field at
    // (10, 20); "ready 42" leaves the field frame empty.
    if ((words.size() != 6 && words.size() != 2) || words[0] != QLatin1String("ready"))
        return false;
    m_windowId = words[1].toULongLong();
    if (words.size() == 6)
        m_fieldFrame = QRect(words[2].toInt(), words[3].toInt(), words[4].toInt(), words[5].toInt());
    return true;
}

QString TextWindowClient::request(const QString& command, std::chrono::milliseconds limit) {
    m_process.write((command + QLatin1Char('\n')).toUtf8());
    return readLine(limit);
}

// True means the command was written, not that it was carried out. Fetch its answer before the
// next request(), which would otherwise return this older line.
bool TextWindowClient::tell(const QString& command) {
    m_process.write((command + QLatin1Char('\n')).toUtf8());
    return m_process.waitForBytesWritten(10000);
}

std::optional<TextWindowClient::Line> TextWindowClient::lineAt(int offset) {
    const QStringList words = request(QStringLiteral("line %1").arg(offset)).split(QLatin1Char(' '));
    // Expects "line start end x y width height"; any other answer, or none in time, gives nullopt.
    if (words.size() != 7 || words[0] != QLatin1String("line"))
        return std::nullopt;
    return Line{words[1].toInt(), words[2].toInt(),
                QRect(words[3].toInt(), words[4].toInt(), words[5].toInt(), words[6].toInt())};
}

} // namespace vontel::test
