#pragma once

#include "capture/CaptureJob.h"
#include "capture/PasteOutcome.h"

namespace vontel {

// One paste of the clipboard into the window of a capture (made active again) or, without one, into the
// active window: the window's plan says which key, the captured text is confirmed as still selected
// first, and what a terminal may be given is checked right before the key. Killed, it types nothing more
// and ends as interrupted. Main thread.
class PasteJob : public DesktopJob {
    Q_OBJECT
public:
    PasteJob(const CaptureEnvironment& environment, std::optional<CaptureJob::Captured> captured);

    void start() override;

    // Once finished.
    PasteOutcome outcome() const { return m_outcome; }

protected:
    void cancelled() override;

private:
    // What a check of the selection before a paste found.
    enum class Check { selected, notSelected, clipboardKept, shownSelected };

    void activated(bool active);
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
    // The clipboard's text, when a terminal may be given it and the clipboard is still ours; else the job
    // ends saying why not.
    void readTextForTerminal(std::function<void(const QString&)> fit);
    // Where the focused terminal showed its text through accessibility before the paste key, waits within
    // a bound for the pasted text to show there; else, or where it never shows, says so.
    void confirmInTerminal();
    void end(PasteOutcome outcome);

    std::optional<CaptureJob::Captured> m_captured;
    std::optional<platform::WindowId> m_target;
    PasteOutcome m_outcome = PasteOutcome::interrupted;
    // What the focused terminal showed before the paste key, and what the key pastes.
    std::optional<QString> m_shownBefore;
    QString m_pasted;
};

} // namespace vontel
