/*
 * Starts real desktop programs for the tests and works them from outside, as a user would, through
 * xdotool. A client's start function writes what the program needs into the client's temporary
 * folder and returns without waiting; waitReady() then polls until the program's window is active
 * and, where it matters, its text is there. It also stores the window or process ids that later
 * clicks, selections and queries use, so it has to succeed before they are called. Keys go to
 * whatever has the focus, and the clients' destructors end what they started.
 */
#include "DesktopClients.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcessEnvironment>
#include <QScreen>
#include <QThread>
#include <QUrl>

#include <csignal>
#include <unistd.h>

namespace vontel::test {

namespace {

// X's built-in "fixed" font and xterm's default inner border.
constexpr int kXtermCellWidth = 6;
// Together with the width and the border, these turn a text column into pixels in clickColumn().
// They hold only while run() starts xterm with the same font and border.
constexpr int kXtermCellHeight = 13;
constexpr int kXtermBorder = 2;
// Inside the first cells of the first line, in pixels, for any terminal's border and font.
constexpr int kFirstWordX = 24;
// The middle of xterm's first row as well: a border of 2 and half of a 13 pixel cell.
constexpr int kFirstRowY = 8;
constexpr std::chrono::milliseconds kEscapeRepeat{500};
// Long enough for a loaded machine to have handled a line of typed text.
constexpr std::chrono::milliseconds kTypeRepeat{3000};
// How long a save may take to show in the file. A document that had no changes uses up the whole
// limit, as nothing tells that case from a slow save.
constexpr std::chrono::milliseconds kSaveLimit{2000};
// Longer texts are named by their length in the page's title.
constexpr int kChromiumLongTitle = 1000;

// Must agree with the script in the page that ChromiumClient::start() writes: 1000 characters are
// still shown whole, 1500 become "long 1500". Both sides count UTF-16 units, so the lengths match
// for any text.
QString chromiumTitle(const QString& text) {
    return text.size() > kChromiumLongTitle ? QStringLiteral("long %1").arg(text.size()) : text;
}

// False while no window is active, as happens between one window closing and the next taking over,
// so callers poll it.
bool isActive(platform::WindowManager& windows, const std::function<bool(platform::WindowId)>& matches) {
    const auto window = windows.activeWindow();
    return window && matches(*window);
}

// Asks first and kills after three seconds, so a stubborn program costs a teardown up to six. A
// process that never started or has already ended returns at once.
void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// The environment that the clients build on. A Qt platform chosen for the test would otherwise be
// picked up by the Qt programs it starts as well.
QProcessEnvironment clientEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Our own test settings are not the client's.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

// Drags across the rows of a terminal's window from the top, or clicks each three times, until one of
// them selects some text.
// firstRow: how far below the window's top its text starts, past a menu or tab bar.
std::optional<QString> selectARowIn(platform::WindowManager& windows, const std::optional<platform::WindowId>& window,
                                    const std::function<std::optional<QString>()>& selected, int* rowY,
                                    bool tripleClick = false, int firstRow = 20) {
    const auto frame = window ? windows.geometry(*window) : std::nullopt;
    if (!frame)
        return std::nullopt;
    // Ten rows, 10 pixels apart: with the default start these are 20 to 110 pixels below the
    // window's top. A row of text is met without knowing the terminal's font or border.
    for (int y = firstRow; y < firstRow + 100; y += 10) {
        const int row = int(frame->y) + y;
        // A failure here is xdotool's, not an empty row, so the search ends instead of trying the
        // remaining rows.
        if (!(tripleClick ? clickAt(int(frame->x) + 50, row, 3)
                          : dragFromTo(int(frame->x) + 5, row, int(frame->x) + 300, row)))
            return std::nullopt;
        // A loaded machine may take a while to hand the selection over.
        std::optional<QString> text;
        // The result is not looked at: the last value read stays in text and is checked below.
        // Each row that selects nothing costs the full 600 ms.
        eventually(
            [&] {
                text = selected();
                return text && !text->trimmed().isEmpty();
            },
            std::chrono::milliseconds(600));
        // Blank text does not count, since a drag over an empty row may select nothing but spaces.
        // The row handed back is a screen coordinate, and a caller that does not need it passes
        // null.
        if (text && !text->trimmed().isEmpty()) {
            if (rowY)
                *rowY = row;
            return text;
        }
    }
    return std::nullopt;
}

// The active window once its class names the program.
std::optional<platform::WindowId> activeWindowOfClass(platform::WindowManager& windows, const QString& windowClass) {
    // Matches part of the class and ignores case, because programs differ in how they write their
    // own name there.
    const auto active = windows.activeWindow();
    if (!active || !windows.windowClass(*active).contains(windowClass, Qt::CaseInsensitive))
        return std::nullopt;
    return active;
}

} // namespace

// Polls the condition about every 20 to 40 ms. It is tested before the clock, so one that already
// holds succeeds even with a limit of zero, and a slow condition can overrun the limit. Events are
// processed in between, so the test's own slots and timers may run inside this call.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

namespace {

// Whether the process runs: a killed child stays a zombie until its parent reaps it, which a terminal
// does late and a web terminal's server not at all.
bool runsUnreaped(qint64 pid) {
    // Signal 0 delivers nothing and only checks that the process exists. Ids of zero or less are
    // turned away first, because kill() takes them to mean whole groups of processes.
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // The state follows the name in parentheses, as in "123 (dash) Z 1". A process that vanished
    // between the two checks has no stat file and counts as not running.
    return stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z ");
}

// What a status file holds below its ready line: what reached the program.
QString afterTheReadyLine(const QString& path) {
    // The first line belongs to the start script and is skipped; readyStatus() reads it from the
    // same file. A file that is not there yet gives an empty text.
    QFile status(path);
    if (!status.open(QIODevice::ReadOnly))
        return {};
    status.readLine();
    return QString::fromUtf8(status.readAll());
}

} // namespace

// One xdotool run for the whole list, so the keys arrive in order. No window is named: they go to
// the one with the focus, which is why clients wait to be active first.
bool typeKeys(const QStringList& keys) {
    return QProcess::execute(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys) == 0;
}

// The terminal runs the test's own Python program instead of a shell. It is given the status file,
// which waitReady() polls and received() reads, and the text.
std::unique_ptr<XtermClient> XtermClient::start(const QString& text, Terminal terminal) {
    auto client = std::unique_ptr<XtermClient>(new XtermClient);
    client->run(terminal, {QStringLiteral("/usr/bin/python3"), QStringLiteral(VONTEL_TEST_TERMINAL_PROGRAM),
                           client->m_dir.filePath(QStringLiteral("status")), text});
    return client;
}

// The script prints the text, writes "ready <window> <pid>" and then replaces itself with an
// interactive shell. exec keeps the process id, so the one written stays right for the shell.
// After the script comes its $0, then the status file as $1 and the text as $2; passed as an
// argument, the text needs no quoting.
std::unique_ptr<XtermClient> XtermClient::startShell(const QString& text, Terminal terminal) {
    auto client = std::unique_ptr<XtermClient>(new XtermClient);
    client->m_process.setWorkingDirectory(client->m_dir.path());
    client->run(terminal,
                {QStringLiteral("/bin/dash"), QStringLiteral("-c"),
                 QStringLiteral("printf '%s\n' \"$2\"; printf 'ready %s %s\n' \"$WINDOWID\" \"$$\" > \"$1\"; "
                                "PS1='$ ' exec /bin/dash -i"),
                 QStringLiteral("dash"), client->m_dir.filePath(QStringLiteral("status")), text});
    return client;
}

// As startShell(), with bash in xterm. Without the profile and rc files the prompt stays the "$ "
// set here, whatever the user's own settings say.
std::unique_ptr<XtermClient> XtermClient::startBash(const QString& text) {
    auto client = std::unique_ptr<XtermClient>(new XtermClient);
    client->m_process.setWorkingDirectory(client->m_dir.path());
    client->run(Terminal::xterm,
                {QStringLiteral("/bin/bash"), QStringLiteral("-c"),
                 QStringLiteral("printf '%s\n' \"$2\"; printf 'ready %s %s\n' \"$WINDOWID\" \"$$\" > \"$1\"; "
                                "PS1='$ ' exec /bin/bash --noprofile --norc -i"),
                 QStringLiteral("bash"), client->m_dir.filePath(QStringLiteral("status")), text});
    return client;
}

void XtermClient::run(Terminal terminal, const QStringList& command) {
    QProcessEnvironment env = clientEnvironment();
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    const QStringList xterm{QStringLiteral("-fn"), QStringLiteral("fixed"), QStringLiteral("-b"),
                            QString::number(kXtermBorder), QStringLiteral("-geometry"), QStringLiteral("80x6+40+40")};
    // Gives the window a name and a class that do not mention xterm, so the program cannot be told
    // by its window class.
    const QStringList ownClass{QStringLiteral("-name"), QStringLiteral("myterm"), QStringLiteral("-class"),
                               QStringLiteral("Myterm")};
    switch (terminal) {
    case Terminal::xterm:
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral("xterm"), xterm + QStringList{QStringLiteral("-e")} + command);
        return;
    case Terminal::xtermOwnClass:
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral("xterm"), xterm + ownClass + QStringList{QStringLiteral("-e")} + command);
        return;
    case Terminal::xtermThroughXtrace: {
        // A display number nobody serves: xtrace serves it and forwards to ours.
        int display = 40 + int(QCoreApplication::applicationPid() % 400);
        while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)) ||
               QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
            ++display;
        m_process.setProcessEnvironment(env);
        // xtrace starts the xterm named after the dashes and discards its trace. m_process is then
        // xtrace, so waitReady() recognises the window by the id that the terminal reported and
        // not by the process id.
        m_process.start(QStringLiteral("xtrace"), QStringList{QStringLiteral("-n"), QStringLiteral("-o"),
                                                              QStringLiteral("/dev/null"), QStringLiteral("-D"),
                                                              QStringLiteral(":%1").arg(display), QStringLiteral("--"),
                                                              QStringLiteral("xterm")} +
                                                      xterm + ownClass + QStringList{QStringLiteral("-e")} + command);
        return;
    }
    case Terminal::pterm:
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral("pterm"),
                        QStringList{QStringLiteral("-geometry"), QStringLiteral("80x6+40+40"), QStringLiteral("-e")} +
                            command);
        return;
    // Starts pterm through a link in the client's folder, so the process goes by the link's name,
    // as it does where a desktop starts its default terminal.
    case Terminal::ptermAsDefaultTerminal: {
        const QString link = m_dir.filePath(QStringLiteral("x-terminal-emulator"));
        QFile::link(QStringLiteral("/usr/bin/pterm"), link);
        m_process.setProcessEnvironment(env);
        m_process.start(link, QStringList{QStringLiteral("-geometry"), QStringLiteral("80x6+40+40"),
                                          QStringLiteral("-e")} +
                                  command);
        return;
    }
    case Terminal::kittyOwnClass:
        // Xvfb has no GL of its own; the user's kitty settings are not the test's.
        env.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
        m_process.setProcessEnvironment(env);
        // kitty takes the command as it stands, without -e. Its question before closing is turned
        // off, since it could keep the window open when the client is stopped.
        m_process.start(QStringLiteral("kitty"), QStringList{QStringLiteral("--class"), QStringLiteral("myterm"),
                                                             QStringLiteral("--config"), QStringLiteral("NONE"),
                                                             QStringLiteral("-o"),
                                                             QStringLiteral("confirm_os_window_close=0")} +
                                                     command);
        return;
    case Terminal::stInGtkSocket:
        m_process.setProcessEnvironment(env);
        // The process started here is the host script, which gets the command as its arguments, so
        // the process id belongs to the host.
        m_process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(VONTEL_TEST_XEMBED_HOST)} + command);
        return;
    case Terminal::alacrittyOwnClass:
        // Drawn in software for the same reason as kitty, and given an empty file as its settings.
        env.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral("alacritty"),
                        QStringList{QStringLiteral("--class"), QStringLiteral("myterm"), QStringLiteral("--config-file"),
                                    QStringLiteral("/dev/null"), QStringLiteral("-e")} +
                            command);
        return;
    }
}

