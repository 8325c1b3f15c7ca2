#pragma once

#include "capture/CaptureJob.h"
#include "capture/PasteOutcome.h"

namespace vontel {

// One paste of the clipboard into the window of a capture (made active again) or, without one, into the
// active window: the window's plan says which key, the captured text is confirmed as still selected
// first, and what a terminal may be given is checked right before the key. Killed, it types nothing more
// and ends as interrupted, once the result is back on the clipboard where its check's copy took it.
// Main thread.
class PasteJob : public DesktopJob {
    Q_OBJECT
public:
    // result: the text the Replace put on the clipboard, where known: another application offering
    // exactly that text (a clipboard keeper that takes every copy over) keeps it, and the paste goes on.
    // keysBefore: how many keys the user had pressed when the Replace was asked; by default, when the
    // job starts.
    PasteJob(const CaptureEnvironment& environment, std::optional<CaptureJob::Captured> captured,
             std::optional<QString> result = std::nullopt, std::optional<std::uint64_t> keysBefore = std::nullopt);

    void start() override;

    // Once finished.
    PasteOutcome outcome() const { return m_outcome; }

protected:
    void cancelled() override;
    // Once the check's copy key has gone out, the result it took from the clipboard goes back first, as
    // it does while it goes back over a clipboard manager's copy of the text about to be replaced.
    bool mustWindDown() const override { return (m_resultToPutBack && m_copyKeySent) || m_reclaiming; }

private:
    // What a check of the selection before a paste found.
    enum class Check { selected, notSelected, clipboardKept, clipboardTaken, shownSelected };

    void begin();
    void activated(bool active);
    // Where another application has taken the clipboard over: one that offers the result keeps it for
    // the paste (a clipboard manager that takes every copy over); one that offers the text about to be
    // replaced (the check's copy, given as copied, or the captured selection: such a manager keeping the
    // check's copy, or copying the selection over as the window claims it again) holds nothing the user
    // set, and replacement (by default the result) goes back over it as over the check's copy. next:
    // whether the clipboard holds the result, or replacement, for the paste.
    void holdResult(std::shared_ptr<QMimeData> replacement, std::optional<QString> copied,
                    std::function<void(bool)> next);
    // After the check's copy has been taken back, or could not be.
    void tookBack(bool owned, Check found, std::optional<quint64> asked, std::function<void(Check)> next);
    // Whether the clipboard holds the result: ours, or its keeper's and taken over by nobody since.
    bool resultHeld();
    bool clipboardStillOurs() override { return resultHeld(); }
    void pasteInto(std::optional<platform::WindowId> target);
    void focusRead();
    // hidden: the focused field draws its text hidden, and is written no more than a password field.
    void focusLookedAt(bool hidden);
    void checked(Check check);
    void confirmSelection(std::function<void(Check)> next);
    // The check of a selection that came through the copy: what the window is says how.
    void confirmWithoutAccessibility(std::function<void(Check)> next);
    // A second copy of the selection, compared with the captured text; the clipboard goes back after it.
    void confirmByCopy(std::function<void(Check)> next);
    // An application that has asked this program's clipboard what it holds before (LibreOffice does after
    // losing the clipboard) may go on pasting its own copy until it has asked the new owner: its paste
    // would put the selection back over itself. Calls next once the application that made the check's
    // copy has asked since asked, or within a bound.
    void awaitCopierCatchingUp(quint64 asked, std::function<void()> next);
    // Claims the clipboard for replacement until the server grants it, within a bound, unless another
    // application sets it meanwhile.
    void takeBackClipboard(std::shared_ptr<QMimeData> replacement, std::function<void(bool)> next);
    void sendPaste(bool selectionShown = false);
    // Offers the clipboard's text as the primary selection and pastes that with Shift+Insert; alsoClipboard:
    // for a window that may paste the clipboard with it instead, whose text is checked right before the key.
    void pasteSelection(bool alsoClipboard);
    void selectionOffered(bool ours, bool alsoClipboard);
    void sendShiftInsert(bool alsoClipboard);
    // Pastes with the chord once the clipboard's text, read right before it, is fit for a terminal.
    void pasteChecked(Qt::KeyboardModifiers modifiers);
    // Whether the clipboard still holds the result this program put there; else the job ends saying so.
    bool stillOurs();
    // Whether the target still has the focus; else the job ends saying so.
    bool stillFocused();
    // Calls next once the user holds no key down, within a bound; the job ends instead where a key of the
    // user's has been pressed since the Replace was asked, or stays down.
    void whenUserKeysUp(std::function<void()> next);
    // Whether no key of the user's has been pressed since the Replace was asked and none is down; else the
    // job ends saying so.
    bool keysLeftAlone();
    // The clipboard's text, when a terminal may be given it and the clipboard is still ours; else the job
    // ends saying why not.
    void readTextForTerminal(std::function<void(const QString&)> fit);
    void readClipboardForTerminal(std::function<void(const QString&)> fit);
    // Where the focused terminal showed its text through accessibility before the paste key, waits within
    // a bound for the pasted text to show there; else, or where it never shows, says so.
    void confirmInTerminal();
    void end(PasteOutcome outcome);

    std::optional<CaptureJob::Captured> m_captured;
    std::optional<QString> m_result;
    std::optional<std::uint64_t> m_keysBefore;
    // How often other applications had taken the clipboard over when one was found offering the result.
    std::optional<quint64> m_keptAt;
    std::optional<platform::WindowId> m_target;
    PasteOutcome m_outcome = PasteOutcome::interrupted;
    // What the focused terminal showed before the paste key, and what the key pastes.
    std::optional<QString> m_shownBefore;
    QString m_pasted;
    // The result on the clipboard while the check's copy may have taken it.
    std::shared_ptr<QMimeData> m_resultToPutBack;
    // The result goes back over a clipboard manager's copy of the text about to be replaced, and how often
    // it has: a manager that copied it over each time would otherwise be answered for ever.
    bool m_reclaiming = false;
    int m_reclaims = 0;
};

} // namespace vontel
