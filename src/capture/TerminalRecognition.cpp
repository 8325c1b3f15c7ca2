#include "TerminalRecognition.h"

#include "core/VontelLog.h"

#include <QFile>
#include <QSysInfo>

#include <array>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace vontel {

using namespace std::chrono_literals;

namespace {

// Terminals that copy and paste with Shift added: Ctrl+C is their interrupt. Not x-terminal-emulator:
// whatever terminal the desktop starts by that name takes it for its class, pterm too, whose
// Ctrl+Shift+C is an interrupt.
constexpr std::array kShiftChordTerminalClasses{
    "gnome-terminal", "gnome-terminal-server", "konsole", "xfce4-terminal", "terminator", "tilix",
    "alacritty", "kitty", "lxterminal", "mate-terminal", "qterminal", "terminology", "sakura", "guake",
    "yakuake", "tilda", "wezterm", "org.wezfurlong.wezterm", "foot", "cool-retro-term", "deepin-terminal",
    "kgx", "org.gnome.console", "blackbox", "org.gnome.ptyxis", "ptyxis",
};
// The xterm family has no copy chord at all (Ctrl+Shift+C is an interrupt there too): its selection
// lives in the primary selection only, and Shift+Insert pastes that selection.
constexpr std::array kXtermFamilyClasses{
    "xterm", "uxterm", "rxvt", "urxvt", "urxvt-unicode", "st", "st-256color", "aterm", "mrxvt", "eterm", "kterm",
};
// Looking through a process's open files takes microseconds each; one holding an unusual number of
// them is not worth holding up the shortcut for.
constexpr std::chrono::milliseconds kProcessLookLimit = 20ms;
constexpr int kEntriesBetweenClockReads = 64;
// The plug-in Kate, Dolphin and other KDE applications show their terminal panel with.
constexpr char kKonsolePart[] = "/konsolepart.so";
constexpr qint64 kMapsLookLimit = 8 * 1024 * 1024;
constexpr qint64 kMapsLineLimit = 4096;

template <std::size_t N>
bool hasClassAmong(const QStringList& names, const std::array<const char*, N>& classes) {
    for (const QString& name : names) {
        for (const char* known : classes) {
            if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

bool isPseudoTerminalMaster(const char* target, ssize_t length) {
    const auto is = [&](const char* path) {
        return length == ssize_t(std::strlen(path)) && std::memcmp(target, path, size_t(length)) == 0;
    };
    return is("/dev/ptmx") || is("/dev/pts/ptmx");
}

// The pid namespace a process of procRoot's lives in, as its link names it ("pid:[4026531836]").
std::optional<QByteArray> pidNamespace(const QString& procRoot, const QString& process) {
    const QByteArray path = (procRoot + QLatin1Char('/') + process + QStringLiteral("/ns/pid")).toLocal8Bit();
    char target[64];
    const ssize_t length = ::readlink(path.constData(), target, sizeof target);
    if (length <= 0 || size_t(length) >= sizeof target)
        return std::nullopt;
    return QByteArray(target, length);
}

} // namespace

TerminalRecognition::TerminalRecognition(platform::WindowManager& windows, QString procRoot, QString hostName)
    : m_windows(windows), m_procRoot(std::move(procRoot)),
      m_hostName(hostName.isEmpty() ? QSysInfo::machineHostName() : std::move(hostName)) {}

WindowFacts TerminalRecognition::factsOf(std::optional<platform::WindowId> window,
                                         const std::function<FocusedElement()>& focused) {
    WindowFacts facts = seen(window);
    if (facts.named != WindowFacts::Named::xtermFamily)
        facts.focused = focused();
    return facts;
}

bool TerminalRecognition::isXtermFamily(platform::WindowId window) {
    return seen(window).named == WindowFacts::Named::xtermFamily;
}

WindowFacts& TerminalRecognition::seen(std::optional<platform::WindowId> window) {
    const quint64 key = window ? window->value : 0;
    if (const auto it = m_seen.find(key); it != m_seen.end())
        return *it;
    WindowFacts facts;
    facts.window = window.has_value();
    if (!window)
        return *m_seen.insert(key, facts);
    const QStringList names = m_windows.windowClass(*window);
    // Its class settles what the xterm family is.
    if (hasClassAmong(names, kXtermFamilyClasses)) {
        facts.named = WindowFacts::Named::xtermFamily;
        return *m_seen.insert(key, facts);
    }
    if (hasClassAmong(names, kShiftChordTerminalClasses))
        facts.named = WindowFacts::Named::shiftChordTerminal;
    facts.serverProcess = m_windows.processId(*window);
    facts.claimedProcess = m_windows.claimedProcessId(*window);
    // A process id names a process of the machine the window's client runs on; the server names the
    // process at its end of the connection (an X proxy, ssh -X), which need not be the window's.
    facts.thisMachine = sameHost(m_windows.clientMachine(*window), m_hostName);
    if (facts.serverProcess && facts.serverProcess == facts.claimedProcess && facts.thisMachine)
        facts.pseudoTerminal = holdsPseudoTerminalMaster(m_procRoot, *facts.serverProcess, kProcessLookLimit);
    if (facts.pseudoTerminal == true) {
        VontelLog::log(QStringLiteral("Terminal: the window's process holds a pseudo-terminal master"));
        if (facts.named == WindowFacts::Named::other)
            facts.konsolePart = loadsKonsolePart(m_procRoot, *facts.serverProcess);
    }
    else if (!facts.processKnown())
        VontelLog::log(QStringLiteral("Maybe a terminal: the window's process cannot be looked at"));
    return *m_seen.insert(key, facts);
}

std::optional<bool> TerminalRecognition::holdsPseudoTerminalMaster(const QString& procRoot, qint64 processId,
                                                                  std::chrono::milliseconds limit) {
    if (processId <= 0)
        return std::nullopt;
    // A process of another pid namespace (a sandbox, a container) is not the one its number names here.
    const auto ours = pidNamespace(procRoot, QStringLiteral("self"));
    if (!ours || ours != pidNamespace(procRoot, QString::number(processId)))
        return std::nullopt;
    // The path is built from the number alone, so nothing a window sets can point it elsewhere.
    const QByteArray folder =
        (procRoot + QLatin1Char('/') + QString::number(processId) + QStringLiteral("/fd")).toLocal8Bit();
    DIR* files = ::opendir(folder.constData());
    if (!files)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::optional<bool> found = false;
    int entries = 0;
    errno = 0;
    while (const dirent* entry = ::readdir(files)) {
        if (entry->d_name[0] == '.')
            continue;
        if (++entries % kEntriesBetweenClockReads == 0 && std::chrono::steady_clock::now() >= deadline) {
            found.reset();
            break;
        }
        char target[64];
        const ssize_t length = ::readlinkat(::dirfd(files), entry->d_name, target, sizeof target);
        if (length > 0 && isPseudoTerminalMaster(target, length)) {
            found = true;
            break;
        }
        errno = 0;
    }
    // A listing cut short by an error says nothing about the files it did not show.
    if (found == false && errno != 0)
        found.reset();
    ::closedir(files);
    return found;
}

bool TerminalRecognition::loadsKonsolePart(const QString& procRoot, qint64 processId) {
    if (processId <= 0)
        return false;
    // The path is built from the number alone, so nothing a window sets can point it elsewhere.
    QFile maps(procRoot + QLatin1Char('/') + QString::number(processId) + QStringLiteral("/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    // A large process maps some thousands of files; the look stops well before a pathological one ends.
    qint64 read = 0;
    while (read < kMapsLookLimit) {
        const QByteArray line = maps.readLine(kMapsLineLimit);
        if (line.isEmpty())
            break;
        read += line.size();
        if (line.trimmed().endsWith(kKonsolePart))
            return true;
    }
    return false;
}

bool TerminalRecognition::sameHost(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a.compare(b, Qt::CaseInsensitive) == 0)
        return true;
    // "vm" and "vm.example.org": one of them written without its domain.
    const auto firstLabel = [](const QString& name) { return name.section(QLatin1Char('.'), 0, 0); };
    const bool aShort = !a.contains(QLatin1Char('.'));
    const bool bShort = !b.contains(QLatin1Char('.'));
    if (aShort == bShort)
        return false;
    return firstLabel(a).compare(firstLabel(b), Qt::CaseInsensitive) == 0;
}

} // namespace vontel