// lxterminal takes the command as one string, so the shell script is put together here instead of
// being passed as arguments. The status file just says "ready", with no window or process id, so
// waitReady() goes by the window's class.
std::unique_ptr<LxterminalClient> LxterminalClient::start(const QString& text) {
    auto client = std::unique_ptr<LxterminalClient>(new LxterminalClient);
    QProcessEnvironment env = clientEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), client->m_dir.filePath(QStringLiteral("config")));
    client->m_process.setProcessEnvironment(env);
    client->m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    client->m_process.setWorkingDirectory(client->m_dir.path());
    const QString status = client->m_dir.filePath(QStringLiteral("status"));
    // Closes the quoted string around each apostrophe, adds an escaped one and opens it again:
    // "it's" becomes "it'\''s" inside the single quotes.
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    client->m_process.start(QStringLiteral("lxterminal"),
                            {QStringLiteral("--no-remote"), QStringLiteral("--geometry=80x6"),
                             QStringLiteral("-e"),
                             QStringLiteral("/bin/dash -c \"printf '%s\\n' '") + quoted +
                                 QStringLiteral("'; echo ready > ") + status +
                                 QStringLiteral("; PS1='$ ' exec /bin/dash -i\"")});
    return client;
}

LxterminalClient::~LxterminalClient() { stop(m_process); }

// Waits for the shell to have printed the text, then for the window to be active. The limit
// applies to each step, so the call may take twice as long.
bool LxterminalClient::waitReady(platform::WindowManager& windows, std::chrono::milliseconds limit) {
    const bool started = eventually([&] { return QFile::exists(m_dir.filePath(QStringLiteral("status"))); }, limit);
    return started && eventually(
                          [&] {
                              const auto active = windows.activeWindow();
                              if (!active || !windows.windowClass(*active).contains(QStringLiteral("lxterminal"),
                                                                                     Qt::CaseInsensitive))
                                  return false;
                              // Kept for the selecting and clicking methods, which return nothing
                              // or false while it is unset.
                              m_window = active;
                              return true;
                          },
                          limit);
}

std::optional<QString> LxterminalClient::selectARow(platform::WindowManager& windows,
                                                    const std::function<std::optional<QString>()>& selected,
                                                    int* rowY) {
    return selectARowIn(windows, m_window, selected, rowY);
}

// Like selectARow(), but with three clicks on a row, which takes the whole line where a drag takes
// a stretch of it.
std::optional<QString> LxterminalClient::selectALine(platform::WindowManager& windows,
                                                     const std::function<std::optional<QString>()>& selected,
                                                     int* rowY) {
    return selectARowIn(windows, m_window, selected, rowY, true);
}

