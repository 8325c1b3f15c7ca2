#pragma once

#include "capture/CaptureJob.h"
#include "capture/PasteJob.h"
#include "platform/ScreenInfo.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vontel {

// Gets hold of the text selected in another application, finds where it is on screen, and types
// into that application: the accessibility interface first, a synthetic copy when it yields nothing,
// and a synthetic paste to replace the selection. Never types a chord that a terminal reads as a
// signal: a window is taken for a terminal or not by its focused element, its name or its process, and
// when none of them can tell, for one by default (TerminalRecognition). Whatever waits on another process (an
// application catching up with a selection just made, the user's modifier keys, the copy, the window
// manager, the selection's return) is a step on the event loop, so input, painting and the shortcuts
// go on meanwhile. The accessibility questions of a step are read in one go, where the accessibility
// interface answers them (AccessibilityReaderClient::read), and a selection's transfer on a worker with an
// X connection of its own. Each capture and each paste is a job (CaptureJob, PasteJob) that runs the
// window's plan step by step and ends once.
//
// The primary selection is read only where no copy chord is safe to send (the xterm family, a terminal
// not known by name, a window that cannot be told from a terminal): in a terminal it means the
// text last selected there, whether or not it is still highlighted, since the terminal itself pastes it
// as its selection and nothing tells more. The xterm family has no accessibility either, and is not
// asked. It is also read from a reader whose focused element shows no text through accessibility and
// whose copy key brings nothing (zathura), unless a click has come since it took the selection, which
// clears its selection and not its ownership. Everywhere else the primary selection is not read: Qt,
// Chromium and VTE keep owning it after their selection is cleared and one application owns it for all
// its windows and tabs, whereas accessibility and the copy say what is selected now in the focused
// document. Nothing a copy emptied goes back over a clipboard another application has set since.
// Main thread.
class SelectionCapture : public QObject {
public:
    using PasteOutcome = vontel::PasteOutcome;
    using TextDelivery = std::function<void(std::optional<QString>)>;
    using PasteDelivery = std::function<void(PasteOutcome)>;

    SelectionCapture(AccessibilityReaderClient& accessibility, platform::Clipboard& clipboard,
                     platform::PrimarySelection& primarySelection, platform::KeyInjector& keys,
                     platform::WindowManager& windows, const platform::ScreenInfo& screens,
                     QString procRoot = QStringLiteral("/proc"));
    ~SelectionCapture() override;

