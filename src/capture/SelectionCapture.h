#pragma once

#include "capture/AccessibilityReaderClient.h"
#include "capture/PasteOutcome.h"
#include "capture/TerminalRecognition.h"
#include "platform/Clipboard.h"
#include "platform/KeyInjector.h"
#include "platform/PrimarySelection.h"
#include "platform/ScreenInfo.h"
#include "platform/WindowManager.h"

#include <QMimeData>
#include <QObject>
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
// X connection of its own.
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
    // question is asked once. A capture asked for while a capture or a paste runs starts once that
    // has ended; of several asked for meanwhile only the last does, the others deliver nullopt.
    // pressedAt: the server time of the shortcut's key press, which the selection and the clipboard are
    // read at (an owner may refuse a request older than its ownership: a selection taken after the press
    // is not the one the user meant); nullopt where the capture was asked for otherwise.
    void captureSelectedText(const QString& modeName, TextDelivery done,
                             std::optional<platform::ServerTime> pressedAt = std::nullopt);
    // How long an application that shows no selection through accessibility gets to catch up before
    // it is asked again; the copy follows only then.
    static constexpr std::chrono::milliseconds kAccessibilityRetryDelay{40};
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
    static constexpr std::chrono::milliseconds kSelectionShowsWithin{1000};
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
    // Delivers the outcome exactly once.
    void simulatePaste(PasteDelivery done = {});
    // The panel now shows something no capture brought (the clipboard, an empty tool, a history entry):
    // its paste goes to whatever is frontmost by then. A capture still running is abandoned, the
    // clipboard put back, and delivers nothing.
    void forgetCapture();
    // Whether a capture or a paste is still waiting on the desktop, or one asked for meanwhile waits
    // its turn.
    bool isRunning() const { return m_running != Running::nothing || !m_waiting.empty(); }
    // The last capture found the focus in a password field, and took nothing.
    bool lastCaptureFoundAPasswordField() const { return m_passwordField; }