// Half way across and 30 pixels above the lower edge: in a window at y 100 that is 400 high, the
// click lands at y 470.
bool LxterminalClient::clickBelowTheText(platform::WindowManager& windows) {
    const auto frame = m_window ? windows.geometry(*m_window) : std::nullopt;
    return frame && clickAt(int(frame->x + frame->width / 2), int(frame->y + frame->height - 30));
}

// The same arrangement as for lxterminal, with the text quoted in the same way because the command
// is again a single string.
std::unique_ptr<QterminalClient> QterminalClient::start(const QString& text) {
    auto client = std::unique_ptr<QterminalClient>(new QterminalClient);
    QProcessEnvironment env = clientEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), client->m_dir.filePath(QStringLiteral("config")));
    client->m_process.setProcessEnvironment(env);
    client->m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    client->m_process.setWorkingDirectory(client->m_dir.path());
    const QString status = client->m_dir.filePath(QStringLiteral("status"));
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    client->m_process.start(QStringLiteral("qterminal"),
                            {QStringLiteral("-e"), QStringLiteral("/bin/dash -c \"printf '%s\\n' '") + quoted +
                                                       QStringLiteral("'; echo ready > ") + status +
                                                       QStringLiteral("; PS1='$ ' exec /bin/dash -i\"")});
    return client;
}

// konsole shares this client: the class stored here is what waitReady() looks for. Its folders and
// home are moved into the temporary folder, so the user's profiles have no part in the test.
std::unique_ptr<QterminalClient> QterminalClient::startKonsole(const QString& text) {
    auto client = std::unique_ptr<QterminalClient>(new QterminalClient);
    client->m_class = QStringLiteral("konsole");
    QProcessEnvironment env = clientEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), client->m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), client->m_dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("HOME"), client->m_dir.path());
    client->m_process.setProcessEnvironment(env);
    client->m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    client->m_process.setStandardErrorFile(QProcess::nullDevice());
    client->m_process.setWorkingDirectory(client->m_dir.path());
    const QString status = client->m_dir.filePath(QStringLiteral("status"));
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    // konsole hands on what follows -e as separate arguments, so the script needs no outer double
    // quotes here. Only the text inside it is still quoted.
    client->m_process.start(QStringLiteral("konsole"),
                            {QStringLiteral("--separate"), QStringLiteral("--builtin-profile"),
                             QStringLiteral("--hide-menubar"), QStringLiteral("--hide-tabbar"), QStringLiteral("-e"),
                             QStringLiteral("/bin/bash"), QStringLiteral("--norc"), QStringLiteral("-c"),
                             QStringLiteral("printf '%s\\n' '") + quoted + QStringLiteral("'; echo ready > ") + status +
                                 QStringLiteral("; PS1='$ ' exec /bin/bash --norc -i")});
    return client;
}

QterminalClient::~QterminalClient() { stop(m_process); }

bool QterminalClient::waitReady(platform::WindowManager& windows, std::chrono::milliseconds limit) {
    const bool started = eventually([&] { return QFile::exists(m_dir.filePath(QStringLiteral("status"))); }, limit);
    // The assignment is part of the condition: m_window is overwritten on each try and ends up set
    // exactly when the wait succeeds.
    return started && eventually([&] { return (m_window = activeWindowOfClass(windows, m_class)).has_value(); },
                                 limit);
}

std::optional<QString> QterminalClient::selectARow(platform::WindowManager& windows,
                                                   const std::function<std::optional<QString>()>& selected,
                                                   int* rowY) {
    // Below its menu bar and tab bar, where a drag would open a menu or move a tab.
    constexpr int kTextTop = 40;
    return selectARowIn(windows, m_window, selected, rowY, false, kTextTop);
}

// If the PDF cannot be written, the client comes back with its process never started; waitReady()
// then fails at once instead of running into its limit.
std::unique_ptr<ZathuraClient> ZathuraClient::start(const QStringList& lines) {
    auto client = std::unique_ptr<ZathuraClient>(new ZathuraClient);
    const QString pdf = client->m_dir.filePath(QStringLiteral("document.pdf"));
    if (!writeTextPdf(pdf, lines))
        return client;
    const QString config = client->m_dir.filePath(QStringLiteral("config"));
    const QString data = client->m_dir.filePath(QStringLiteral("data"));
    const QString cache = client->m_dir.filePath(QStringLiteral("cache"));
    for (const QString& folder : {config, data, cache})
        QDir().mkpath(folder);
    client->m_process.setProcessEnvironment(clientEnvironment());
    client->m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    client->m_process.setStandardErrorFile(QProcess::nullDevice());
    client->m_process.start(QStringLiteral("zathura"), {QStringLiteral("--config-dir"), config,
                                                        QStringLiteral("--data-dir"), data, QStringLiteral("--cache-dir"),
                                                        cache, pdf});
    return client;
}

ZathuraClient::~ZathuraClient() { stop(m_process); }

// Needs both the window's class and its title. The title is asked for only after m_window has been
// set, because documentOpen dereferences it.
bool ZathuraClient::waitReady(platform::WindowManager& windows, std::chrono::milliseconds limit) {
    // Its title names the document once the document is open.
    const auto documentOpen = [this] {
        QProcess name;
        name.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), QString::number(m_window->value)});
        return name.waitForFinished(3000) && name.readAllStandardOutput().contains("document.pdf");
    };
    return m_process.waitForStarted() &&
           eventually(
               [&] {
                   m_window = activeWindowOfClass(windows, QStringLiteral("zathura"));
                   return m_window && documentOpen();
               },
               limit);
}

std::optional<QString> ZathuraClient::selectARow(platform::WindowManager& windows,
                                                 const std::function<std::optional<QString>()>& selected) {
    const auto frame = m_window ? windows.geometry(*m_window) : std::nullopt;
    if (!frame)
        return std::nullopt;
    // The page fills the middle of the window, its text starting a quarter of the way across: a drag
    // from outside the page selects nothing.
    const int from = int(frame->x + frame->width * 3 / 10);
    const int to = int(frame->x + frame->width * 3 / 5);
    // A loaded machine may lay the page out a while after the document is open: go over it again.
    constexpr int kPasses = 3;
    constexpr int kRowStep = 6;
    // Three passes over 20 rows, 6 pixels apart, from 10 to 124 pixels below the window's top:
    // step 25 is row 5 of the second pass, at 40. If nothing is ever selected, the waits alone
    // take 36 seconds.
    for (int step = 0; step < kPasses * 20; ++step) {
        const int row = int(frame->y) + 10 + (step % 20) * kRowStep;
        if (!dragFromTo(from, row, to, row))
            return std::nullopt;
        std::optional<QString> text;
        eventually(
            [&] {
                text = selected();
                return text && !text->trimmed().isEmpty();
            },
            std::chrono::milliseconds(600));
        if (text && !text->trimmed().isEmpty())
            return text;
    }
    return std::nullopt;
}

// In the middle across and three fifths down, under the rows that selectARow() goes over in a
// window of ordinary height.
bool ZathuraClient::clickBelowTheText(platform::WindowManager& windows) {
    const auto frame = m_window ? windows.geometry(*m_window) : std::nullopt;
    return frame && clickAt(int(frame->x + frame->width / 2), int(frame->y + frame->height * 3 / 5));
}

