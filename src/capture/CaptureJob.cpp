#include "CaptureJob.h"

#include "capture/LineEnds.h"
#include "core/VontelLog.h"

namespace vontel {

namespace {

QString textOrNil(const std::optional<QString>& text) { return text ? *text : QStringLiteral("nil"); }

} // namespace

CaptureJob::CaptureJob(const CaptureEnvironment& environment, QString modeName,
                       std::optional<platform::ServerTime> pressedAt)
    : DesktopJob(environment), m_modeName(std::move(modeName)) {
    m_pressedAt = pressedAt;
}

void CaptureJob::start() {
    if (!enter("start"))
        return;
    // The paste that may follow belongs in this window, whatever has the focus by then.
    m_window = m_windows.activeWindow();
    VontelLog::log(QStringLiteral("handleSelectionHotkey(") + m_modeName + QStringLiteral(") called"));
    // Its primary selection is all a terminal of the xterm family has to give: asking accessibility
    // first, and again a moment later, would only keep the user waiting.
    if (m_window && m_terminals.isXtermFamily(*m_window)) {
        VontelLog::log(QStringLiteral("Accessibility not asked: a terminal of the xterm family has none"));
        m_withoutAccessibility = true;
        fallBackToCopy();
        return;
    }
    m_accessibility.beginCapture();
    readAccessibility(Reading::focus, [this] { askAccessibility(); });
}

void CaptureJob::askAccessibility() {
    if (!enter("ask accessibility"))
        return;
    const bool trusted = m_accessibility.isTrusted();
    VontelLog::log(QStringLiteral("Accessibility enabled: ") + (trusted ? QStringLiteral("true") : QStringLiteral("false")));
    if (!trusted) {
        fallBackToCopy();
        return;
    }
    if (refusedAsPassword())
        return;
    const std::optional<QString> text = m_accessibility.getSelectedText();
    VontelLog::log(QStringLiteral("AX selected text: ") + textOrNil(text));
    if (text && !text->isEmpty()) {
        takeAccessibleText(*text);
        return;
    }
    // An application may answer before it has caught up with a selection just made (a shift+click in a
    // GTK editor), or before its focused element can be found at all: it is looked for and asked once
    // more, a moment later, before a copy chord goes out.
    after(kAccessibilityRetryDelay, [this] { askAgain(); });
}

void CaptureJob::askAgain() {
    if (!enter("ask accessibility again"))
        return;
    m_accessibility.refreshFocusedElement();
    readAccessibility(Reading::focus, [this] { answeredAgain(); });
}

void CaptureJob::answeredAgain() {
    if (!enter("read the second answer") || refusedAsPassword())
        return;
    const std::optional<QString> again = m_accessibility.getSelectedText();
    VontelLog::log(QStringLiteral("AX selected text, asked again: ") + textOrNil(again));
    if (again && !again->isEmpty()) {
        takeAccessibleText(*again);
        return;
    }
    if (m_accessibility.focusedElementIsTabOrMenu()) {
        VontelLog::log(QStringLiteral("AX focus on a tab or a menu: no copy"));
        VontelLog::log(QStringLiteral("No text selected, aborting"));
        m_accessibility.endCapture();
        deliver(std::nullopt);
        return;
    }
    fallBackToCopy();
}

bool CaptureJob::refusedAsPassword() {
    if (!m_accessibility.focusedElementIsPassword())
        return false;
    m_passwordField = true;
    VontelLog::log(QStringLiteral("The focus is on a password field: nothing is read from it"));
    m_accessibility.endCapture();
    deliver(std::nullopt);
    return true;
}

void CaptureJob::takeAccessibleText(const QString& text) {
    // A field that draws its text hidden offers its mask as the selection, whatever accessibility reads
    // of it and whatever role it says it has (GTK 4's entry with its text not visible).
    whetherHidden(m_window, text, [this, text](bool hidden) {
        if (!hidden) {
            anchorAccessibleText(text);
            return;
        }
        m_passwordField = true;
        VontelLog::log(QStringLiteral("The focus is on a field that hides its text: nothing is read from it"));
        m_accessibility.endCapture();
        deliver(std::nullopt);
    });
}

void CaptureJob::anchorAccessibleText(const QString& text) {
    // Where the selection is, read before the text is handed on, so that the anchor is at hand.
    m_accessibility.setCapturedText(text);
    readAccessibility(Reading::anchor, [this, text] { deliver(text, true); });
}

void CaptureJob::fallBackToCopy() {
    if (!enter("fall back to the copy"))
        return;
    VontelLog::log(QStringLiteral("Falling back to clipboard..."));
    readThroughPlan();
}

void CaptureJob::readThroughPlan() {
    m_copyWindow = m_windows.activeWindow();
    const CapturePlan steps = plan(m_copyWindow);
    // Where accessibility shows the caret alone, nothing is selected, and nothing needs saying.
    const bool untold = m_withoutAccessibility || !m_accessibility.isTrusted() ||
                        m_accessibility.getSelectedText() || !m_accessibility.focusedElementShowsOnlyItsCaret();
    switch (steps.copy) {
    case CapturePlan::Copy::nothing:
        if (steps.paste != CapturePlan::Paste::nothing) {
            VontelLog::log(QStringLiteral("Copy: no copy key is safe here, and the primary selection was not made "
                                          "since the last click or key press"));
            m_notSelectedNow = untold;
        }
        copied(std::nullopt);
        return;
    case CapturePlan::Copy::primarySelection:
        if (!m_copyWindow) {
            VontelLog::log(QStringLiteral("Copy: no active window, whose selection it would be"));
            copied(std::nullopt);
            return;
        }
        readPrimarySelectionOf(*m_copyWindow, [this, untold](std::optional<QString> text) {
            if (!text || text->isEmpty()) {
                VontelLog::log(QStringLiteral("Copy: the window's application holds no primary selection"));
                m_notSelectedNow = untold;
            }
            copied(std::move(text));
        });
        return;
    case CapturePlan::Copy::copyKey:
    case CapturePlan::Copy::shiftCopyKey: break;
    }
    // What the user had copied, in every format, for an application whose copy of nothing takes the
    // clipboard (VTE): read off the event loop, as its owner may be slow to answer or never answer.
    m_clipboard.readContent(this, [this](platform::ClipboardContent before) {
        if (!isFinished())
            copyKeepingTheClipboard(std::move(before));
    }, m_pressedAt);
}

void CaptureJob::copyKeepingTheClipboard(platform::ClipboardContent before) {
    if (!enter("copy"))
        return;
    auto earlier = std::make_shared<platform::ClipboardContent>(std::move(before));
    // The copied selection stays on the clipboard.
    copySelectionOf(m_copyWindow, true, [this, earlier](std::optional<QString> text) {
        if (text && !text->isEmpty()) {
            copied(withLineFeeds(std::move(*text)));
            return;
        }
        putBackAfterAnEmptyCopy(*earlier);
        copied(std::move(text));
    });
}

void CaptureJob::putBackAfterAnEmptyCopy(platform::ClipboardContent& earlier) {
    // Only over the window's own empty copy: a clipboard left as it was, or set by another application
    // since, is not ours to touch.
    if (!m_copyWindow || !m_windowCopied || !earlier.data)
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

void CaptureJob::copied(std::optional<QString> text) {
    if (!enter("take the copied text"))
        return;
    VontelLog::log(QStringLiteral("Clipboard text: ") + textOrNil(text));
    // White space counts as text here; the tools decide what to do with it. Nothing captured leaves the
    // panel, and with it the target of its paste, as it was.
    if (!text || text->isEmpty()) {
        VontelLog::log(QStringLiteral("No text selected, aborting"));
        m_accessibility.endCapture();
        deliver(std::nullopt);
        return;
    }
    if (m_withoutAccessibility) {
        deliver(text);
        return;
    }
    lookForTheCopiedText(*text);
}

void CaptureJob::lookForTheCopiedText(const QString& text) {
    m_accessibility.setCapturedText(text);
    m_accessibility.refreshFocusedElement();
    readAccessibility(Reading::anchor, [this, text] {
        if (!m_accessibility.isTrusted() || m_accessibility.getSelectionBounds()) {
            deliver(text);
            return;
        }
        // An application that has not caught up yet is asked once more, a moment later.
        after(kAccessibilityRetryDelay, [this, text] {
            m_accessibility.refreshFocusedElement();
            readAccessibility(Reading::anchor, [this, text] { deliver(text); });
        });
    });
}

void CaptureJob::deliver(std::optional<QString> text, bool throughAccessibility) {
    if (text)
        m_captured = Captured{m_window, *text, throughAccessibility};
    m_text = std::move(text);
    finish();
}

void CaptureJob::cancelled() {
    VontelLog::log(QStringLiteral("Capture ended before it took anything: no key follows"));
    m_text.reset();
    m_captured.reset();
}

} // namespace vontel
