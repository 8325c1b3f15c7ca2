#pragma once

#include "capture/CapturePlan.h"
#include "platform/WindowManager.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace vontel {

// Gathers what a window is, for the plan of what may be typed into it (planFor): users set their own
// window classes and new terminals appear every year, and Ctrl+C into any of them is an interrupt. Its
// class, the process the X server names for its client and the one the window claims, the machine it
// names, and whether that process, where they agree, holds a pseudo-terminal master. Main thread.
class TerminalRecognition {
public:
    explicit TerminalRecognition(platform::WindowManager& windows, QString procRoot = QStringLiteral("/proc"),
                                 QString hostName = {});

    // focused: what accessibility shows of the window's focused element, asked unless the window is of
    // the xterm family, which has none. What the window's class and process say is kept until forget().
    WindowFacts factsOf(std::optional<platform::WindowId> window, const std::function<FocusedElement()>& focused);
    TerminalKind kindOf(std::optional<platform::WindowId> window, const std::function<FocusedElement()>& focused) {
        return planFor(factsOf(window, focused)).kind;
    }
    // Whether the window's class is one of the xterm family, which has no accessibility to ask.
    bool isXtermFamily(platform::WindowId window);
    // The next question looks at the windows afresh.
    void forget() { m_seen.clear(); }

    // Whether the process holds a pseudo-terminal master; nullopt when that cannot be told in time
    // (the process is gone, not ours to look at or of another pid namespace, or holds more files than can
    // be looked through).
    static std::optional<bool> holdsPseudoTerminalMaster(const QString& procRoot, qint64 processId,
                                                         std::chrono::milliseconds limit);
    // Whether the process has Konsole's terminal part loaded, as its memory map shows; false when that
    // cannot be told (the process is gone or not ours to look at).
    static bool loadsKonsolePart(const QString& procRoot, qint64 processId);
    // Whether two host names name the same machine, the one written in full and the other not.
    static bool sameHost(const QString& a, const QString& b);

private:
    // What the window's class and process say, looked at once.
    WindowFacts& seen(std::optional<platform::WindowId> window);

    platform::WindowManager& m_windows;
    QString m_procRoot;
    QString m_hostName;
    QHash<quint64, WindowFacts> m_seen;
};

} // namespace vontel