// One page of lines, at the page height that the longer form takes by default.
bool writeTextPdf(const QString& path, const QStringList& lines) { return writeTextPdf(path, QList<QStringList>{lines}); }

bool writeTextPdf(const QString& path, const QList<QStringList>& pages, int pageHeight) {
    // The catalog, the page tree and the font come first; each page is then its page and its contents.
    constexpr int kFirstPage = 4;
    // Page n, counted from 0, is object 4 + 2n and its contents the one after. Two pages give the
    // list "4 0 R 6 0 R".
    QByteArray kids;
    for (int page = 0; page < pages.size(); ++page)
        kids += QByteArray::number(kFirstPage + 2 * page) + " 0 R ";
    // The order is the numbering: the entry at index i is written as object i + 1. The references
    // to 2 0 R and 3 0 R rely on that, so a new object here would also move kFirstPage.
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>",
        // Helvetica is one of the fonts every viewer has: nothing is embedded.
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    for (const QStringList& lines : pages) {
        // An inch below the page's top.
        QByteArray content = "BT /F1 18 Tf 72 " + QByteArray::number(pageHeight - 72) + " Td";
        for (const QString& line : lines) {
            // The text goes out as Latin-1, so other characters do not survive.
            QByteArray escaped = line.toLatin1();
            // The backslash is doubled first; done later, it would also double the ones put before
            // the parentheses. "a(b)" becomes "a\(b\)".
            escaped.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
            // The move is relative to the start of the current line, so each line's baseline is 24
            // points below the last.
            content += " (" + escaped + ") Tj 0 -24 Td";
        }
        content += " ET";
        // Before this append the page is going to be object size() + 1 and its contents size() +
        // 2. For the first page three objects exist, so the page is 4 and points to 5.
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 " + QByteArray::number(pageHeight) +
                       "] /Resources << /Font << /F1 3 0 R >> >> /Contents " + QByteArray::number(objects.size() + 2) +
                       " 0 R >>");
        // The length covers the content alone, not the line break before endstream.
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // The position is taken before the object is added, because the table below must point at
        // the first byte of its number.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype table = pdf.size();
    // Object 0 heads the list of free entries and has to be there, so the count is one more than
    // the objects written. Readers step through the table in entries of exactly 20 bytes: ten
    // digits, a space, five digits, a space, the letter, a space and a line break.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(table) + "\n%%EOF\n";
    QFile out(path);
    // True only if every byte was accepted, so a full or read-only folder shows up as a failed
    // start.
    return out.open(QIODevice::WriteOnly) && out.write(pdf) == pdf.size();
}

std::unique_ptr<AtrilClient> AtrilClient::start(const QStringList& lines) {
    return start(QList<QStringList>{lines}, kLetterHeight);
}

// With 160 points to a page the first baseline is at 88, followed by 64, 40 and 16. Four lines
// fit, and a fifth would fall below the edge.
std::unique_ptr<AtrilClient> AtrilClient::start(const QList<QStringList>& pages) {
    // Strips of a few lines, which show together.
    constexpr int kStripHeight = 160;
    return start(pages, kStripHeight);
}

// Both public forms end up here. The config and data folders are moved into the temporary folder,
// so what the viewer remembers of earlier documents does not count.
std::unique_ptr<AtrilClient> AtrilClient::start(const QList<QStringList>& pages, int pageHeight) {
    auto client = std::unique_ptr<AtrilClient>(new AtrilClient);
    const QString pdf = client->m_dir.filePath(QStringLiteral("document.pdf"));
    if (!writeTextPdf(pdf, pages, pageHeight))
        return client;
    QProcessEnvironment env = clientEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), client->m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), client->m_dir.filePath(QStringLiteral("data")));
    client->m_process.setProcessEnvironment(env);
    client->m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    client->m_process.setStandardErrorFile(QProcess::nullDevice());
    client->m_process.start(QStringLiteral("atril"), {pdf});
    return client;
}

AtrilClient::~AtrilClient() { stop(m_process); }

// Goes by the process id instead of the class, so a viewer that the user already has open is not
// taken for this one.
bool AtrilClient::waitReady(platform::WindowManager& windows, std::chrono::milliseconds limit) {
    return m_process.waitForStarted() &&
           eventually([&] { return isActive(windows, [&](auto w) { return windows.processId(w) == processId(); }); },
                      limit);
}

namespace {

// What a terminal's program reports of itself. A word that is not a number reads as zero, and a
// zero id is treated as unknown: the destructors kill nothing then.
struct ReadyStatus {
    unsigned long long windowId = 0;
    qint64 programPid = 0;
};

// The line "ready <window> <pid>" a terminal's start script writes once the program under it runs.
std::optional<ReadyStatus> readyStatus(const QTemporaryDir& dir) {
    QFile status(dir.filePath(QStringLiteral("status")));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList words = QString::fromUtf8(status.readLine()).trimmed().split(QLatin1Char(' '));
    // A line that has only been written in part fails here, and the caller, which polls, reads it
    // again.
    if (words.size() != 3 || words[0] != QLatin1String("ready"))
        return std::nullopt;
    return ReadyStatus{words[1].toULongLong(), words[2].toLongLong()};
}

} // namespace

// The program is the terminal's child and not ours, so the kill at the parent's death does not
// cover it. It is ended outright, since an interactive shell may ignore a polite request. Its id
// is known only once waitReady() has read the status file.
XtermClient::~XtermClient() {
    if (m_programPid > 0)
        ::kill(pid_t(m_programPid), SIGKILL);
    stop(m_process);
}

// Waits for the program's report first and for the focus second, each within the limit. The ids
// stored on the way serve the clicks, programIsAlive() and the destructor.
bool XtermClient::waitReady(platform::WindowManager& windows, std::chrono::milliseconds limit) {
    const bool started = eventually(
        [&] {
            const auto ready = readyStatus(m_dir);
            if (!ready)
                return false;
            m_windowId = ready->windowId;
            m_programPid = ready->programPid;
            return true;
        },
        limit);
    // pterm names the window it draws into, inside the one the window manager activates.
    return started && eventually(
                          [&] {
                              return isActive(windows, [&](auto w) {
                                  // Either sign is enough: the active window is the one that the
                                  // terminal reported, or it belongs to the process that was
                                  // started.
                                  return w.value == m_windowId || windows.processId(w) == m_process.processId();
                              });
                          },
                          limit);
}

// Clicks in the middle of a cell of the first row, counted from the window's corner: column 0 is x
// 5, column 10 is x 65, and y is 8. The numbers fit xterm's font and border and not the other
// terminals.
bool XtermClient::clickColumn(int column, int clicks) {
    const int x = kXtermBorder + column * kXtermCellWidth + kXtermCellWidth / 2;
    const int y = kXtermBorder + kXtermCellHeight / 2;
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(m_windowId),
                              QString::number(x), QString::number(y), QStringLiteral("click"), QStringLiteral("--repeat"),
                              QString::number(clicks), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")}) == 0;
}

// Uses fixed pixels instead of cells, so it serves terminals with other fonts. In xterm, x 24
// falls in the fourth cell, so the first word should have at least four letters.
bool XtermClient::doubleClickFirstWord() {
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(m_windowId),
                              QString::number(kFirstWordX), QString::number(kFirstRowY), QStringLiteral("click"),
                              QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                              QStringLiteral("60"), QStringLiteral("1")}) == 0;
}

