#pragma once

#include "capture/AccessibilityReaderClient.h"
#include "capture/CapturePlan.h"
#include "capture/TerminalRecognition.h"
#include "platform/Clipboard.h"
#include "platform/KeyInjector.h"
#include "platform/PrimarySelection.h"
#include "platform/WindowManager.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vontel {

// What a capture or a paste works with: the desktop's parts and the waits it may take.
struct CaptureEnvironment {
    AccessibilityReaderClient& accessibility;
    platform::Clipboard& clipboard;
    platform::PrimarySelection& primarySelection;
    platform::KeyInjector& keys;
    platform::WindowManager& windows;
    TerminalRecognition& terminals;
    // The longest the target application gets to take the clipboard over after a synthetic copy.
    std::chrono::milliseconds copyWait;
    // How long an application known to take the primary selection gets when it has nothing to give.
    std::chrono::milliseconds nothingSelectedWait;
};

// One operation on another application (a capture, a paste), run as steps on the event loop: whatever
// waits on another process ends a step, and the next comes due when it has answered. It finishes once,
// through one path, with its result; kill() finishes it at whatever step it is, and from then on no
// step runs and no key is sent, unless it must first put back what its copy key took. Main thread.
class DesktopJob : public QObject {
    Q_OBJECT
public:
    // How long an application that shows no selection through accessibility gets to catch up before
    // it is asked again.
    static constexpr std::chrono::milliseconds kAccessibilityRetryDelay{40};
    // How long an application's accessibility may lag behind a selection it has made.
    static constexpr std::chrono::milliseconds kSelectionShowsWithin{1000};

    explicit DesktopJob(const CaptureEnvironment& environment);
    ~DesktopJob() override;

    // Runs the first step; the rest follow from the event loop.
    virtual void start() = 0;
    // Ends the job with the result of a cancelled one: at once, or once it has wound down.
    void kill();
    bool isFinished() const { return m_finished; }
    // It was killed: it ends, or has ended, without a step of its own.
    bool wasKilled() const { return m_killed; }

signals:
    // Once, when the job has its result.
    void finished();
    // Each step as it starts, by name, for logs and tests.
    void stepping(const QString& step);

protected:
    using Clock = std::chrono::steady_clock;
    using Reading = AccessibilityReaderClient::Reading;
    using TextDelivery = std::function<void(std::optional<QString>)>;

    // The result of a job killed before its end.
    virtual void cancelled() = 0;
    // Whether a job being killed must first put back what its copy key took from the user (the clipboard
    // it had set): it then types nothing more, and finishes by itself once it has.
    virtual bool mustWindDown() const { return false; }
    // Whether what the clipboard holds is still what this program put there.
    virtual bool clipboardStillOurs() { return m_clipboard.ownsContent(); }
    // The one way out; the result is set before.
    void finish();
    // Starts a step; false when the job has finished meanwhile, and the step must not go on.
    bool enter(const char* step);

    // Runs next after delay, unless the job has finished by then.
    void after(std::chrono::milliseconds delay, std::function<void()> next);
    // Asks ready() now and then every interval until it holds or deadline passes, then calls next with
    // whether it held. A refresh, when given, runs before each ask but the first and calls its argument
    // once it is done.
    using Refresh = std::function<void(std::function<void()> then)>;
    void poll(Clock::time_point deadline, std::chrono::milliseconds interval, std::function<bool()> ready,
              std::function<void(bool)> next, Refresh refresh = nullptr);
    // Asks the accessibility reader, then goes on with next.
    void readAccessibility(Reading what, std::function<void()> next);
    // As poll, with the focused element looked for and read afresh before each ask but the first.
    void pollAccessibility(Clock::time_point deadline, std::chrono::milliseconds interval,
                           std::function<bool()> ready, std::function<void(bool)> next);
    // Calls next once the user has let go of the modifier keys, or they have been released for them.
    void whenModifiersReleased(std::function<void()> next);
    // Sends the chord once the user has let go of the modifier keys; justBefore runs right before it, and
    // where it says no, neither the chord nor next follow.
    void sendChord(Qt::KeyboardModifiers modifiers, Qt::Key key, std::function<void()> next,
                   std::function<bool()> justBefore = {});
    void sendKey(Qt::KeyboardModifiers modifiers, Qt::Key key);
    // Whether the window whose facts a key was chosen by still has the focus; a key goes to whichever has.
    bool focusStaysOn(std::optional<platform::WindowId> window);

    // What may be typed into the window, from its facts; what the focused element shows counts only where
    // the job has read it. selectionShown: accessibility shows the captured text selected there.
    CapturePlan plan(std::optional<platform::WindowId> window, bool selectionShown = false);
    // What the focused element shows, or where it tells nothing, what its window shows.
    FocusedElement focusedElement() const;
    // What the focused element itself shows.
    FocusedElement elementShows() const;

    // Copies and waits for the copy: the window's own application taking the clipboard over.
    // readersSelection: where a reader's copy brings nothing, its primary selection is read instead.
    // taken: where given, the copy goes only while the clipboard is still ours, else taken is called.
    void copySelectionOf(std::optional<platform::WindowId> window, bool readersSelection, TextDelivery done,
                         std::function<void()> taken = {});
    // The primary selection the window's application owns, line ends as LF; nothing when another
    // application owns it or it is empty.
    void readPrimarySelectionOf(platform::WindowId window, TextDelivery done);
    // Calls next with whether the window's focused field draws its text hidden: accessibility may read its
    // text (GTK 4's entry, whatever its role), but the field offers only its mask as its selection. shown:
    // what accessibility shows selected there, which the mask stands for.
    void whetherHidden(std::optional<platform::WindowId> window, const std::optional<QString>& shown,
                       std::function<void(bool)> next);
    // Whether another application has set the clipboard since the copy.
    bool clipboardSetElsewhere() const;
    // Takes the clipboard as it is now as the copy's: only a later owner is another application's.
    void clipboardSeenAsTheCopy();

    AccessibilityReaderClient& m_accessibility;
    platform::Clipboard& m_clipboard;
    platform::PrimarySelection& m_primarySelection;
    platform::KeyInjector& m_keys;
    platform::WindowManager& m_windows;
    TerminalRecognition& m_terminals;
    const std::chrono::milliseconds m_copyWait;
    const std::chrono::milliseconds m_nothingSelectedWait;
    const Clock::time_point m_started = Clock::now();
    // The job asks accessibility nothing (a terminal of the xterm family has none).
    bool m_withoutAccessibility = false;
    // The shortcut's press time, which a capture reads the selection and the clipboard at.
    std::optional<platform::ServerTime> m_pressedAt;
    // The window's application took the clipboard over after the last copy key.
    bool m_windowCopied = false;
    // A copy key has gone out.
    bool m_copyKeySent = false;

private:
    struct CopyWait;
    void awaitCopy(std::shared_ptr<CopyWait> wait, TextDelivery done);
    void copyCame(std::shared_ptr<CopyWait> wait, bool changed, TextDelivery done);
    bool copyArrived(const CopyWait& wait);

    bool m_finished = false;
    bool m_killed = false;
    // How many times other applications had taken the clipboard over when the copy arrived: a later one
    // is newer, and stays.
    quint64 m_takeoversAtTheCopy = 0;
};

} // namespace vontel