private:
    using Clock = std::chrono::steady_clock;

    // What a capture took, kept for the panel session it opened.
    struct Captured {
        std::optional<platform::WindowId> window;
        QString text;
        bool throughAccessibility = false;
    };
    enum class Running { nothing, capture, paste };
    // What a check of the selection before a paste found.
    enum class Check { selected, notSelected, clipboardKept, shownSelected };

    // Marks the start of an operation; a step of an earlier one that comes due afterwards does nothing.
    void begin(Running what);
    // Ends the operation; what was asked for meanwhile follows from the event loop.
    void finish();
    void startCapture(const QString& modeName, TextDelivery done, std::optional<platform::ServerTime> pressedAt);
    // The press time of the capture running now; none for a paste.
    std::optional<platform::ServerTime> shortcutTime() const;
    void takeWaiting();
    bool current(quint64 operation) const { return operation == m_operation; }
    // Asks ready() now and then every interval on the event loop until it holds or limit passes, then
    // calls next with whether it held. Nothing is called once the operation is over. A refresh, when
    // given, runs before each ask but the first and calls its argument once it is done.
    using Refresh = std::function<void(std::function<void()> then)>;
    void poll(quint64 operation, Clock::time_point deadline, std::chrono::milliseconds interval,
              std::function<bool()> ready, std::function<void(bool)> next, Refresh refresh = nullptr);
    using Reading = AccessibilityReaderClient::Reading;
    // Asks the accessibility reader and then, on the main thread, goes on with next unless the
    // operation is over.
    void readAccessibility(Reading what, std::function<void()> next);
    // As poll, with the focused element looked for and read afresh before each ask but the first.
    void pollAccessibility(quint64 operation, Clock::time_point deadline, std::chrono::milliseconds interval,
                           std::function<bool()> ready, std::function<void(bool)> next);
    void capturedThroughAccessibility(std::optional<platform::WindowId> window, const QString& text,
                                      const TextDelivery& done);
    // The copy steps of a capture that accessibility gave nothing, with their log lines.
    void fallBackToCopy(quint64 operation, std::optional<platform::WindowId> window, TextDelivery done);
    // A copy through the clipboard, whose earlier content is put back when the copy brought nothing;
    // line ends come as LF whatever the copy's format used. A terminal without a safe copy chord gets
    // none: its primary selection is read instead, when it owns it.
    void getSelectedTextViaClipboard(quint64 operation, TextDelivery done);
    // Copies and waits for the copy: the window's own application taking the clipboard over.
    // readersSelection: where a reader's copy brings nothing, its primary selection is read instead.
    // taken: where given, the copy goes only while the clipboard is still ours, else taken is called.
    void copySelectionOf(quint64 operation, std::optional<platform::WindowId> window, bool readersSelection,
                         TextDelivery done, std::function<void()> taken = {});
    struct CopyWait {
        std::optional<platform::WindowId> window;
        Clock::time_point sent;
        // Accessibility showed the focused element's text with its caret and without a selection.
        bool shownUnselected = false;
        quint64 seen = 0;
        bool ownerAsked = false;
        bool nothing = false;
        std::optional<QString> copied;
        // The window may be a reader that offers its selection as the primary selection only.
        bool reader = false;
        bool readPrimary = false;
    };
    void awaitCopy(quint64 operation, std::shared_ptr<CopyWait> wait, TextDelivery done);
    // Puts back what the clipboard held before a copy the window answered with no text.
    void putBackAfterAnEmptyCopy(std::optional<platform::WindowId> window, platform::ClipboardContent& earlier);
    // Whether the window's application has taken the clipboard over since the copy key.
    bool copyArrived(const CopyWait& wait);
    // The primary selection the window's application owns, line ends as LF; nothing when another
    // application owns it or it is empty.
    void readPrimarySelectionOf(quint64 operation, platform::WindowId window, TextDelivery done);
    void pasteInto(quint64 operation, const std::optional<Captured>& captured, std::optional<platform::WindowId> target,
                   PasteDelivery done);
    void checkAndPaste(quint64 operation, const Captured& captured, std::optional<platform::WindowId> target,
                       PasteDelivery done);
    void confirmSelection(quint64 operation, const Captured& captured, std::optional<platform::WindowId> target,
                          std::function<void(Check)> next);
    // The check of a selection that came through the copy: what the window is says how.
    void confirmWithoutAccessibility(quint64 operation, const QString& text, std::optional<platform::WindowId> target,
                                     std::function<void(Check)> next);
    // A second copy of the selection, compared with text; the clipboard goes back after it.
    void confirmByCopy(quint64 operation, const QString& text, std::optional<platform::WindowId> target,
                       std::function<void(Check)> next);
    // Whether another application has set the clipboard since it held what goes back.
    bool clipboardSetElsewhere() const;
    // An application that has asked this program's clipboard what it holds before (LibreOffice does after
    // losing the clipboard) may go on pasting its own copy until it has asked the new owner: its paste
    // would put the selection back over itself. Calls next once the application that made the check's
    // copy has asked since asked, or within a bound.
    void awaitCopierCatchingUp(quint64 operation, platform::WindowId copier, quint64 asked, std::function<void()> next);
    // Claims the clipboard for replacement until the server grants it, within a bound, unless another
    // application sets it meanwhile.
    void takeBackClipboard(quint64 operation, std::shared_ptr<QMimeData> replacement, std::function<void(bool)> next);
    void sendPaste(quint64 operation, std::optional<platform::WindowId> target, PasteDelivery done,
                   bool selectionShown = false);
    // Offers the clipboard's text as the primary selection and pastes that with Shift+Insert; alsoClipboard:
    // for a window that may paste the clipboard with it instead, whose text is checked right before the key.
    void pasteSelection(quint64 operation, bool alsoClipboard, PasteDelivery done);
    // Pastes with the chord once the clipboard's text, read right before it, is fit for a terminal.
    void pasteChecked(quint64 operation, Qt::KeyboardModifiers modifiers, PasteDelivery done);
    // Whether the clipboard still holds the result this program put there; else done says so.
    bool stillOurs(const PasteDelivery& done);
    // The clipboard's text, when a terminal may be given it and the clipboard is still ours; else done
    // says why not.
    void readTextForTerminal(quint64 operation, PasteDelivery done, std::function<void(const QString&)> fit);
    // Calls next once the user has let go of the modifier keys, or they have been released for them.
    void whenModifiersReleased(quint64 operation, std::function<void()> next);
    // Sends the chord once the user has let go of the modifier keys; justBefore runs right before it, and
    // where it says no, neither the chord nor next follow.
    void sendChord(quint64 operation, Qt::KeyboardModifiers modifiers, Qt::Key key, std::function<void()> next,
                   std::function<bool()> justBefore = {});
    void sendKey(Qt::KeyboardModifiers modifiers, Qt::Key key);
    platform::BottomLeftRect anchorRect();
    // What may be typed into the window, from its facts; what the focused element shows counts only where
    // the operation has read it. selectionShown: accessibility shows the captured text selected there.
    CapturePlan plan(std::optional<platform::WindowId> window, bool selectionShown = false);
    // Ends a capture whose focus is a password field.
    bool refusedAsPassword(const TextDelivery& done);
    // What the focused element shows, or where it tells nothing, what its window shows.
    FocusedElement focusedElement() const;
    // What the focused element itself shows.
    FocusedElement elementShows() const;

    AccessibilityReaderClient& m_accessibility;
    platform::Clipboard& m_clipboard;
    platform::PrimarySelection& m_primarySelection;
    platform::KeyInjector& m_keys;
    platform::WindowManager& m_windows;
    const platform::ScreenInfo& m_screens;
    TerminalRecognition m_terminals;
    std::optional<Captured> m_captured;
    // The operation asks accessibility nothing (a terminal of the xterm family has none): neither the
    // anchor nor the terminal's role.
    bool m_withoutAccessibility = false;
    bool m_passwordField = false;
    std::chrono::milliseconds m_copyWait = kCopyWait;
    std::chrono::milliseconds m_nothingSelectedWait = kNothingSelectedWait;
    Running m_running = Running::nothing;
    quint64 m_operation = 0;
    Clock::time_point m_operationStarted;
    std::optional<platform::ServerTime> m_pressedAt;
    // How many times other applications had taken the clipboard over when the check's copy arrived: a
    // later one is newer, and stays. The server refuses a claim older than one it has not told us of yet.
    quint64 m_takeoversAtTheCopy = 0;
    // The window's application took the clipboard over after the last copy key.
    bool m_windowCopied = false;
    // Asked for while an operation ran, in order; a queued capture is also kept in m_queuedCapture.
    std::vector<std::function<void()>> m_waiting;
    std::shared_ptr<TextDelivery> m_queuedCapture;
};

} // namespace vontel