bool XtermClient::programIsAlive() const { return runsUnreaped(m_programPid); }

QString XtermClient::received() const { return afterTheReadyLine(m_dir.filePath(QStringLiteral("status"))); }

// FeatherPad and Kate are given the text as a file. Designer starts without it, and waitReady()
// types m_text into one of its fields later.
std::unique_ptr<QtApplicationClient> QtApplicationClient::start(Application application, const QString& text) {
    if (application == Application::FeatherPad)
        return startFeatherPad({text});
    auto client = std::unique_ptr<QtApplicationClient>(new QtApplicationClient);
    client->m_application = application;
    client->m_text = text;
    client->m_process.setProcessEnvironment(client->environment());
    client->m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    if (application == Application::Kate) {
        // Must come before the start, because it fills m_files, which is passed on the command
        // line.
        client->writeDocuments({text});
        client->m_process.setStandardErrorFile(QProcess::nullDevice());
        client->m_process.start(QStringLiteral("kate"), QStringList{QStringLiteral("--new")} + client->m_files);
        return client;
    }
    client->m_process.start(QStringLiteral(VONTEL_TEST_QT6_DESIGNER), QStringList());
    return client;
}

// Opens each document as a file of its own. An empty list leaves m_text empty and starts the
// editor with no files.
std::unique_ptr<QtApplicationClient> QtApplicationClient::startFeatherPad(const QStringList& documents) {
    auto client = std::unique_ptr<QtApplicationClient>(new QtApplicationClient);
    client->m_application = Application::FeatherPad;
    client->m_text = documents.value(0);
    client->m_process.setProcessEnvironment(client->environment());
    client->m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    client->writeDocuments(documents);
    client->m_process.start(QStringLiteral("featherpad"), QStringList{QStringLiteral("--standalone")} + client->m_files);
    return client;
}

QProcessEnvironment QtApplicationClient::environment() const {
    QProcessEnvironment env = clientEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    return env;
}

// Writes the documents with a closing line break, which savedDocument() takes off again.
void QtApplicationClient::writeDocuments(const QStringList& documents) {
    m_files.clear();
    for (int i = 0; i < documents.size(); ++i) {
        const QString file = m_dir.filePath(QStringLiteral("document%1.txt").arg(i));
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(documents[i].toUtf8() + '\n');
        // Listed even if the file could not be written, so that the index of a file stays that of
        // its document.
        m_files << file;
    }
}

// Saves with Ctrl+S and returns the text without its last line break. The key goes to the document
// in front; index only picks the file that is read back. An index out of range gives an empty
// text.
QString QtApplicationClient::savedDocument(int index) {
    const auto read = [&] {
        QFile in(m_files.value(index));
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()).chopped(1) : QString();
    };
    const QString before = read();
    typeKeys({QStringLiteral("ctrl+s")});
    // An unchanged document is not written at all.
    QString after = before;
    // Reads the file over and over until it differs from before. At the limit, after holds the
    // same text as before.
    eventually([&] { return (after = read()) != before; }, kSaveLimit);
    return after;
}

QtApplicationClient::~QtApplicationClient() { stop(m_process); }

// Each program needs a different sign beyond its active window: FeatherPad none, Kate a focused
// editor that reports characters, Designer a field that holds exactly the text typed into it.
bool QtApplicationClient::waitReady(platform::WindowManager& windows, platform::Accessibility& accessibility,
                                    std::chrono::milliseconds limit) {
    if (!m_process.waitForStarted() ||
        !eventually([&] { return isActive(windows, [&](auto w) { return windows.processId(w) == processId(); }); },
                    limit))
        return false;
    if (m_application == Application::FeatherPad)
        return true;
    if (m_application == Application::Kate)
        return eventually(
            [&] {
                const auto view = accessibility.focusedElement(processId());
                // An editor that has the focus but is still empty has not loaded its file yet.
                return view && view->isEditableText() && view->characterCount().value_or(0) > 0;
            },
            limit);
    // Closing the start dialog leaves the focus in the widget box's filter field. The dialog may show
    // before it takes keys: Escape again until it has gone. The field may say it is focused before the
    // keys reach it, and a loaded machine then loses the text's first characters, which no selection
    // made afterwards mends: the text is typed again, over what came, until the field holds it whole.
    QElapsedTimer sinceEscape;
    QElapsedTimer sinceTyped;
    const auto longAgo = [](const QElapsedTimer& since, std::chrono::milliseconds pause) {
        // A timer that was never started counts as long ago, so the first Escape and the first
        // typing go out without delay.
        return !since.isValid() || since.elapsed() > pause.count();
    };
    return eventually(
        [&] {
            const auto field = accessibility.focusedElement(processId());
            // Having a text selection is what tells the filter field from the start dialog.
            // Anything else that has the focus, or nothing at all, is answered with Escape.
            if (field && field->selectedTextRange()) {
                if (field->text(platform::TextRange{0, field->characterCount().value_or(0)}) == m_text)
                    return true;
                if (longAgo(sinceTyped, kTypeRepeat)) {
                    // Selecting everything first makes the new typing replace a damaged earlier
                    // try instead of adding to it.
                    typeKeys({QStringLiteral("ctrl+a")});
                    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), m_text});
                    sinceTyped.start();
                }
            } else if (longAgo(sinceEscape, kEscapeRepeat)) {
                typeKeys({QStringLiteral("Escape")});
                sinceEscape.start();
            }
            // Typing does not count as success in itself: a later pass has to read the whole text
            // back from the field.
            return false;
        },
        limit);
}

// Moves to the start, then right, then right with Shift held: 2 and 5 give two plain steps and
// three selecting ones, the third to fifth characters. Designer's field has a single line, so Home
// is enough there. If end is not beyond start, nothing is selected.
bool QtApplicationClient::selectOnFirstLine(int start, int end) {
    QStringList keys{m_application == Application::Designer ? QStringLiteral("Home") : QStringLiteral("ctrl+Home")};
    for (int i = 0; i < start; ++i)
        keys << QStringLiteral("Right");
    for (int i = start; i < end; ++i)
        keys << QStringLiteral("shift+Right");
    return typeKeys(keys);
}

// A page with one text area that copies its contents into the title on every input. That lets
// document() and waitReady() read the text from the window's title, even when accessibility is
// off.
std::unique_ptr<ChromiumClient> ChromiumClient::start(const QString& text, bool accessible) {
    auto client = std::unique_ptr<ChromiumClient>(new ChromiumClient);
    client->m_text = text;
    client->launch(QStringLiteral(
                       "<!doctype html><html><head><meta charset=\"utf-8\"><title></title></head>"
                       "<body style=\"margin:0\"><textarea id=\"t\" autofocus rows=\"4\" cols=\"40\" "
                       "style=\"font:16px monospace\">%1</textarea><script>"
                       "const t = document.getElementById('t');"
                       "const name = () => { document.title = t.value.length > %2 ? 'long ' + t.value.length : t.value; };"
                       "t.addEventListener('input', name);"
                       // The title tells that the page is ready: keys typed from then on reach the area.
                       "t.focus(); name();</script></body></html>")
                       .arg(text.toHtmlEscaped())
                       .arg(kChromiumLongTitle),
                   accessible);
    return client;
}