    // The capture steps of the selection shortcut, with their log lines. modeName is the tool's name
    // ("grammar" or "translation"). Delivers exactly once: nullopt when nothing was captured, otherwise
    // the text untrimmed. Starts a capture that the anchor computation ends: each accessibility
    // question is asked once. A capture asked for while a capture or a paste runs ends that at once (a
    // capture so ended delivers nullopt, a paste is interrupted and types nothing more) and starts; a
    // paste whose check's copy has taken the clipboard puts the result back first, and its end is told
    // once the capture has ended, when the clipboard says what it holds.
    // pressedAt: the server time of the shortcut's key press, which the selection and the clipboard are
    // read at (an owner may refuse a request older than its ownership: a selection taken after the press
    // is not the one the user meant); nullopt where the capture was asked for otherwise.
    void captureSelectedText(const QString& modeName, TextDelivery done,
                             std::optional<platform::ServerTime> pressedAt = std::nullopt);
    // How long an application that shows no selection through accessibility gets to catch up before
    // it is asked again; the copy follows only then.
    static constexpr std::chrono::milliseconds kAccessibilityRetryDelay = DesktopJob::kAccessibilityRetryDelay;
    // Where the panel should appear; never fails. A selection the capture copied is looked for through
    // accessibility too, and the caret where the element shows none, before the element or the pointer.
    platform::BottomLeftRect selectionAnchorRect();
    // The longest the target application gets to take the clipboard over after a synthetic copy. The
    // copy is read as soon as it has, so only a copy that brings nothing waits this long; a large
    // selection of a loaded application needs well over the 100 ms a small one takes.
    static constexpr std::chrono::milliseconds kCopyWait{1500};
    void setCopyWait(std::chrono::milliseconds wait) { m_copyWait = wait; }
    // The toolkits take the primary selection with a selection: an application known to do so (it has
    // owned the selection since we started, or accessibility shows its text without a selection) that
    // has not taken the clipboard over by this time after the copy and owns no selection has nothing to
    // give, and is not waited for any longer. Remote desktops, virtual machines and Wine never take the
    // selection and copy slowly: an application not known to take it gets the whole copy wait. Qt, VTE
    // and Chromium keep the selection once theirs is cleared: one whose
    // focused element shows its caret and no selection through accessibility, and that took the selection
    // at least kSelectionShowsWithin before the shortcut, has nothing to give either.
    static constexpr std::chrono::milliseconds kNothingSelectedWait{200};
    // How long an application's accessibility may lag behind a selection it has made.
    static constexpr std::chrono::milliseconds kSelectionShowsWithin = DesktopJob::kSelectionShowsWithin;
    void setNothingSelectedWait(std::chrono::milliseconds wait) { m_nothingSelectedWait = wait; }
    // Pastes the clipboard into the window of the capture that opened the panel, or into the active
    // window when the panel was opened without one, which gets the same checks: no paste where the focus
    // is on a page tab or a menu, and a terminal's below. Does nothing when that
    // window cannot be made active again, or when the captured text is no longer what is selected there (asked through accessibility
    // for text read that way, unless it no longer shows any text in the focus, otherwise by a second copy
    // whose text is compared and the clipboard put back): a paste would then land at the caret. A terminal without a safe paste chord is handed the
    // text as the primary selection and gets Shift+Insert, which pastes at its cursor: that is what a
    // paste means there. So does a window that may be a terminal, with the text on the clipboard as well,
    // which toolkits paste with Shift+Insert; whether it arrived there is not known. A terminal is never given a line break, another control character or a
    // character that hides what is typed: it would run or obey it, or show the user something else
    // than it runs, so only a single line of visible text is typed there, checked once more right
    // before the paste key. A paste asked for while a capture or another
    // paste runs is refused, and told once that has ended, when the clipboard says what it holds.
    // A paste waiting on the desktop when the program shuts down or is cancelled types nothing more.
    // Delivers the outcome exactly once. result: the text put on the clipboard to paste, where known;
    // another application that has taken the clipboard over with exactly that text is keeping it.
    // keysBefore: userKeyPresses() when the paste was asked for; a key the user presses after it, or
    // holds down, ends the paste before its key. By default, when the paste starts.
    void simulatePaste(PasteDelivery done = {}, std::optional<QString> result = std::nullopt,
                       std::optional<std::uint64_t> keysBefore = std::nullopt);
    // How many keys the user has pressed, to compare with a later count.
    std::uint64_t userKeyPresses() { return m_keys.userKeys().presses; }
    // The panel now shows something no capture brought (the clipboard, an empty tool, a history entry):
    // its paste goes to whatever is frontmost by then. A capture still running is abandoned, the
    // clipboard put back, and delivers nothing.
    void forgetCapture();
    // Ends the capture or paste running now, at whatever step: the panel closed under it. A capture so
    // ended delivers nothing; a paste ends as interrupted and types nothing more.
    void cancel();
    // Whether a capture or a paste is still waiting on the desktop, or one asked for meanwhile waits
    // its turn.
    bool isRunning() const { return m_job || !m_waiting.empty() || m_waitingCapture; }
    // The last capture found the focus in a password field, and took nothing.
    bool lastCaptureFoundAPasswordField() const { return m_passwordField; }
    // The last capture took nothing from a window that does not show what is selected in it: nothing
    // was selected there since the last click or key press that a copy key could safely bring.
    bool lastCaptureFoundNothingSelectedNow() const { return m_notSelectedNow; }

private:
    CaptureEnvironment environment();
    // Runs the job, which is the one running until it has finished; then what was asked for meanwhile
    // follows from the event loop.
    template <typename Job>
    void run(Job* job, std::function<void(Job&)> finished);
    void takeWaiting();
    void startCapture(const QString& modeName, TextDelivery done, std::optional<platform::ServerTime> pressedAt);
    // Drops the capture waiting for a paste to wind down; told: it delivers nullopt, else nothing.
    void dropWaitingCapture(bool told);
    // Every paste ends here, once, with its outcome in the log.
    static void tellPaste(const PasteDelivery& done, PasteOutcome outcome);
    // Kills the running job; tellCapture: a capture so ended delivers nullopt rather than nothing.
    void end(bool tellCapture);
    platform::BottomLeftRect anchorRect();

    AccessibilityReaderClient& m_accessibility;
    platform::Clipboard& m_clipboard;
    platform::PrimarySelection& m_primarySelection;
    platform::KeyInjector& m_keys;
    platform::WindowManager& m_windows;
    const platform::ScreenInfo& m_screens;
    TerminalRecognition m_terminals;
    std::optional<CaptureJob::Captured> m_captured;
    // The last capture asked accessibility nothing (a terminal of the xterm family has none): neither
    // does the anchor.
    bool m_withoutAccessibility = false;
    bool m_passwordField = false;
    bool m_notSelectedNow = false;
    std::chrono::milliseconds m_copyWait = kCopyWait;
    std::chrono::milliseconds m_nothingSelectedWait = kNothingSelectedWait;
    QPointer<DesktopJob> m_job;
    // Whether a capture killed now delivers (nullopt).
    bool m_tellKilled = true;
    // Pastes asked for while a job ran, and the ends of pastes a capture ended, told in order once the
    // job running has ended.
    std::vector<std::function<void()>> m_waiting;
    // The paste a capture press ended, whose end is told after that capture.
    QPointer<DesktopJob> m_endedForCapture;
    // The capture asked for while a paste it ended puts the clipboard back; it runs before m_waiting.
    std::function<void()> m_waitingCapture;
    TextDelivery m_waitingCaptureDone;
};

} // namespace vontel
