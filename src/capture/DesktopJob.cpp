#include "DesktopJob.h"

#include "capture/LineEnds.h"
#include "capture/MaskedText.h"
#include "core/VontelLog.h"

#include <QTimer>

#include <algorithm>

namespace vontel {

using namespace std::chrono_literals;

namespace {

// How often the clipboard's owner changes are looked at while the target answers the synthetic copy.
constexpr std::chrono::milliseconds kCopyPoll = 5ms;
// The shortcut fires on key release while its modifiers may still be down; a key sent meanwhile
// would carry them (Ctrl+Shift+C opens developer tools in a browser).
constexpr std::chrono::milliseconds kModifierReleaseLimit = 1000ms;
constexpr std::chrono::milliseconds kModifierPoll = 10ms;

} // namespace

struct DesktopJob::CopyWait {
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

DesktopJob::DesktopJob(const CaptureEnvironment& environment)
    : m_accessibility(environment.accessibility), m_clipboard(environment.clipboard),
      m_primarySelection(environment.primarySelection), m_keys(environment.keys), m_windows(environment.windows),
      m_terminals(environment.terminals), m_copyWait(environment.copyWait),
      m_nothingSelectedWait(environment.nothingSelectedWait) {
    // A window's class may change, and its id be taken by another window, between two operations.
    m_terminals.forget();
}

DesktopJob::~DesktopJob() = default;

void DesktopJob::kill() {
    if (m_finished || m_killed)
        return;
    m_killed = true;
    if (mustWindDown())
        return;
    cancelled();
    finish();
}

void DesktopJob::finish() {
    if (m_finished)
        return;
    m_finished = true;
    emit finished();
}

bool DesktopJob::enter(const char* step) {
    if (m_finished)
        return false;
    emit stepping(QLatin1String(step));
    return !m_finished;
}

void DesktopJob::after(std::chrono::milliseconds delay, std::function<void()> next) {
    QTimer::singleShot(delay, this, [this, next = std::move(next)] {
        if (!m_finished)
            next();
    });
}

void DesktopJob::poll(Clock::time_point deadline, std::chrono::milliseconds interval, std::function<bool()> ready,
                      std::function<void(bool)> next, Refresh refresh) {
    if (m_finished)
        return;
    if (ready()) {
        next(true);
        return;
    }
    if (Clock::now() >= deadline) {
        next(false);
        return;
    }
    after(interval, [this, deadline, interval, ready, next, refresh] {
        if (!refresh) {
            poll(deadline, interval, ready, next);
            return;
        }
        refresh([this, deadline, interval, ready, next, refresh] { poll(deadline, interval, ready, next, refresh); });
    });
}

void DesktopJob::readAccessibility(Reading what, std::function<void()> next) {
    m_accessibility.read(what, this, [this, next = std::move(next)] {
        if (!m_finished)
            next();
    });
}

void DesktopJob::pollAccessibility(Clock::time_point deadline, std::chrono::milliseconds interval,
                                   std::function<bool()> ready, std::function<void(bool)> next) {
    poll(deadline, interval, std::move(ready), std::move(next), [this](std::function<void()> then) {
        // Searched afresh: the application may have had no focused element a moment ago.
        m_accessibility.beginCapture();
        readAccessibility(Reading::focus, std::move(then));
    });
}

void DesktopJob::whenModifiersReleased(std::function<void()> next) {
    poll(
        Clock::now() + kModifierReleaseLimit, kModifierPoll, [this] { return m_keys.waitForModifiersReleased(0ms); },
        [this, next = std::move(next)](bool released) {
            if (!released) {
                VontelLog::log(
                    QStringLiteral("Modifier keys still held after 1 s, releasing them before the synthetic keys"));
                m_keys.releaseHeldModifiers();
            }
            next();
        });
}

void DesktopJob::sendChord(Qt::KeyboardModifiers modifiers, Qt::Key key, std::function<void()> next,
                           std::function<bool()> justBefore) {
    whenModifiersReleased([this, modifiers, key, next = std::move(next), justBefore = std::move(justBefore)] {
        if (!enter("send the key") || (justBefore && !justBefore()))
            return;
        sendKey(modifiers, key);
        next();
    });
}

void DesktopJob::sendKey(Qt::KeyboardModifiers modifiers, Qt::Key key) {
    // Nothing is typed for a job that has ended or is ending.
    if (m_finished || m_killed)
        return;
    if (!m_keys.sendKey(modifiers, key))
        VontelLog::log(QStringLiteral("Synthetic key could not be sent"));
}

bool DesktopJob::focusStaysOn(std::optional<platform::WindowId> window) {
    if (m_windows.activeWindow() == window)
        return true;
    VontelLog::log(QStringLiteral("Key not sent: another window has taken the focus since this one was looked at"));
    return false;
}

CapturePlan DesktopJob::plan(std::optional<platform::WindowId> window, bool selectionShown) {
    WindowFacts facts = m_terminals.factsOf(window, [this] { return focusedElement(); });
    facts.password = !m_withoutAccessibility && m_accessibility.isTrusted() && m_accessibility.focusedElementIsPassword();
    facts.selectionShown = selectionShown;
    facts.caretOnly = !m_withoutAccessibility && m_accessibility.isTrusted() && !m_accessibility.getSelectedText() &&
                      m_accessibility.focusedElementShowsOnlyItsCaret();
    facts.anotherClientInside = window && m_windows.holdsAnotherClient(*window);
    // The presses before the shortcut's own: a capture's keys come after it.
    facts.selectionCurrent = m_primarySelection.claimedSinceLastPress(m_pressedAt);
    return planFor(facts);
}

FocusedElement DesktopJob::focusedElement() const {
    const FocusedElement element = elementShows();
    if (element != FocusedElement::untold)
        return element;
    // What holds the focus tells nothing (a list's entry that still says it is focused beside the text
    // that has the focus): the window's text that says it is focused does, or a terminal it shows.
    const std::optional<platform::WindowText> window =
        m_withoutAccessibility ? std::nullopt : m_accessibility.windowText();
    if (!window)
        return FocusedElement::untold;
    if (window->terminalFocused)
        return FocusedElement::terminal;
    if (window->editableTextFocused)
        return FocusedElement::editableText;
    return window->terminal ? FocusedElement::besideTerminal : FocusedElement::untold;
}

FocusedElement DesktopJob::elementShows() const {
    // Without trust no accessibility call is made at all.
    if (m_withoutAccessibility || !m_accessibility.isTrusted())
        return FocusedElement::untold;
    if (m_accessibility.focusedElementIsTerminal())
        return FocusedElement::terminal;
    if (m_accessibility.focusedElementIsEditableText())
        return FocusedElement::editableText;
    if (m_accessibility.getSelectedText() || m_accessibility.focusedElementShowsOnlyItsCaret())
        return FocusedElement::text;
    return FocusedElement::untold;
}

void DesktopJob::copySelectionOf(std::optional<platform::WindowId> window, bool readersSelection, TextDelivery done,
                                 std::function<void()> taken) {
    const CapturePlan steps = plan(window);
    if (steps.copy != CapturePlan::Copy::copyKey && steps.copy != CapturePlan::Copy::shiftCopyKey) {
        // Its copy key could be an interrupt.
        done(std::nullopt);
        return;
    }
    // A reader (zathura) shows no text through accessibility, binds no copy key and offers its
    // selection as the primary selection only.
    const bool reader = readersSelection && steps.kind == TerminalKind::none && m_accessibility.isTrusted() &&
                        m_accessibility.hasFocusedElement() && !m_accessibility.focusedElementIsTabOrMenu() &&
                        focusedElement() == FocusedElement::untold;
    const Qt::KeyboardModifiers modifiers = steps.copy == CapturePlan::Copy::shiftCopyKey
                                                ? Qt::ControlModifier | Qt::ShiftModifier
                                                : Qt::KeyboardModifiers(Qt::ControlModifier);
    const auto copied = [this, window, reader, done] {
        m_copyKeySent = true;
        auto wait = std::make_shared<CopyWait>();
        wait->window = window;
        wait->reader = reader;
        wait->sent = Clock::now();
        wait->seen = m_clipboard.foreignChanges();
        wait->shownUnselected = m_accessibility.isTrusted() && !m_accessibility.getSelectedText() &&
                                m_accessibility.focusedElementShowsOnlyItsCaret();
        awaitCopy(wait, done);
    };
    // The clipboard is not emptied first: what the user had stays unless the copy replaces it, and no
    // clipboard keeper is given an empty clipboard to fill.
    sendChord(modifiers, Qt::Key_C, copied, [this, window, done, taken] {
        if (!focusStaysOn(window)) {
            done(std::nullopt);
            return false;
        }
        // A check's copy goes only over the result still ours: a clipboard set since is another's.
        if (taken && !clipboardStillOurs()) {
            taken();
            return false;
        }
        m_clipboard.markCopy();
        m_takeoversAtTheCopy = m_clipboard.foreignChanges();
        m_windowCopied = false;
        return true;
    });
}

void DesktopJob::awaitCopy(std::shared_ptr<CopyWait> wait, TextDelivery done) {
    if (!enter("await the copy"))
        return;
    // The target, a separate process, takes the clipboard over once it has handled the copy; its text
    // is read then, however long a large selection takes, and not before.
    const auto ready = [this, wait] {
        if (copyArrived(*wait))
            return true;
        if (!wait->window || wait->ownerAsked || Clock::now() - wait->sent < std::min(m_nothingSelectedWait, m_copyWait))
            return false;
        wait->ownerAsked = true;
        if (!m_primarySelection.isOwnedBy(*wait->window)) {
            // Remote desktops, virtual machines and Wine never take the selection and may copy slowly:
            // only an application known to take it, or that shows no selection, has nothing to give.
            if (!wait->shownUnselected && !m_primarySelection.isKnownToTake(*wait->window)) {
                VontelLog::log(QStringLiteral("Copy: nothing came yet from an application not known to take the "
                                              "selection; its copy is waited for"));
                return false;
            }
            VontelLog::log(QStringLiteral("Copy: nothing came and the application owns no selection"));
            wait->nothing = true;
            return true;
        }
        // A selection cleared since: its application still owns it, and accessibility has caught up.
        const std::optional<Clock::time_point> taken = m_primarySelection.takenOverAt();
        if (wait->shownUnselected && (!taken || *taken <= m_started - kSelectionShowsWithin)) {
            VontelLog::log(QStringLiteral("Copy: nothing came, and accessibility shows no selection since the "
                                          "application took its selection"));
            wait->nothing = true;
            return true;
        }
        // A click clears a reader's selection, which it goes on owning.
        if (wait->reader && !m_primarySelection.clickedSinceTaken()) {
            VontelLog::log(QStringLiteral("Copy: nothing came from an application that shows no text and owns "
                                          "a selection not clicked away since; its selection is read"));
            wait->readPrimary = true;
            return true;
        }
        return false;
    };
    poll(wait->sent + m_copyWait, kCopyPoll, ready,
         [this, wait, done](bool changed) { copyCame(wait, changed, done); });
}

void DesktopJob::copyCame(std::shared_ptr<CopyWait> wait, bool changed, TextDelivery done) {
    if (!enter("read the copy"))
        return;
    if (wait->readPrimary) {
        readPrimarySelectionOf(*wait->window, done);
        return;
    }
    if (!changed || wait->nothing) {
        done(wait->copied);
        return;
    }
    wait->seen = m_clipboard.foreignChanges();
    m_windowCopied = true;
    // The target's copy: what the clipboard now holds in our place.
    m_takeoversAtTheCopy = wait->seen;
    // Off the main thread: a large text takes a while to come over. Asked at a time the server gives
    // now, not at the shortcut's: the copy took the clipboard after it, and its owner may refuse an older
    // request.
    m_clipboard.readText(this, [this, wait, done](platform::ClipboardText read) {
        if (isFinished())
            return;
        wait->copied = std::move(read.text);
        if ((wait->copied && !wait->copied->isEmpty()) || Clock::now() >= wait->sent + m_copyWait) {
            done(wait->copied);
            return;
        }
        // An empty copy: a later one of the window's is looked for.
        m_clipboard.markCopy();
        awaitCopy(wait, done);
    }, std::nullopt);
}

bool DesktopJob::copyArrived(const CopyWait& wait) {
    // Qt's event loop has brought a takeover, so what the clipboard holds is known here too.
    if (m_clipboard.foreignChanges() == wait.seen)
        return false;
    // Only the window's own application's takeover is its copy: a clipboard keeper's or another
    // application's is not the selection.
    return !wait.window || m_clipboard.takenOverBy(*wait.window).value_or(true);
}

void DesktopJob::readPrimarySelectionOf(platform::WindowId window, TextDelivery done) {
    m_primarySelection.readTextOwnedBy(window, this, [this, done](std::optional<QString> selected) {
        if (isFinished())
            return;
        if (selected && !selected->isEmpty())
            done(withLineFeeds(std::move(*selected)));
        else
            done(std::nullopt);
    }, m_pressedAt);
}

void DesktopJob::whetherHidden(std::optional<platform::WindowId> window, const std::optional<QString>& shown,
                               std::function<void(bool)> next) {
    if (!window || m_withoutAccessibility || !m_accessibility.isTrusted() ||
        !m_accessibility.focusedElementIsEditableText() || (shown && shown->size() > kMaxMaskedLength)) {
        next(false);
        return;
    }
    const qsizetype length = shown ? shown->toUcs4().size() : 0;
    m_primarySelection.readTextOwnedBy(*window, this, [this, length, next](std::optional<QString> offered) {
        if (isFinished())
            return;
        next(offered && isMask(*offered) && (length == 0 || offered->toUcs4().size() == length));
    }, m_pressedAt);
}

bool DesktopJob::clipboardSetElsewhere() const {
    // The event loop may bring another application's copy right behind the target's only once we have
    // acted on both: the server's order of owners tells it at once.
    return m_clipboard.foreignChanges() != m_takeoversAtTheCopy || m_clipboard.takenOverAfterTheCopy();
}

void DesktopJob::clipboardSeenAsTheCopy() {
    m_clipboard.markCopy();
    m_takeoversAtTheCopy = m_clipboard.foreignChanges();
}

} // namespace vontel