// The body goes in as HTML and is not escaped, so the caller writes its own markup. The fixed
// title serves waitReady(), which compares it with m_text.
std::unique_ptr<ChromiumClient> ChromiumClient::startPage(const QString& body) {
    auto client = std::unique_ptr<ChromiumClient>(new ChromiumClient);
    client->m_text = QStringLiteral("static page");
    client->launch(QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                  "<body style=\"margin:20px;font:16px sans-serif\">%2</body></html>")
                       .arg(client->m_text, body),
                   true);
    return client;
}

// For a page served elsewhere. title must be what the page calls itself once it is ready, or
// waitReady() runs into its limit.
std::unique_ptr<ChromiumClient> ChromiumClient::startUrl(const QString& url, const QString& title, bool accessible) {
    auto client = std::unique_ptr<ChromiumClient>(new ChromiumClient);
    client->m_text = title;
    client->launchUrl(url, accessible);
    return client;
}

// If the page cannot be written, the browser is not started and waitReady() returns false at once.
void ChromiumClient::launch(const QString& page, bool accessible) {
    const QString file = m_dir.filePath(QStringLiteral("page.html"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write(page.toUtf8());
    // Closed before the browser starts, so that it reads the whole page and not what has happened
    // to leave the buffer.
    out.close();
    launchUrl(QStringLiteral("file://") + file, accessible);
}

void ChromiumClient::launchUrl(const QString& url, bool accessible) {
    // As root in a container Chromium needs its sandbox off; everything that would reach the network
    // is off too, as this machine has none.
    QStringList arguments{QStringLiteral("--no-sandbox"),
                          QStringLiteral("--user-data-dir=") + m_dir.filePath(QStringLiteral("profile")),
                          QStringLiteral("--no-first-run"),
                          QStringLiteral("--disable-background-networking"),
                          QStringLiteral("--disable-component-update"),
                          QStringLiteral("--disable-sync"),
                          QStringLiteral("--disable-gpu"),
                          QStringLiteral("--password-store=basic"),
                          QStringLiteral("--window-position=60,60"),
                          QStringLiteral("--window-size=640,300")};
    // Without the switch Chromium decides for itself whether to build the accessibility tree for
    // its pages, so a test that reads the page through it asks for it outright.
    if (accessible)
        arguments << QStringLiteral("--force-renderer-accessibility");
    // An app window has no tabs or address bar, and its title is the page's own, which the
    // comparison in waitReady() needs.
    arguments << QStringLiteral("--app=") + url;
    m_process.setProcessEnvironment(clientEnvironment());
    m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("chromium.log")));
    m_process.start(QStringLiteral("chromium"), arguments);
}

ChromiumClient::~ChromiumClient() { stop(m_process); }

bool ChromiumClient::waitReady(platform::WindowManager& windows, std::chrono::milliseconds limit) {
    if (!m_process.waitForStarted())
        return false;
    // The window shows before the page has loaded: its title is the page's once it has.
    return eventually(
        [&] {
            const auto window = windows.activeWindow();
            if (!window || windows.processId(*window) != processId())
                return false;
            // Stored before the title is compared, because document() asks for the title of this
            // very window.
            m_windowId = window->value;
            return document() == chromiumTitle(m_text);
        },
        limit);
}

bool ChromiumClient::selectOnFirstLine(int start, int end) {
    QStringList keys{QStringLiteral("ctrl+Home")};
    for (int i = 0; i < start; ++i)
        keys << QStringLiteral("Right");
    for (int i = start; i < end; ++i)
        keys << QStringLiteral("shift+Right");
    return typeKeys(keys);
}

// Reads the window's title and not the page, so a text of over 1000 characters comes back as
// "long" and its length. It is empty before waitReady() has found a window or when xdotool fails.
// The character cut off is the line break that xdotool prints.
QString ChromiumClient::document() const {
    if (m_windowId == 0)
        return {};
    QProcess name;
    name.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), QString::number(m_windowId)});
    if (!name.waitForFinished(3000) || name.exitCode() != 0)
        return {};
    return QString::fromUtf8(name.readAllStandardOutput()).chopped(1);
}

// Starts only the server. The browser has to wait for its port, so the accessibility choice is
// kept until waitReady() starts it.
std::unique_ptr<WebTerminalClient> WebTerminalClient::start(const QString& text, bool accessible) {
    auto client = std::unique_ptr<WebTerminalClient>(new WebTerminalClient);
    client->m_accessible = accessible;
    client->m_server.setProcessEnvironment(clientEnvironment());
    client->m_server.setProcessChannelMode(QProcess::ForwardedChannels);
    client->m_server.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VONTEL_TEST_WEB_TERMINAL),
                                                                client->m_dir.filePath(QStringLiteral("status")), text});
    return client;
}

// The browser goes first, while its server still answers. Next comes the program, which is the
// server's child and would not be reached by stopping the server alone.
WebTerminalClient::~WebTerminalClient() {
    m_browser.reset();
    if (m_programPid > 0)
        ::kill(pid_t(m_programPid), SIGKILL);
    stop(m_server);
}

// Three steps in a row: the server writes its port, the browser opens the page and shows the ready
// title, and the program's id is read. The first two have the limit each.
bool WebTerminalClient::waitReady(platform::WindowManager& windows, std::chrono::milliseconds limit) {
    QString port;
    if (!eventually(
            [&] {
                QFile file(m_dir.filePath(QStringLiteral("status.port")));
                port = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
                return !port.isEmpty();
            },
            limit))
        return false;
    m_browser = ChromiumClient::startUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port),
                                         QStringLiteral("web terminal ready"), m_accessible);
    if (!m_browser->waitReady(windows, limit))
        return false;
    // Read once and not polled, as the page has already reported itself ready. A missing or
    // incomplete line leaves the id at zero and the wait fails.
    const auto ready = readyStatus(m_dir);
    m_programPid = ready ? ready->programPid : 0;
    return m_programPid > 0;
}

bool WebTerminalClient::programIsAlive() const { return runsUnreaped(m_programPid); }

QString WebTerminalClient::received() const { return afterTheReadyLine(m_dir.filePath(QStringLiteral("status"))); }

// environment holds entries of the form NAME=value. They are set last, so one of them can replace
// the config folder chosen here.
std::unique_ptr<MousepadClient> MousepadClient::start(const QString& text, const QStringList& environment) {
    auto client = std::unique_ptr<MousepadClient>(new MousepadClient);
    const QString file = client->m_dir.filePath(QStringLiteral("document.txt"));
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(text.toUtf8() + '\n');
    out.close();
    QProcessEnvironment env = clientEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), client->m_dir.filePath(QStringLiteral("config")));
    // Splits at the first equals sign only: "A=b=c" sets A to "b=c".
    for (const QString& variable : environment)
        env.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    client->m_process.setProcessEnvironment(env);
    client->m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    client->m_process.setStandardErrorFile(QProcess::nullDevice());
    // Keeps the window in this process. Handed over to a running instance, it would belong to
    // another process id and waitReady() would never match it.
    client->m_process.start(QStringLiteral("mousepad"), {QStringLiteral("--disable-server"), file});
    return client;
}

MousepadClient::~MousepadClient() { stop(m_process); }

// A selection range in the focused element, even an empty one, shows that the text view has the
// focus and answers through accessibility.
bool MousepadClient::waitReady(platform::WindowManager& windows, platform::Accessibility& accessibility,
                               std::chrono::milliseconds limit) {
    return m_process.waitForStarted() &&
           eventually(
               [&] {
                   if (!isActive(windows, [&](auto w) { return windows.processId(w) == processId(); }))
                       return false;
                   const auto view = accessibility.focusedElement(processId());
                   return view && view->selectedTextRange().has_value();
               },
               limit);
}

