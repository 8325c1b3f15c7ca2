#include "PasteJob.h"

#include "capture/LineEnds.h"
#include "capture/PasteConfirmation.h"
#include "capture/TerminalText.h"
#include "core/VontelLog.h"
#include "platform/MimeDataCopy.h"

namespace vontel {

using namespace std::chrono_literals;

namespace {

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
// How long a terminal gets to show what its paste key typed.
constexpr std::chrono::milliseconds kPasteShowsWithin = 1500ms;
constexpr std::chrono::milliseconds kPasteShowsPoll = 50ms;
// How long a key the user still holds gets to come up before the paste key.
constexpr std::chrono::milliseconds kUserKeysUpLimit = 1000ms;
constexpr std::chrono::milliseconds kUserKeysPoll = 10ms;
// How often the result goes back over a clipboard manager's copy of the text about to be replaced.
constexpr int kReclaimLimit = 3;

void logRefusedByTerminal() {
    VontelLog::log(QStringLiteral("Paste skipped: a terminal would run the line breaks or control characters of "
                                  "the text, or hide some of it; the text stays on the clipboard"));
}

} // namespace

PasteJob::PasteJob(const CaptureEnvironment& environment, std::optional<CaptureJob::Captured> captured,
                   std::optional<QString> result, std::optional<std::uint64_t> keysBefore)
    : DesktopJob(environment), m_captured(std::move(captured)), m_result(std::move(result)),
      m_keysBefore(keysBefore) {}

void PasteJob::start() {
    if (!enter("start"))
        return;
    if (!m_keysBefore)
        m_keysBefore = m_keys.userKeys().presses;
    holdResult(nullptr, std::nullopt, [this](bool) { begin(); });
}

void PasteJob::holdResult(std::shared_ptr<QMimeData> replacement, std::optional<QString> copied,
                          std::function<void(bool)> next) {
    if (resultHeld() || (!m_result && !replacement)) {
        next(resultHeld());
        return;
    }
    m_clipboard.readText(this, [this, replacement, copied, next = std::move(next)](platform::ClipboardText read) {
        if (!enter("read the clipboard's new owner"))
            return;
        if (m_result && read.text == m_result) {
            m_keptAt = m_clipboard.foreignChanges();
            VontelLog::log(QStringLiteral("Paste: another application has taken the clipboard over with the result "
                                          "itself, as a clipboard keeper does; the paste goes on"));
            next(true);
            return;
        }
        const std::optional<QString> offered = read.text ? std::optional(withLineFeeds(*read.text)) : std::nullopt;
        const bool toBeReplaced =
            offered && ((copied && *offered == *copied) || (m_captured && *offered == m_captured->text));
        if (!toBeReplaced || m_reclaims >= kReclaimLimit) {
            next(false);
            return;
        }
        std::shared_ptr<QMimeData> putBack = replacement;
        if (!putBack) {
            putBack = std::make_shared<QMimeData>();
            putBack->setText(*m_result);
        }
        ++m_reclaims;
        VontelLog::log(QStringLiteral("Paste: another application has taken the clipboard over with the text about "
                                      "to be replaced, as a clipboard manager does; the result goes back over it"));
        // What it set stands as the copy: only an owner after it is another application's.
        clipboardSeenAsTheCopy();
        m_reclaiming = true;
        takeBackClipboard(putBack, [this, next](bool owned) {
            m_reclaiming = false;
            if (wasKilled()) {
                VontelLog::log(owned ? QStringLiteral("Paste cancelled: the text is back on the clipboard")
                                     : QStringLiteral("Paste cancelled: the clipboard holds another application's "
                                                      "copy"));
                end(PasteOutcome::interrupted);
                return;
            }
            next(owned);
        });
    }, std::nullopt);
}

bool PasteJob::resultHeld() {
    if (m_clipboard.ownsContent())
        return true;
    return m_keptAt && *m_keptAt == m_clipboard.foreignChanges();
}

void PasteJob::begin() {
    // What accessibility says now, not what the capture kept.
    m_accessibility.endCapture();
    if (!m_captured || !m_captured->window) {
        pasteInto(m_windows.activeWindow());
        return;
    }
    const platform::WindowId target = *m_captured->window;
    // Asks without waiting; the window manager's answer is looked for below.
    m_windows.activate(target, 0ms);
    poll(Clock::now() + kActivationLimit, kActivationPoll, [this, target] { return m_windows.activeWindow() == target; },
         [this](bool active) { activated(active); });
}

void PasteJob::activated(bool active) {
    if (!enter("window made active"))
        return;
    if (!active) {
        VontelLog::log(QStringLiteral("Paste skipped: the window of the captured selection could not be made active "
                                      "again; the text stays on the clipboard"));
        end(PasteOutcome::windowUnreachable);
        return;
    }
    pasteInto(m_captured->window);
}

void PasteJob::pasteInto(std::optional<platform::WindowId> target) {
    m_target = target;
    // The focused element of the window made active again, read in one go; the checks and the paste
    // below go by it.
    m_accessibility.beginCapture();
    readAccessibility(Reading::focus, [this] { focusRead(); });
}

void PasteJob::focusRead() {
    if (!enter("read the focus"))
        return;
    whetherHidden(m_target, std::nullopt, [this](bool hidden) { focusLookedAt(hidden); });
}

void PasteJob::focusLookedAt(bool hidden) {
    if (!enter("look at the focus"))
        return;
    const CapturePlan steps = plan(m_target);
    if (steps.paste == CapturePlan::Paste::nothing || hidden) {
        VontelLog::log(QStringLiteral("Paste skipped: the focus is on a password field; the text stays on the "
                                      "clipboard"));
        end(PasteOutcome::passwordField);
        return;
    }
    // In a terminal nothing is replaced: the paste types at the prompt. Without a window, accessibility
    // may still tell a terminal. An editable text's selection is looked for first.
    if (steps.singleVisibleLine && steps.kind != TerminalKind::editorOrTerminal) {
        const std::optional<QString> text = resultHeld() && m_keptAt ? m_result : m_clipboard.text();
        if (text && unfitForTerminal(*text)) {
            logRefusedByTerminal();
            end(PasteOutcome::refusedByTerminal);
            return;
        }
    }
    if (m_captured) {
        confirmSelection([this](Check check) { checked(check); });
        return;
    }
    // The focus on a page tab or a menu: the paste key may still reach a tab that no longer shows.
    if (m_accessibility.isTrusted() && m_accessibility.focusedElementIsTabOrMenu()) {
        VontelLog::log(QStringLiteral("Paste skipped: the focus is on a tab or a menu; the text stays on the "
                                      "clipboard"));
        end(PasteOutcome::noTextField);
        return;
    }
    sendPaste();
}

void PasteJob::checked(Check check) {
    if (!enter("selection checked"))
        return;
    switch (check) {
    case Check::clipboardKept: end(PasteOutcome::clipboardKept); return;
    case Check::clipboardTaken: end(PasteOutcome::clipboardTaken); return;
    case Check::notSelected:
        VontelLog::log(QStringLiteral("Paste skipped: the captured text is no longer selected; the text stays on the "
                                      "clipboard"));
        end(PasteOutcome::noLongerSelected);
        return;
    case Check::selected: sendPaste(); return;
    case Check::shownSelected: sendPaste(true); return;
    }
}

void PasteJob::confirmSelection(std::function<void(Check)> next) {
    if (!m_captured->throughAccessibility) {
        confirmWithoutAccessibility(std::move(next));
        return;
    }
    const QString text = m_captured->text;
    // The window has just become active again: its application may not have taken the focus back yet.
    pollAccessibility(Clock::now() + kReselectionLimit, kReselectionPoll,
                      [this, text] { return m_accessibility.getSelectedText() == text; },
                      [this, next = std::move(next)](bool same) {
                          if (same) {
                              next(Check::shownSelected);
                              return;
                          }
                          // Accessibility no longer answers for the text it was read from (no element with
                          // text in the focus): the selection is confirmed as one that came through the copy is.
                          if (elementShows() == FocusedElement::untold && !m_accessibility.focusedElementIsTabOrMenu()) {
                              VontelLog::log(QStringLiteral("Paste check: accessibility shows no text in the focus "
                                                            "now; the selection is confirmed without it"));
                              confirmWithoutAccessibility(next);
                              return;
                          }
                          next(Check::notSelected);
                      });
}

void PasteJob::confirmWithoutAccessibility(std::function<void(Check)> next) {
    // A terminal's paste key pastes at its cursor whatever is highlighted: there is no selection to lose.
    const TerminalKind kind = plan(m_target).kind;
    if (kind == TerminalKind::terminalWithoutCopyKey || kind == TerminalKind::terminalPart) {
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
        if (!m_target) {
            next(Check::notSelected);
            return;
        }
        // An application goes on owning a selection it has cleared: only one made since the user's last
        // press is still there.
        if (!m_primarySelection.claimedSinceLastPress(std::nullopt)) {
            VontelLog::log(QStringLiteral("Paste check: the window's primary selection was made before the last "
                                          "click or key press"));
            next(Check::notSelected);
            return;
        }
        const QString text = m_captured->text;
        readPrimarySelectionOf(*m_target, [text, next](std::optional<QString> selected) {
            next(selected == text ? Check::selected : Check::notSelected);
        });
        return;
    }
    confirmByCopy(std::move(next));
}

void PasteJob::confirmByCopy(std::function<void(Check)> next) {
    const auto kept = [next] {
        VontelLog::log(QStringLiteral("Paste skipped: another application set the clipboard before the check; it is "
                                      "left as it is"));
        next(Check::clipboardTaken);
    };
    const QString text = m_captured->text;
    const auto compare = [this, text, next](std::shared_ptr<QMimeData> replacement, std::optional<QString> copied) {
        const Check found = copied && withLineFeeds(*copied) == text ? Check::selected : Check::notSelected;
        // Another application that took the clipboard right behind the window's copy answered the read:
        // its text is no copy of the selection, and the result never goes back over it.
        if (m_clipboard.takenOverAfterTheCopy() && found != Check::selected)
            copied.reset();
        if (!replacement) {
            next(found);
            return;
        }
        const std::optional<quint64> asked = m_target ? m_clipboard.lastRequestFrom(*m_target) : std::nullopt;
        // Whatever the check found: the text goes back for the paste, or for the user to paste.
        takeBackClipboard(replacement, [this, next, found, asked, replacement, copied](bool owned) {
            if (owned || !clipboardSetElsewhere()) {
                m_resultToPutBack.reset();
                tookBack(owned, found, asked, next);
                return;
            }
            // Set after the check's copy: a clipboard manager keeping that copy is not the user's.
            holdResult(replacement, copied ? std::optional(withLineFeeds(*copied)) : std::nullopt,
                       [this, next, found, asked](bool held) {
                           m_resultToPutBack.reset();
                           tookBack(held, found, asked, next);
                       });
        });
    };
    // A second copy says what is selected now; the result, ours on the clipboard, goes back after it.
    const auto copyAndCompare = [this, compare, kept] {
        m_clipboard.readContent(this, [this, compare, kept](platform::ClipboardContent ours) {
            if (isFinished())
                return;
            std::shared_ptr<QMimeData> replacement(std::move(ours.data));
            m_resultToPutBack = replacement;
            copySelectionOf(m_target, false, [compare, replacement](std::optional<QString> copied) {
                compare(replacement, std::move(copied));
            }, kept);
        }, std::nullopt);
    };
    holdResult(nullptr, std::nullopt, [copyAndCompare, kept](bool held) {
        if (held)
            copyAndCompare();
        else
            kept();
    });
}

void PasteJob::tookBack(bool owned, Check found, std::optional<quint64> asked, std::function<void(Check)> next) {
    if (wasKilled()) {
        VontelLog::log(owned ? QStringLiteral("Paste cancelled after the check's copy: the text is back on the "
                                              "clipboard")
                             : QStringLiteral("Paste cancelled after the check's copy: the clipboard holds another "
                                              "application's copy"));
        end(PasteOutcome::interrupted);
        return;
    }
    if (owned) {
        if (found != Check::selected || !asked || *asked == 0) {
            next(found);
            return;
        }
        awaitCopierCatchingUp(*asked, [next, found] { next(found); });
        return;
    }
    if (clipboardSetElsewhere()) {
        VontelLog::log(QStringLiteral("Paste skipped: another application set the clipboard after the check; it is "
                                      "left as it is"));
        next(Check::clipboardTaken);
        return;
    }
    VontelLog::log(QStringLiteral("Paste skipped: the clipboard could not be taken back after the check"));
    next(Check::clipboardKept);
}

void PasteJob::awaitCopierCatchingUp(quint64 asked, std::function<void()> next) {
    if (!enter("await the copier"))
        return;
    poll(
        Clock::now() + kCopierCatchesUpLimit, kTakeBackPoll,
        [this, asked] { return m_clipboard.lastRequestFrom(*m_target).value_or(0) > asked; },
        [next = std::move(next)](bool caughtUp) {
            if (!caughtUp)
                VontelLog::log(QStringLiteral("Paste: the application that made the check's copy has not asked what "
                                              "the clipboard holds since; pasting anyway"));
            next();
        });
}

void PasteJob::takeBackClipboard(std::shared_ptr<QMimeData> replacement, std::function<void(bool)> next) {
    // The application's copy may be newer than any time we have seen, and the server refuses our claim
    // until the event loop has brought a later one: claim again for a moment, as long as the clipboard
    // holds that copy and nothing another application set since.
    poll(
        Clock::now() + kTakeBackLimit, kTakeBackPoll,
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

void PasteJob::sendPaste(bool selectionShown) {
    if (!enter("paste"))
        return;
    using Paste = CapturePlan::Paste;
    switch (plan(m_target, selectionShown).paste) {
    case Paste::nothing: end(PasteOutcome::passwordField); return;
    case Paste::pasteKey:
        whenModifiersReleased([this] {
            whenUserKeysUp([this] {
                holdResult(nullptr, std::nullopt, [this](bool) {
                    sendChord(Qt::ControlModifier, Qt::Key_V, [this] { end(PasteOutcome::pasted); },
                              [this] { return stillFocused() && stillOurs() && keysLeftAlone(); });
                });
            });
        });
        return;
    case Paste::selectionShiftInsert: pasteSelection(false); return;
    case Paste::shiftPasteKey: pasteChecked(Qt::ControlModifier | Qt::ShiftModifier); return;
    // Ctrl+V would make a terminal take the user's next key literally.
    case Paste::bothShiftInsert: pasteSelection(true); return;
    }
}

void PasteJob::pasteChecked(Qt::KeyboardModifiers modifiers) {
    // The text was checked before the waits of the selection's check and the user's modifier keys; the
    // clipboard may hold another since, and the paste key types whatever it holds.
    whenModifiersReleased([this, modifiers] {
        whenUserKeysUp([this, modifiers] { readTextForTerminal([this, modifiers](const QString& text) {
            if (!enter("send the key") || !stillFocused() || !keysLeftAlone())
                return;
            m_shownBefore = m_accessibility.terminalText();
            m_pasted = text;
            sendKey(modifiers, Qt::Key_V);
            confirmInTerminal();
        }); });
    });
}

bool PasteJob::stillOurs() {
    if (resultHeld())
        return true;
    VontelLog::log(QStringLiteral("Paste skipped: another application set the clipboard before the paste key; it "
                                  "is neither pasted nor overwritten"));
    end(PasteOutcome::clipboardTaken);
    return false;
}

void PasteJob::whenUserKeysUp(std::function<void()> next) {
    poll(
        Clock::now() + kUserKeysUpLimit, kUserKeysPoll,
        [this] {
            const platform::KeyInjector::UserKeys keys = m_keys.userKeys();
            return keys.presses != m_keysBefore || !keys.down;
        },
        [this, next = std::move(next)](bool) {
            if (enter("the user's keys up") && keysLeftAlone())
                next();
        });
}

bool PasteJob::keysLeftAlone() {
    const platform::KeyInjector::UserKeys keys = m_keys.userKeys();
    if (keys.presses == m_keysBefore && !keys.down)
        return true;
    VontelLog::log(keys.presses != m_keysBefore
                       ? QStringLiteral("Paste skipped: a key was pressed after the Replace; the paste key would go in "
                                        "among the user's keys, and the text stays on the clipboard")
                       : QStringLiteral("Paste skipped: a key stayed down; the paste key would go in among the user's "
                                        "keys, and the text stays on the clipboard"));
    end(PasteOutcome::keysPressed);
    return false;
}

bool PasteJob::stillFocused() {
    if (focusStaysOn(m_target))
        return true;
    VontelLog::log(QStringLiteral("Paste skipped: the window of the captured selection no longer has the focus; the "
                                  "text stays on the clipboard"));
    end(PasteOutcome::windowUnreachable);
    return false;
}

void PasteJob::readTextForTerminal(std::function<void(const QString&)> fit) {
    holdResult(nullptr, std::nullopt, [this, fit = std::move(fit)](bool) { readClipboardForTerminal(fit); });
}

void PasteJob::readClipboardForTerminal(std::function<void(const QString&)> fit) {
    m_clipboard.readText(this, [this, fit = std::move(fit)](platform::ClipboardText read) {
        if (!enter("check the text for a terminal"))
            return;
        if (!read.text) {
            VontelLog::log(QStringLiteral("Paste skipped: the clipboard holds no text for the terminal"));
            end(PasteOutcome::nothingToPaste);
            return;
        }
        // The paste key that follows types whatever the clipboard holds by then: the result, its keeper's
        // copy of it, or another application's, which is neither pasted nor overwritten.
        if (!m_clipboard.ownsContent() && read.text == m_result)
            m_keptAt = m_clipboard.foreignChanges();
        if (!stillOurs())
            return;
        if (unfitForTerminal(*read.text)) {
            logRefusedByTerminal();
            end(PasteOutcome::refusedByTerminal);
            return;
        }
        fit(*read.text);
    }, std::nullopt);
}

void PasteJob::pasteSelection(bool alsoClipboard) {
    // What the selection will hold is checked here, and it holds nothing else while it stays ours.
    readTextForTerminal([this, alsoClipboard](const QString& text) {
        m_shownBefore = m_accessibility.terminalText();
        m_pasted = text;
        // Until the selection is ours, Shift+Insert would paste the terminal's own.
        m_primarySelection.setText(text);
        poll(
            Clock::now() + kTakeBackLimit, kTakeBackPoll,
            [this, text] {
                if (m_primarySelection.offersText())
                    return true;
                m_primarySelection.setText(text);
                return m_primarySelection.offersText();
            },
            [this, alsoClipboard](bool ours) { selectionOffered(ours, alsoClipboard); });
    });
}

void PasteJob::selectionOffered(bool ours, bool alsoClipboard) {
    if (!enter("selection offered"))
        return;
    if (!ours) {
        VontelLog::log(QStringLiteral("Paste skipped: the terminal kept its own selection"));
        end(PasteOutcome::selectionKept);
        return;
    }
    whenModifiersReleased([this, alsoClipboard] {
        whenUserKeysUp([this, alsoClipboard] {
            if (!alsoClipboard) {
                sendShiftInsert(false);
                return;
            }
            // A toolkit pastes the clipboard with it, which may have changed during the waits.
            readTextForTerminal([this](const QString&) { sendShiftInsert(true); });
        });
    });
}

void PasteJob::sendShiftInsert(bool alsoClipboard) {
    if (!enter("send the key") || !stillFocused() || !keysLeftAlone())
        return;
    // Another application may have taken the selection during the waits.
    if (!m_primarySelection.offersText()) {
        VontelLog::log(QStringLiteral("Paste skipped: the selection was taken before the paste key"));
        end(PasteOutcome::selectionKept);
        return;
    }
    sendKey(Qt::ShiftModifier, Qt::Key_Insert);
    if (!alsoClipboard) {
        confirmInTerminal();
        return;
    }
    VontelLog::log(QStringLiteral("Paste key sent with the text as the selection and on the clipboard; whether the "
                                  "window took it is not known"));
    end(PasteOutcome::pasteKeySent);
}

void PasteJob::confirmInTerminal() {
    // A terminal that shows nothing through accessibility cannot tell.
    if (!m_shownBefore) {
        end(PasteOutcome::pasted);
        return;
    }
    pollAccessibility(
        Clock::now() + kPasteShowsWithin, kPasteShowsPoll,
        [this] {
            const std::optional<QString> after = m_accessibility.terminalText();
            return after && PasteConfirmation::arrived(*m_shownBefore, *after, m_pasted);
        },
        [this](bool arrived) {
            // The text read may have stopped following the screen: the paste may have arrived all the same.
            if (!arrived)
                VontelLog::log(QStringLiteral("Paste not confirmed: the terminal's text as read does not show the "
                                              "text after the paste key; it may have arrived"));
            end(arrived ? PasteOutcome::pasted : PasteOutcome::unconfirmed);
        });
}

void PasteJob::end(PasteOutcome outcome) {
    m_outcome = outcome;
    finish();
}

void PasteJob::cancelled() {
    VontelLog::log(QStringLiteral("Paste cancelled: nothing more is typed"));
    m_outcome = PasteOutcome::interrupted;
}

} // namespace vontel
