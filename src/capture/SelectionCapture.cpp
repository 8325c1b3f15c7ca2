#include "SelectionCapture.h"

#include "capture/LineEnds.h"
#include "capture/TerminalText.h"
#include "core/VontelLog.h"
#include "platform/MimeDataCopy.h"

#include <QTimer>

#include <algorithm>
#include <chrono>

namespace vontel {

using namespace std::chrono_literals;
using platform::BottomLeftRect;

namespace {

// How often the clipboard's owner changes are looked at while the target answers the synthetic copy.
constexpr std::chrono::milliseconds kCopyPoll = 5ms;
// The shortcut fires on key release while its modifiers may still be down; a copy sent meanwhile
// would carry them (Ctrl+Shift+C opens developer tools in a browser).
constexpr std::chrono::milliseconds kModifierReleaseLimit = 1000ms;
constexpr std::chrono::milliseconds kModifierPoll = 10ms;
constexpr std::chrono::milliseconds kActivationLimit = 1000ms;
constexpr std::chrono::milliseconds kActivationPoll = 10ms;
// How long the window made active again gets to report its selection before the paste is given up.
constexpr std::chrono::milliseconds kReselectionLimit = 500ms;
constexpr std::chrono::milliseconds kReselectionPoll = 20ms;
constexpr std::chrono::milliseconds kTakeBackLimit = 500ms;
constexpr std::chrono::milliseconds kTakeBackPoll = 20ms;
// How long an application known to ask the clipboard's new owner what it holds gets to do so after the
// check's copy was taken back from it; a loaded LibreOffice takes hundreds of milliseconds.
constexpr std::chrono::milliseconds kCopierCatchesUpLimit = 1500ms;
// A line-high strip around the pointer's height.
constexpr double kPointerLineHalfHeight = 12;
constexpr double kPointerLineHeight = 24;
constexpr double kPointerHalfWidth = 1;
constexpr double kPointerWidth = 2;

QString textOrNil(const std::optional<QString>& text) { return text ? *text : QStringLiteral("nil"); }

void logRefusedByTerminal() {
    VontelLog::log(QStringLiteral("Paste skipped: a terminal would run the line breaks or control characters of "
                                  "the text, or hide some of it; the text stays on the clipboard"));
}

} // namespace

SelectionCapture::SelectionCapture(AccessibilityReaderClient& accessibility, platform::Clipboard& clipboard,
                                   platform::PrimarySelection& primarySelection, platform::KeyInjector& keys,
                                   platform::WindowManager& windows, const platform::ScreenInfo& screens,
                                   QString procRoot)
    : m_accessibility(accessibility), m_clipboard(clipboard), m_primarySelection(primarySelection), m_keys(keys),
      m_windows(windows), m_screens(screens), m_terminals(windows, std::move(procRoot)) {}

SelectionCapture::~SelectionCapture() = default;

void SelectionCapture::begin(Running what) {
    m_running = what;
    ++m_operation;
    m_operationStarted = Clock::now();
    // A window's class may change, and its id be taken by another window, between two shortcuts.
    m_terminals.forget();
    m_withoutAccessibility = false;
    m_passwordField = false;
    m_pressedAt.reset();
}

std::optional<platform::ServerTime> SelectionCapture::shortcutTime() const {
    return m_running == Running::capture ? m_pressedAt : std::nullopt;
}

void SelectionCapture::finish() {
    m_running = Running::nothing;
    if (!m_waiting.empty())
        QTimer::singleShot(0, this, [this] { takeWaiting(); });
}

void SelectionCapture::takeWaiting() {
    while (m_running == Running::nothing && !m_waiting.empty()) {
        std::function<void()> next = std::move(m_waiting.front());
        m_waiting.erase(m_waiting.begin());
        next();
    }
}

void SelectionCapture::poll(quint64 operation, Clock::time_point deadline, std::chrono::milliseconds interval,
                            std::function<bool()> ready, std::function<void(bool)> next, Refresh refresh) {
    if (!current(operation))
        return;
    if (ready()) {
        next(true);
        return;
    }
    if (Clock::now() >= deadline) {
        next(false);
        return;
    }
    QTimer::singleShot(interval, this, [this, operation, deadline, interval, ready, next, refresh] {
        if (!refresh) {
            poll(operation, deadline, interval, ready, next);
            return;
        }
        if (!current(operation))
            return;
        refresh([this, operation, deadline, interval, ready, next, refresh] {
            poll(operation, deadline, interval, ready, next, refresh);
        });
    });
}

void SelectionCapture::pollAccessibility(quint64 operation, Clock::time_point deadline,
                                         std::chrono::milliseconds interval, std::function<bool()> ready,
                                         std::function<void(bool)> next) {
    poll(operation, deadline, interval, std::move(ready), std::move(next), [this](std::function<void()> then) {
        // Searched afresh: the application may have had no focused element a moment ago.
        m_accessibility.beginCapture();
        readAccessibility(Reading::focus, std::move(then));
    });
}

void SelectionCapture::captureSelectedText(const QString& modeName, TextDelivery done,
                                           std::optional<platform::ServerTime> pressedAt) {
    if (!isRunning()) {
        startCapture(modeName, std::move(done), pressedAt);
        return;
    }
    VontelLog::log(QStringLiteral("handleSelectionHotkey(") + modeName +
                   QStringLiteral(") waits: the previous capture or paste is still running"));
    // The last press is the one the user means.
    if (m_queuedCapture) {
        if (TextDelivery earlier = std::exchange(*m_queuedCapture, nullptr))
            earlier(std::nullopt);
    }
    auto queued = std::make_shared<TextDelivery>(std::move(done));
    m_queuedCapture = queued;
    m_waiting.push_back([this, modeName, queued, pressedAt] {
        if (m_queuedCapture == queued)
            m_queuedCapture.reset();
        if (TextDelivery delivery = std::exchange(*queued, nullptr))
            startCapture(modeName, std::move(delivery), pressedAt);
    });
}

void SelectionCapture::startCapture(const QString& modeName, TextDelivery done,
                                    std::optional<platform::ServerTime> pressedAt) {
    // The paste that may follow belongs in this window, whatever has the focus by then.
    const std::optional<platform::WindowId> window = m_windows.activeWindow();
    VontelLog::log(QStringLiteral("handleSelectionHotkey(") + modeName + QStringLiteral(") called"));
    begin(Running::capture);
    m_pressedAt = pressedAt;
    const quint64 operation = m_operation;
    // Its primary selection is all a terminal of the xterm family has to give: asking accessibility
    // first, and again a moment later, would only keep the user waiting.
    if (window && m_terminals.isXtermFamily(*window)) {
        VontelLog::log(QStringLiteral("Accessibility not asked: a terminal of the xterm family has none"));
        m_withoutAccessibility = true;
        fallBackToCopy(operation, window, std::move(done));
        return;
    }
    m_accessibility.beginCapture();
    readAccessibility(Reading::focus, [this, operation, window, done = std::move(done)] {
        const bool trusted = m_accessibility.isTrusted();
        VontelLog::log(QStringLiteral("Accessibility enabled: ") +
                       (trusted ? QStringLiteral("true") : QStringLiteral("false")));
        if (!trusted) {
            fallBackToCopy(operation, window, done);
            return;
        }
        if (refusedAsPassword(done))
            return;
        const std::optional<QString> text = m_accessibility.getSelectedText();
        VontelLog::log(QStringLiteral("AX selected text: ") + textOrNil(text));
        if (text && !text->isEmpty()) {
            capturedThroughAccessibility(window, *text, done);
            return;
        }
        // An application may answer before it has caught up with a selection just made (a shift+click
        // in a GTK editor), or before its focused element can be found at all: it is looked for and asked
        // once more, a moment later, before a copy chord goes out.
        QTimer::singleShot(kAccessibilityRetryDelay, this, [this, operation, window, done] {
            if (!current(operation))
                return;
            m_accessibility.refreshFocusedElement();
            readAccessibility(Reading::focus, [this, operation, window, done] {
                if (refusedAsPassword(done))
                    return;
                const std::optional<QString> again = m_accessibility.getSelectedText();
                VontelLog::log(QStringLiteral("AX selected text, asked again: ") + textOrNil(again));
                if (again && !again->isEmpty()) {
                    capturedThroughAccessibility(window, *again, done);
                    return;
                }
                if (m_accessibility.focusedElementIsTabOrMenu()) {
                    finish();
                    VontelLog::log(QStringLiteral("AX focus on a tab or a menu: no copy"));
                    VontelLog::log(QStringLiteral("No text selected, aborting"));
                    m_accessibility.endCapture();
                    done(std::nullopt);
                    return;
                }
                fallBackToCopy(operation, window, done);
            });
        });
    });
}

bool SelectionCapture::refusedAsPassword(const TextDelivery& done) {
    if (!m_accessibility.focusedElementIsPassword())
        return false;
    finish();
    m_passwordField = true;
    VontelLog::log(QStringLiteral("The focus is on a password field: nothing is read from it"));
    m_accessibility.endCapture();
    done(std::nullopt);
    return true;
}

void SelectionCapture::readAccessibility(Reading what, std::function<void()> next) {
    const quint64 operation = m_operation;
    m_accessibility.read(what, this, [this, operation, next = std::move(next)] {
        if (current(operation))
            next();
    });
}

void SelectionCapture::capturedThroughAccessibility(std::optional<platform::WindowId> window, const QString& text,
                                                    const TextDelivery& done) {
    // Where the selection is, read before the text is handed on, so that the anchor is at hand.
    m_accessibility.setCapturedText(text);
    readAccessibility(Reading::anchor, [this, window, text, done] {
        finish();
        m_captured = Captured{window, text, true};
        done(text);
    });
}

void SelectionCapture::fallBackToCopy(quint64 operation, std::optional<platform::WindowId> window, TextDelivery done) {
    VontelLog::log(QStringLiteral("Falling back to clipboard..."));
    getSelectedTextViaClipboard(operation, [this, window, done = std::move(done)](std::optional<QString> text) {
        VontelLog::log(QStringLiteral("Clipboard text: ") + textOrNil(text));
        // White space counts as text here; the tools decide what to do with it. Nothing captured
        // leaves the panel, and with it the target of its paste, as it was.
        if (!text || text->isEmpty()) {
            finish();
            VontelLog::log(QStringLiteral("No text selected, aborting"));
            m_accessibility.endCapture();
            done(std::nullopt);
            return;
        }
        // The selection the copy took may by now show through accessibility too, and with it where it is;
        // an application that has not caught up yet is asked once more, a moment later.
        const auto deliver = [this, window, text = *text, done] {
            finish();
            m_captured = Captured{window, text, false};
            done(text);
        };
        if (m_withoutAccessibility) {
            deliver();
            return;
        }
        m_accessibility.setCapturedText(*text);
        m_accessibility.refreshFocusedElement();
        readAccessibility(Reading::anchor, [this, deliver] {
            if (!m_accessibility.isTrusted() || m_accessibility.getSelectionBounds()) {
                deliver();
                return;
            }
            const quint64 operation = m_operation;
            QTimer::singleShot(kAccessibilityRetryDelay, this, [this, operation, deliver] {
                if (!current(operation))
                    return;
                m_accessibility.refreshFocusedElement();
                readAccessibility(Reading::anchor, deliver);
            });
        });
    });
}

BottomLeftRect SelectionCapture::selectionAnchorRect() {
    const BottomLeftRect anchor = anchorRect();
    m_accessibility.endCapture();
    return anchor;
}

BottomLeftRect SelectionCapture::anchorRect() {
    const platform::BottomLeftPoint pointer = m_screens.mouseLocation();

    if (!m_withoutAccessibility && m_accessibility.isTrusted()) {
        if (const auto bounds = m_accessibility.getSelectionBounds()) {
            VontelLog::log(QStringLiteral("Anchor: selection bounds ") + platform::describe(*bounds));
            return *bounds;
        }
        // A copy that brought text the element shows no selection for: the caret sits at one end of it.
        if (const auto caret = m_accessibility.getCaretBounds()) {
            VontelLog::log(QStringLiteral("Anchor: caret ") + platform::describe(*caret));
            return *caret;
        }
        if (m_accessibility.wakeChromiumAccessibilityIfNeeded())
            VontelLog::log(QStringLiteral("Anchor: no geometry, nudged Chromium accessibility"));
        if (const auto frame = m_accessibility.getFocusedElementFrame()) {
            if (frame->contains(pointer)) {
                VontelLog::log(QStringLiteral("Anchor: pointer line inside focused element ") + platform::describe(*frame));
                return {frame->x, pointer.y - kPointerLineHalfHeight, frame->width, kPointerLineHeight};
            }
            VontelLog::log(QStringLiteral("Anchor: focused element ") + platform::describe(*frame));
            return *frame;
        }
    }

    VontelLog::log(QStringLiteral("Anchor: pointer ") + platform::describe(pointer));
    return {pointer.x - kPointerHalfWidth, pointer.y - kPointerLineHalfHeight, kPointerWidth, kPointerLineHeight};
}

void SelectionCapture::getSelectedTextViaClipboard(quint64 operation, TextDelivery done) {
    const std::optional<platform::WindowId> window = m_windows.activeWindow();
    const CapturePlan steps = plan(window);
    if (steps.copy == CapturePlan::Copy::nothing) {
        done(std::nullopt);
        return;
    }
    if (steps.copy == CapturePlan::Copy::primarySelection) {
        if (!window) {
            VontelLog::log(QStringLiteral("Copy: no active window, whose selection it would be"));
            done(std::nullopt);
            return;
        }
        readPrimarySelectionOf(operation, *window, std::move(done));
        return;
    }
    // What the user had copied, in every format, for an application whose copy of nothing takes the
    // clipboard (VTE): read off the event loop, as its owner may be slow to answer or never answer.
    m_clipboard.readContent(this, [this, operation, window, done = std::move(done)](platform::ClipboardContent before) {
        if (!current(operation))
            return;
        auto earlier = std::make_shared<platform::ClipboardContent>(std::move(before));
        // The copied selection stays on the clipboard.
        copySelectionOf(operation, window, true, [this, window, earlier, done](std::optional<QString> copied) {
            if (copied && !copied->isEmpty()) {
                done(withLineFeeds(std::move(*copied)));
                return;
            }
            putBackAfterAnEmptyCopy(window, *earlier);
            done(copied);
        });
    }, shortcutTime());
}

void SelectionCapture::putBackAfterAnEmptyCopy(std::optional<platform::WindowId> window,
                                               platform::ClipboardContent& earlier) {
    // Only over the window's own empty copy: a clipboard left as it was, or set by another application
    // since, is not ours to touch.
    if (!window || !m_windowCopied || !earlier.data)
        return;
    if (earlier.ownerHoldsMore) {
        VontelLog::log(QStringLiteral("Copy: the clipboard's earlier owner did not hand all it held over in time; "
                                      "it is not put back"));
        return;
    }
    if (clipboardSetElsewhere()) {
        VontelLog::log(QStringLiteral("Clipboard not put back: another application has set it since the copy"));
        return;
    }
    m_clipboard.setContent(std::move(earlier.data));
}

void SelectionCapture::copySelectionOf(quint64 operation, std::optional<platform::WindowId> window,
                                       bool readersSelection, TextDelivery done, std::function<void()> taken) {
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
    // The clipboard is not emptied first: what the user had stays unless the copy replaces it, and no
    // clipboard keeper is given an empty clipboard to fill.
    sendChord(operation, modifiers, Qt::Key_C, [this, operation, window, reader, done] {
        auto wait = std::make_shared<CopyWait>();
        wait->window = window;
        wait->reader = reader;
        wait->sent = Clock::now();
        wait->seen = m_clipboard.foreignChanges();
        wait->shownUnselected = m_accessibility.isTrusted() && !m_accessibility.getSelectedText() &&
                                m_accessibility.focusedElementShowsOnlyItsCaret();
        awaitCopy(operation, wait, done);
    }, [this, taken] {
        // A check's copy goes only over the result still ours: a clipboard set since is another's.
        if (taken && !m_clipboard.ownsContent()) {
            taken();
            return false;
        }
        m_clipboard.markCopy();
        m_takeoversAtTheCopy = m_clipboard.foreignChanges();
        m_windowCopied = false;
        return true;
    });
}

void SelectionCapture::awaitCopy(quint64 operation, std::shared_ptr<CopyWait> wait, TextDelivery done) {
    // The target, a separate process, takes the clipboard over once it has handled the copy; its text
    // is read then, however long a large selection takes, and not before.
    const Clock::time_point deadline = wait->sent + m_copyWait;
    poll(
        operation, deadline, kCopyPoll,
        [this, wait] {
            if (copyArrived(*wait))
                return true;
            if (!wait->window || wait->ownerAsked ||
                Clock::now() - wait->sent < std::min(m_nothingSelectedWait, m_copyWait))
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
            if (wait->shownUnselected && (!taken || *taken <= m_operationStarted - kSelectionShowsWithin)) {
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
        },
        [this, operation, wait, deadline, done](bool changed) {
            if (wait->readPrimary) {
                readPrimarySelectionOf(operation, *wait->window, done);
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
            // Off the main thread: a large text takes a while to come over. Asked at a time the server
            // gives now, not at the shortcut's: the copy took the clipboard after it, and its owner may
            // refuse an older request.
            m_clipboard.readText(this, [this, operation, wait, deadline, done](platform::ClipboardText read) {
                if (!current(operation))
                    return;
                wait->copied = std::move(read.text);
                if ((wait->copied && !wait->copied->isEmpty()) || Clock::now() >= deadline) {
                    done(wait->copied);
                    return;
                }
                // An empty copy: a later one of the window's is looked for.
                m_clipboard.markCopy();
                awaitCopy(operation, wait, done);
            }, std::nullopt);
        });
}

bool SelectionCapture::copyArrived(const CopyWait& wait) {
    // Qt's event loop has brought a takeover, so what the clipboard holds is known here too.
    if (m_clipboard.foreignChanges() == wait.seen)
        return false;
    // Only the window's own application's takeover is its copy: a clipboard keeper's or another
    // application's is not the selection.
    return !wait.window || m_clipboard.takenOverBy(*wait.window).value_or(true);
}

void SelectionCapture::readPrimarySelectionOf(quint64 operation, platform::WindowId window, TextDelivery done) {
    m_primarySelection.readTextOwnedBy(window, this, [this, operation, done](std::optional<QString> selected) {
        if (!current(operation))
            return;
        if (selected && !selected->isEmpty())
            done(withLineFeeds(std::move(*selected)));
        else
            done(std::nullopt);
    }, shortcutTime());
}

bool SelectionCapture::clipboardSetElsewhere() const {
    // The event loop may bring another application's copy right behind the target's only once we have
    // acted on both: the server's order of owners tells it at once.
    return m_clipboard.foreignChanges() != m_takeoversAtTheCopy || m_clipboard.takenOverAfterTheCopy();
}

void SelectionCapture::simulatePaste(PasteDelivery done) {
    if (!done)
        done = [](PasteOutcome) {};
    if (isRunning()) {
        // Told once the capture has ended, which may leave a newly copied selection on the clipboard.
        VontelLog::log(QStringLiteral("Paste skipped: a capture or another paste is still running"));
        m_waiting.push_back([done] { done(PasteOutcome::interrupted); });
        return;
    }
    // What accessibility says now, not what the capture kept.
    m_accessibility.endCapture();
    begin(Running::paste);
    const quint64 operation = m_operation;
    const std::optional<Captured> captured = m_captured;
    PasteDelivery finished = [this, done = std::move(done)](PasteOutcome outcome) {
        finish();
        m_accessibility.endCapture();
        done(outcome);
    };
    if (!captured || !captured->window) {
        pasteInto(operation, captured, m_windows.activeWindow(), std::move(finished));
        return;
    }
    const platform::WindowId target = *captured->window;
    // Asks without waiting; the window manager's answer is looked for below.
    m_windows.activate(target, 0ms);
    poll(
        operation, Clock::now() + kActivationLimit, kActivationPoll,
        [this, target] { return m_windows.activeWindow() == target; },
        [this, operation, captured, target, finished](bool active) {
            if (!active) {
                VontelLog::log(QStringLiteral("Paste skipped: the window of the captured selection could not be "
                                              "made active again; the text stays on the clipboard"));
                finished(PasteOutcome::windowUnreachable);
                return;
            }
            pasteInto(operation, captured, target, finished);
        });
}

void SelectionCapture::pasteInto(quint64 operation, const std::optional<Captured>& captured,
                                 std::optional<platform::WindowId> target, PasteDelivery done) {
    // The focused element of the window made active again, read in one go; the checks and the paste
    // below go by it.
    m_accessibility.beginCapture();
    readAccessibility(Reading::focus, [this, operation, captured, target, done = std::move(done)] {
        const CapturePlan steps = plan(target);
        if (steps.paste == CapturePlan::Paste::nothing) {
            VontelLog::log(QStringLiteral("Paste skipped: the focus is on a password field; the text stays on the "
                                          "clipboard"));
            done(PasteOutcome::passwordField);
            return;
        }
        // In a terminal nothing is replaced: the paste types at the prompt. Without a window, accessibility
        // may still tell a terminal. An editable text's selection is looked for first.
        if (steps.singleVisibleLine && steps.kind != TerminalKind::editorOrTerminal) {
            const std::optional<QString> text = m_clipboard.text();
            if (text && unfitForTerminal(*text)) {
                logRefusedByTerminal();
                done(PasteOutcome::refusedByTerminal);
                return;
            }
        }
        if (!captured) {
            // The focus on a page tab or a menu: the paste key may still reach a tab that no longer shows.
            if (m_accessibility.isTrusted() && m_accessibility.focusedElementIsTabOrMenu()) {
                VontelLog::log(QStringLiteral("Paste skipped: the focus is on a tab or a menu; the text stays on "
                                              "the clipboard"));
                done(PasteOutcome::noTextField);
                return;
            }
            sendPaste(operation, target, done);
            return;
        }
        checkAndPaste(operation, *captured, target, done);
    });
}

void SelectionCapture::checkAndPaste(quint64 operation, const Captured& captured,
                                     std::optional<platform::WindowId> target, PasteDelivery done) {
    confirmSelection(operation, captured, target, [this, operation, target, done](Check check) {
        switch (check) {
        case Check::clipboardKept: done(PasteOutcome::clipboardKept); return;
        case Check::notSelected:
            VontelLog::log(QStringLiteral("Paste skipped: the captured text is no longer selected; the text stays "
                                          "on the clipboard"));
            done(PasteOutcome::noLongerSelected);
            return;
        case Check::selected: sendPaste(operation, target, done); return;
        case Check::shownSelected: sendPaste(operation, target, done, true); return;
        }
    });
}

void SelectionCapture::confirmSelection(quint64 operation, const Captured& captured,
                                        std::optional<platform::WindowId> target, std::function<void(Check)> next) {
    const QString text = captured.text;
    if (captured.throughAccessibility) {
        // The window has just become active again: its application may not have taken the focus back yet.
        pollAccessibility(operation, Clock::now() + kReselectionLimit, kReselectionPoll,
                          [this, text] { return m_accessibility.getSelectedText() == text; },
                          [this, operation, text, target, next = std::move(next)](bool same) {
                              if (same) {
                                  next(Check::shownSelected);
                                  return;
                              }
                              // Accessibility no longer answers for the text it was read from (no element
                              // with text in the focus): the selection is confirmed as one that came through
                              // the copy is.
                              if (elementShows() == FocusedElement::untold &&
                                  !m_accessibility.focusedElementIsTabOrMenu()) {
                                  VontelLog::log(QStringLiteral("Paste check: accessibility shows no text in the "
                                                                "focus now; the selection is confirmed without it"));
                                  confirmWithoutAccessibility(operation, text, target, next);
                                  return;
                              }
                              next(Check::notSelected);
                          });
        return;
    }
    confirmWithoutAccessibility(operation, text, target, std::move(next));
}

void SelectionCapture::confirmWithoutAccessibility(quint64 operation, const QString& text,
                                                   std::optional<platform::WindowId> target,
                                                   std::function<void(Check)> next) {
    // Shift+Insert pastes at the terminal's cursor whatever is highlighted: there is no selection to lose.
    const TerminalKind kind = plan(target).kind;
    if (kind == TerminalKind::terminalWithoutCopyKey) {
        next(Check::selected);
        return;
    }
    // The focus on a page tab or a menu: the copy key may still reach a tab that no longer shows.
    if (m_accessibility.isTrusted() && m_accessibility.focusedElementIsTabOrMenu()) {
        VontelLog::log(QStringLiteral("Paste check: the focus is on a tab or a menu"));
        next(Check::notSelected);
        return;
    }
    // A window that may be a terminal gets no copy key: what it offers as its selection is asked instead.
    if (kind == TerminalKind::unknown || kind == TerminalKind::editorOrTerminal) {
        if (!target) {
            next(Check::notSelected);
            return;
        }
        m_primarySelection.readTextOwnedBy(*target, this,
                                           [this, operation, text, next](std::optional<QString> selected) {
                                               if (!current(operation))
                                                   return;
                                               const bool same = selected && withLineFeeds(*selected) == text;
                                               next(same ? Check::selected : Check::notSelected);
                                           },
                                           std::nullopt);
        return;
    }
    confirmByCopy(operation, text, target, std::move(next));
}

void SelectionCapture::confirmByCopy(quint64 operation, const QString& text, std::optional<platform::WindowId> target,
                                     std::function<void(Check)> next) {
    const auto kept = [next] {
        VontelLog::log(QStringLiteral("Paste skipped: another application set the clipboard before the check; it is "
                                      "left as it is"));
        next(Check::clipboardKept);
    };
    if (!m_clipboard.ownsContent()) {
        kept();
        return;
    }
    // A second copy says what is selected now; the result, ours on the clipboard, goes back after it.
    m_clipboard.readContent(this, [this, operation, text, target, next, kept](platform::ClipboardContent ours) {
        if (!current(operation))
            return;
        std::shared_ptr<QMimeData> replacement(std::move(ours.data));
        copySelectionOf(operation, target, false, [this, operation, text, target, next, replacement](std::optional<QString> copied) {
        const Check found = copied && withLineFeeds(*copied) == text ? Check::selected : Check::notSelected;
        if (!replacement) {
            next(found);
            return;
        }
        const std::optional<quint64> asked = target ? m_clipboard.lastRequestFrom(*target) : std::nullopt;
        // Whatever the check found: the text goes back for the paste, or for the user to paste.
        takeBackClipboard(operation, replacement, [this, operation, next, found, target, asked](bool owned) {
            if (!owned) {
                VontelLog::log(clipboardSetElsewhere()
                                   ? QStringLiteral("Paste skipped: another application set the clipboard after the "
                                                    "check; it is left as it is")
                                   : QStringLiteral("Paste skipped: the clipboard could not be taken back after the "
                                                    "check"));
                next(Check::clipboardKept);
                return;
            }
            if (found != Check::selected || !asked || *asked == 0) {
                next(found);
                return;
            }
            awaitCopierCatchingUp(operation, *target, *asked, [next, found] { next(found); });
        });
        }, kept);
    }, std::nullopt);
}

void SelectionCapture::awaitCopierCatchingUp(quint64 operation, platform::WindowId copier, quint64 asked,
                                             std::function<void()> next) {
    poll(
        operation, Clock::now() + kCopierCatchesUpLimit, kTakeBackPoll,
        [this, copier, asked] { return m_clipboard.lastRequestFrom(copier).value_or(0) > asked; },
        [next = std::move(next)](bool caughtUp) {
            if (!caughtUp)
                VontelLog::log(QStringLiteral("Paste: the application that made the check's copy has not asked what "
                                              "the clipboard holds since; pasting anyway"));
            next();
        });
}

void SelectionCapture::takeBackClipboard(quint64 operation, std::shared_ptr<QMimeData> replacement,
                                         std::function<void(bool)> next) {
    // The application's copy may be newer than any time we have seen, and the server refuses our
    // claim until the event loop has brought a later one: claim again for a moment, as long as the
    // clipboard holds that copy and nothing another application set since.
    poll(
        operation, Clock::now() + kTakeBackLimit, kTakeBackPoll,
        [this, replacement] {
            if (m_clipboard.ownsContent() || clipboardSetElsewhere())
                return true;
            // A claim at the copy's own time would leave the application believing the clipboard its own.
            if (!m_clipboard.claimWouldBeLater())
                return false;
            m_clipboard.setContent(platform::copyMimeData(replacement.get()));
            return m_clipboard.ownsContent();
        },
        [this, next = std::move(next)](bool) { next(m_clipboard.ownsContent()); });
}

void SelectionCapture::sendPaste(quint64 operation, std::optional<platform::WindowId> target, PasteDelivery done,
                                 bool selectionShown) {
    using Paste = CapturePlan::Paste;
    switch (plan(target, selectionShown).paste) {
    case Paste::nothing: done(PasteOutcome::passwordField); return;
    case Paste::pasteKey:
        sendChord(operation, Qt::ControlModifier, Qt::Key_V, [done] { done(PasteOutcome::pasted); },
                  [this, done] { return stillOurs(done); });
        return;
    case Paste::selectionShiftInsert: pasteSelection(operation, false, std::move(done)); return;
    case Paste::shiftPasteKey: pasteChecked(operation, Qt::ControlModifier | Qt::ShiftModifier, std::move(done)); return;
    // Ctrl+V would make a terminal take the user's next key literally.
    case Paste::bothShiftInsert: pasteSelection(operation, true, std::move(done)); return;
    }
}

void SelectionCapture::pasteChecked(quint64 operation, Qt::KeyboardModifiers modifiers, PasteDelivery done) {
    // The text was checked before the waits of the selection's check and the user's modifier keys; the
    // clipboard may hold another since, and the paste key types whatever it holds.
    whenModifiersReleased(operation, [this, operation, modifiers, done = std::move(done)] {
        readTextForTerminal(operation, done, [this, modifiers, done](const QString&) {
            sendKey(modifiers, Qt::Key_V);
            done(PasteOutcome::pasted);
        });
    });
}

bool SelectionCapture::stillOurs(const PasteDelivery& done) {
    if (m_clipboard.ownsContent())
        return true;
    VontelLog::log(QStringLiteral("Paste skipped: another application set the clipboard before the paste key; it "
                                  "is neither pasted nor overwritten"));
    done(PasteOutcome::clipboardKept);
    return false;
}

void SelectionCapture::readTextForTerminal(quint64 operation, PasteDelivery done,
                                           std::function<void(const QString&)> fit) {
    m_clipboard.readText(this, [this, operation, done = std::move(done), fit = std::move(fit)](platform::ClipboardText read) {
        if (!current(operation))
            return;
        if (!read.text) {
            VontelLog::log(QStringLiteral("Paste skipped: the clipboard holds no text for the terminal"));
            done(PasteOutcome::nothingToPaste);
            return;
        }
        // The paste key that follows types whatever the clipboard holds by then.
        if (!stillOurs(done))
            return;
        if (unfitForTerminal(*read.text)) {
            logRefusedByTerminal();
            done(PasteOutcome::refusedByTerminal);
            return;
        }
        fit(*read.text);
    }, std::nullopt);
}

void SelectionCapture::pasteSelection(quint64 operation, bool alsoClipboard, PasteDelivery done) {
    // What the selection will hold is checked here, and it holds nothing else while it stays ours.
    readTextForTerminal(operation, done, [this, operation, alsoClipboard, done](const QString& text) {
        // Until the selection is ours, Shift+Insert would paste the terminal's own.
        const QString offered = text;
        m_primarySelection.setText(offered);
        poll(
            operation, Clock::now() + kTakeBackLimit, kTakeBackPoll,
            [this, offered] {
                if (m_primarySelection.offersText())
                    return true;
                m_primarySelection.setText(offered);
                return m_primarySelection.offersText();
            },
            [this, operation, alsoClipboard, done](bool ours) {
                if (!ours) {
                    VontelLog::log(QStringLiteral("Paste skipped: the terminal kept its own selection"));
                    done(PasteOutcome::selectionKept);
                    return;
                }
                whenModifiersReleased(operation, [this, operation, alsoClipboard, done] {
                    const auto send = [this, alsoClipboard, done] {
                        // Another application may have taken the selection during the waits.
                        if (!m_primarySelection.offersText()) {
                            VontelLog::log(
                                QStringLiteral("Paste skipped: the selection was taken before the paste key"));
                            done(PasteOutcome::selectionKept);
                            return;
                        }
                        sendKey(Qt::ShiftModifier, Qt::Key_Insert);
                        if (!alsoClipboard) {
                            done(PasteOutcome::pasted);
                            return;
                        }
                        VontelLog::log(QStringLiteral("Paste key sent with the text as the selection and on the "
                                                      "clipboard; whether the window took it is not known"));
                        done(PasteOutcome::pasteKeySent);
                    };
                    if (!alsoClipboard) {
                        send();
                        return;
                    }
                    // A toolkit pastes the clipboard with it, which may have changed during the waits.
                    readTextForTerminal(operation, done, [send](const QString&) { send(); });
                });
            });
    });
}

void SelectionCapture::forgetCapture() {
    m_captured.reset();
    if (m_running != Running::capture)
        return;
    ++m_operation;
    finish();
    m_accessibility.endCapture();
}

CapturePlan SelectionCapture::plan(std::optional<platform::WindowId> window, bool selectionShown) {
    WindowFacts facts = m_terminals.factsOf(window, [this] { return focusedElement(); });
    facts.password = !m_withoutAccessibility && m_accessibility.isTrusted() && m_accessibility.focusedElementIsPassword();
    facts.selectionShown = selectionShown;
    return planFor(facts);
}

FocusedElement SelectionCapture::focusedElement() const {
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

FocusedElement SelectionCapture::elementShows() const {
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

void SelectionCapture::whenModifiersReleased(quint64 operation, std::function<void()> next) {
    poll(
        operation, Clock::now() + kModifierReleaseLimit, kModifierPoll,
        [this] { return m_keys.waitForModifiersReleased(0ms); },
        [this, next = std::move(next)](bool released) {
            if (!released) {
                VontelLog::log(
                    QStringLiteral("Modifier keys still held after 1 s, releasing them before the synthetic keys"));
                m_keys.releaseHeldModifiers();
            }
            next();
        });
}

void SelectionCapture::sendChord(quint64 operation, Qt::KeyboardModifiers modifiers, Qt::Key key,
                                 std::function<void()> next, std::function<bool()> justBefore) {
    whenModifiersReleased(operation,
                          [this, modifiers, key, next = std::move(next), justBefore = std::move(justBefore)] {
                              if (justBefore && !justBefore())
                                  return;
                              sendKey(modifiers, key);
                              next();
                          });
}

void SelectionCapture::sendKey(Qt::KeyboardModifiers modifiers, Qt::Key key) {
    if (!m_keys.sendKey(modifiers, key))
        VontelLog::log(QStringLiteral("Synthetic key could not be sent"));
}

} // namespace vontel