namespace {
const QString kSofficeProgram = QStringLiteral("/usr/lib/libreoffice/program/soffice.bin");

// The sockets LibreOffice instances listen on for others started after them, which they leave behind
// when they are ended.
QStringList officePipes() {
    // The names carry the user's id, as in OSL_PIPE_1000_SingleOfficeIPC_ and a suffix, so other
    // users' sockets are not listed. QDir counts sockets as system files and leaves them out
    // unless asked.
    const QString name = QStringLiteral("OSL_PIPE_%1_SingleOfficeIPC_*").arg(::getuid());
    return QDir(QStringLiteral("/tmp")).entryList({name}, QDir::System | QDir::Files | QDir::Hidden);
}
} // namespace

bool LibreOfficeWriterClient::installed() { return QFileInfo(kSofficeProgram).isExecutable(); }

namespace {

// Starts soffice on file with a profile of its own in folder, one that shows no tip at its start.
void startOffice(ChildProcess& process, const QTemporaryDir& folder, const QString& file, const QString& module) {
    const QString profile = folder.filePath(QStringLiteral("profile"));
    QDir().mkpath(profile + QStringLiteral("/user"));
    // Has to be in place before the program starts, since it reads its profile once at the start.
    QFile settings(profile + QStringLiteral("/user/registrymodifications.xcu"));
    if (settings.open(QIODevice::WriteOnly))
        settings.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                       "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                       "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"ShowTipOfTheDay\" "
                       "oor:op=\"fuse\"><value>false</value></prop></item>\n"
                       "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"FirstRun\" "
                       "oor:op=\"fuse\"><value>false</value></prop></item>\n"
                       "</oor:items>\n");
    settings.close();
    QProcessEnvironment env = clientEnvironment();
    env.insert(QStringLiteral("SAL_USE_VCLPLUGIN"), QStringLiteral("gtk3"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process.setStandardErrorFile(QProcess::nullDevice());
    // The program itself rather than its launcher: the window then names this process.
    process.start(kSofficeProgram, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                                    QStringLiteral("--norestore"), QStringLiteral("--nologo"), module, file});
}

} // namespace

std::unique_ptr<LibreOfficeWriterClient> LibreOfficeWriterClient::start(const QStringList& paragraphs) {
    auto client = std::unique_ptr<LibreOfficeWriterClient>(new LibreOfficeWriterClient);
    // Taken before the start: whatever is listed here belongs to other instances, and the
    // destructor must leave it alone.
    client->m_pipesBefore = officePipes();
    QByteArray body;
    // The HTML escapes for the angle brackets, the ampersand and the quote are valid XML too, so
    // any paragraph can go into the document this way.
    for (const QString& paragraph : paragraphs)
        body += "<text:p>" + paragraph.toHtmlEscaped().toUtf8() + "</text:p>\n";
    const QString file = client->m_dir.filePath(QStringLiteral("document.fodt"));
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                  "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
                  "office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
                  "<office:body><office:text>\n" +
                  body + "</office:text></office:body></office:document>\n");
    out.close();
    startOffice(client->m_process, client->m_dir, file, QStringLiteral("--writer"));
    return client;
}

namespace {

// What the program ends with after it has made a new profile, for its launcher to start it again.
constexpr int kSofficeRestart = 81;

void restartOfficeIfAsked(QProcess& process) {
    // A crash or any other exit code does not lead to a restart, and the caller's wait then runs
    // out.
    if (process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit &&
        process.exitCode() == kSofficeRestart) {
        // Starts the same program with the same arguments again. The process id changes, so the
        // callers ask for it anew on every try instead of keeping it.
        process.start();
        process.waitForStarted();
    }
}

// The sockets LibreOffice leaves in /tmp when it is ended go with it.
void stopOffice(QProcess& process, const QStringList& pipesBefore) {
    // The program has to be gone before the sockets are listed, or it could still be using one
    // that is removed.
    stop(process);
    for (const QString& pipe : officePipes()) {
        if (!pipesBefore.contains(pipe))
            QFile::remove(QStringLiteral("/tmp/") + pipe);
    }
}

} // namespace

LibreOfficeWriterClient::~LibreOfficeWriterClient() {
    stopOffice(m_process, m_pipesBefore);
}

// Also looks after the restart that a new profile brings, so it has to be running while the
// program starts. It is done when the focused paragraph reports characters, which means that the
// document is loaded.
bool LibreOfficeWriterClient::waitReady(platform::WindowManager& windows, platform::Accessibility& accessibility,
                                        std::chrono::milliseconds limit) {
    if (!m_process.waitForStarted())
        return false;
    return eventually(
        [&] {
            restartOfficeIfAsked(m_process);
            if (!isActive(windows, [&](auto w) { return windows.processId(w) == processId(); }))
                return false;
            const auto paragraph = accessibility.focusedElement(processId());
            return paragraph && paragraph->characterCount().value_or(0) > 0;
        },
        limit);
}

// Reads the paragraphs in order, starting from the focused one. Without a focused element the list
// is empty.
QStringList LibreOfficeWriterClient::paragraphs(platform::Accessibility& accessibility) {
    QStringList found;
    const auto focused = accessibility.focusedElement(processId());
    if (!focused)
        return found;
    // Walks back to the first sibling: with the focus on the third of five paragraphs, first ends
    // at -2 and the loop below covers offsets -2 to 2, stopping where 3 gives nothing.
    int first = 0;
    while (focused->sibling(first - 1))
        --first;
    for (int offset = first;; ++offset) {
        // Offset 0 is the focused element itself, which is already held. paragraph owns any other
        // sibling for as long as the plain pointer below is in use.
        const auto paragraph = offset == 0 ? nullptr : focused->sibling(offset);
        const platform::AccessibleElement* element = offset == 0 ? focused.get() : paragraph.get();
        if (!element)
            break;
        found.append(element->text({0, element->characterCount().value_or(0)}).value_or(QString()));
    }
    return found;
}

// The program may be installed without its spreadsheet, which is a library of its own beside it.
bool LibreOfficeCalcClient::installed() {
    return QFileInfo(kSofficeProgram).isExecutable() &&
           QFileInfo(QFileInfo(kSofficeProgram).absoluteDir(), QStringLiteral("libsclo.so")).isFile();
}

// One row for each entry with a single cell in it, so the entries fill the first column: the first
// is A1, the second A2.
std::unique_ptr<LibreOfficeCalcClient> LibreOfficeCalcClient::start(const QStringList& cells) {
    auto client = std::unique_ptr<LibreOfficeCalcClient>(new LibreOfficeCalcClient);
    client->m_pipesBefore = officePipes();
    QByteArray rows;
    for (const QString& cell : cells)
        rows += "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>" +
                cell.toHtmlEscaped().toUtf8() + "</text:p></table:table-cell></table:table-row>\n";
    const QString file = client->m_dir.filePath(QStringLiteral("sheet.fods"));
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                  "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                  "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
                  "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">\n"
                  "<office:body><office:spreadsheet><table:table table:name=\"Sheet1\">\n" +
                  rows + "</table:table></office:spreadsheet></office:body></office:document>\n");
    out.close();
    startOffice(client->m_process, client->m_dir, file, QStringLiteral("--calc"));
    return client;
}

LibreOfficeCalcClient::~LibreOfficeCalcClient() {
    stopOffice(m_process, m_pipesBefore);
}

// The active window is enough here. Unlike for Writer, nothing is asked about the contents.
bool LibreOfficeCalcClient::waitReady(platform::WindowManager& windows, std::chrono::milliseconds limit) {
    if (!m_process.waitForStarted())
        return false;
    return eventually(
        [&] {
            restartOfficeIfAsked(m_process);
            return isActive(windows, [&](auto w) { return windows.processId(w) == processId(); });
        },
        limit);
}

// The processor time used since the process started, so callers compare two readings. It is zero
// when the process has gone or its line cannot be read.
std::chrono::nanoseconds LibreOfficeCalcClient::cpuTime() const {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId()));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // After "pid (comm) ": state is the first field, user and system time the 12th and 13th.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return {};
    const long ticks = ::sysconf(_SC_CLK_TCK);
    // Ticks become nanoseconds: with 100 ticks a second, 250 of them are 2.5 seconds. Multiplying
    // before dividing keeps the fraction.
    return std::chrono::nanoseconds((fields[11].toLongLong() + fields[12].toLongLong()) * 1'000'000'000LL / ticks);
}

// Geany gets a config folder of its own that turns on its terminal panel with dash as the shell.
// The folder that serves as home must exist before the start, as the shell begins there.
std::unique_ptr<GeanyClient> GeanyClient::start(const QString& text) {
    auto client = std::unique_ptr<GeanyClient>(new GeanyClient);
    const QString config = client->m_dir.filePath(QStringLiteral("config"));
    QDir().mkpath(config);
    QDir().mkpath(client->directory());
    QFile settings(config + QStringLiteral("/geany.conf"));
    if (settings.open(QIODevice::WriteOnly))
        settings.write("[VTE]\nload_vte=true\nshell=/bin/dash\n");
    settings.close();
    client->m_file = client->m_dir.filePath(QStringLiteral("document.txt"));
    QFile out(client->m_file);
    if (out.open(QIODevice::WriteOnly))
        out.write(text.toUtf8() + '\n');
    out.close();
    QProcessEnvironment env = clientEnvironment();
    // The terminal's shell starts at home.
    env.insert(QStringLiteral("HOME"), client->directory());
    // dash takes its prompt from the environment, so the panel shows a plain "$ ".
    env.insert(QStringLiteral("PS1"), QStringLiteral("$ "));
    client->m_process.setProcessEnvironment(env);
    client->m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    client->m_process.setStandardErrorFile(QProcess::nullDevice());
    client->m_process.start(QStringLiteral("geany"), {QStringLiteral("--new-instance"), QStringLiteral("--no-session"),
                                                      QStringLiteral("--config"), config, client->m_file});
    return client;
}

GeanyClient::~GeanyClient() { stop(m_process); }

// Ready when the focus is in an element that can be edited, which is the editor and not a menu or
// a dialog.
bool GeanyClient::waitReady(platform::WindowManager& windows, platform::Accessibility& accessibility,
                            std::chrono::milliseconds limit) {
    return m_process.waitForStarted() &&
           eventually(
               [&] {
                   if (!isActive(windows, [&](auto w) { return windows.processId(w) == processId(); }))
                       return false;
                   const auto editor = accessibility.focusedElement(processId());
                   return editor && editor->isEditableText();
               },
               limit);
}

bool GeanyClient::selectOnFirstLine(int start, int end) {
    QStringList keys{QStringLiteral("ctrl+Home")};
    for (int i = 0; i < start; ++i)
        keys << QStringLiteral("Right");
    for (int i = start; i < end; ++i)
        keys << QStringLiteral("shift+Right");
    return typeKeys(keys);
}

// Works as QtApplicationClient::savedDocument() does, for the single file; an unchanged document
// takes the full limit here too.
QString GeanyClient::savedDocument() {
    const auto read = [&] {
        QFile in(m_file);
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()).chopped(1) : QString();
    };
    const QString before = read();
    typeKeys({QStringLiteral("ctrl+s")});
    QString after = before;
    eventually([&] { return (after = read()) != before; }, kSaveLimit);
    return after;
}

// Prints the word in the terminal panel and double-clicks the printed copy. It returns false as
// soon as a step fails or the panel does not get the focus. The word should be one that a double
// click takes whole.
bool GeanyClient::selectAWordInTheTerminal(platform::Accessibility& accessibility, const QString& word) {
    // Geany's key for its terminal panel.
    std::unique_ptr<platform::AccessibleElement> terminal;
    if (!typeKeys({QStringLiteral("F4")}) || !eventually([&] {
            terminal = accessibility.focusedElement(processId());
            return terminal && terminal->isTerminal();
        }))
        return false;
    if (QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("echo ") + word}) != 0 ||
        !typeKeys({QStringLiteral("Return")}))
        return false;
    // The printed word, the last of the two on screen, where its characters show.
    std::optional<platform::ApplicationRect> box;
    if (!eventually([&] {
            terminal = accessibility.focusedElement(processId());
            const auto shown = terminal ? terminal->text({0, 4000}) : std::nullopt;
            const qsizetype at = shown ? shown->lastIndexOf(word) : -1;
            // Waits until the word is there twice, once typed and once printed. In "$ echo apple"
            // followed by "apple" the first is at 7 and the last at 13; before the output arrives
            // both searches give 7.
            if (at < 0 || shown->indexOf(word) == at)
                return false;
            // Takes the box of the third character, which lies inside the word, so the word needs
            // at least three. An empty box means that the text has not been laid out yet.
            box = terminal->boundsForRange({int(at) + 2, int(at) + 3});
            return box && box->width > 0;
        }))
        return false;
    return clickAt(int(box->x + box->width / 2), int(box->y + box->height / 2), 2);
}

// Takes screen coordinates. The clicks come 60 ms apart, close enough for programs to count them
// as one double or triple click.
bool clickAt(int x, int y, int clicks) {
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                              QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks),
                              QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")}) == 0;
}

// Stops half way and pauses for a tenth of a second three times. A pointer that jumped from press
// to release could be taken for a click, as programs begin a selection on movement with the button
// held.
bool dragFromTo(int fromX, int fromY, int toX, int toY) {
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QString::number(fromX), QString::number(fromY),
                              QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"),
                              QStringLiteral("0.1"), QStringLiteral("mousemove"), QString::number((fromX + toX) / 2),
                              QString::number((fromY + toY) / 2), QStringLiteral("sleep"), QStringLiteral("0.1"),
                              QStringLiteral("mousemove"), QString::number(toX), QString::number(toY),
                              QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("mouseup"),
                              QStringLiteral("1")}) == 0;
}

// The smallest rectangle that holds every pixel of this colour on the primary screen. Two separate
// patches give one rectangle around both, so the colour should appear nowhere else.
std::optional<QRect> screenAreaOf(QRgb colour) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    // Converted to 32 bits a pixel, so that the scan lines below can be read as QRgb values
    // whatever format the screen delivers.
    const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    QRect area;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            // Alpha is masked off on both sides, so the caller may pass the colour with or without
            // it.
            if ((line[x] & RGB_MASK) == (colour & RGB_MASK))
                area |= QRect(x, y, 1, 1);
        }
    }
    if (area.isEmpty())
        return std::nullopt;
    return area;
}

} // namespace vontel::test
