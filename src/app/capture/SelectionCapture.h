#pragma once

#include "capture/AccessibilityService.h"
#include "platform/Clipboard.h"
#include "platform/KeyInjector.h"
#include "platform/PrimarySelection.h"
#include "platform/ScreenInfo.h"
#include "platform/WindowManager.h"

#include <QString>

#include <chrono>
#include <optional>

namespace vontel {

// Gets hold of the text selected in another application, finds where it is on screen, and types
// into that application: the accessibility interface first, a synthetic copy when it yields nothing,
// and a synthetic paste to replace the selection. Never types a chord that a terminal reads as a
// signal. Blocks for at most the copy wait and the bounded waits for the user's modifier keys, the
// selection's owner, the window manager and the check that the selection is still there.
//
// The primary selection is read only for a terminal of the xterm family, which has no copy chord and
// no accessibility: there it means the text last selected in the terminal, whether or not it is still
// highlighted, since the terminal itself pastes it as its selection and nothing tells more. Everywhere
// else it is not read: Qt, Chromium and VTE keep owning it after their selection is cleared and one
// application owns it for all its windows and tabs, whereas accessibility and the copy say what is
// selected now in the focused document.
// Main thread.
class SelectionCapture {
public:
    SelectionCapture(AccessibilityService& accessibility, platform::Clipboard& clipboard,
                     platform::PrimarySelection& primarySelection, platform::KeyInjector& keys,
                     platform::WindowManager& windows, const platform::ScreenInfo& screens);

    // The capture steps of the selection shortcut, with their log lines. modeName is the tool's name
    // ("grammar" or "translation"). Nullopt when nothing was captured; otherwise the text untrimmed.
    // Starts a capture that the anchor computation ends: each accessibility question is asked once.
    std::optional<QString> captureSelectedText(const QString& modeName);
    // Where the panel should appear; never fails.
    platform::BottomLeftRect selectionAnchorRect();
    // A copy through the clipboard, whose earlier content is put back when the copy brought nothing;
    // line ends come as LF whatever the copy's format used. A terminal of the xterm family gets no copy
    // chord, it has none: its primary selection instead, when it owns it.
    std::optional<QString> getSelectedTextViaClipboard();
    // How long the target application gets to answer the synthetic copy, unless a test on a loaded
    // machine gives it more.
    static constexpr std::chrono::milliseconds kCopyWait{100};
    void setCopyWait(std::chrono::milliseconds wait) { m_copyWait = wait; }
    // Pastes the clipboard into the window of the capture that opened the panel, or into the active
    // window when the panel was opened without one. Does nothing when that window cannot be made active
    // again, or when text read through accessibility is no longer what is selected there: a paste would
    // then land at the caret. A terminal of the xterm family is handed the text as the primary selection
    // and gets Shift+Insert.
    void simulatePaste();
    // The panel now shows something no capture brought (the clipboard, an empty tool, a history entry):
    // its paste goes to whatever is frontmost by then.
    void forgetCapture() { m_captured.reset(); }

private:
    // What a capture took, kept for the panel session it opened.
    struct Captured {
        std::optional<platform::WindowId> window;
        QString text;
        bool throughAccessibility = false;
    };

    bool isStillSelected(const QString& text);
    platform::BottomLeftRect anchorRect();
    bool pastesTheSelection(platform::WindowId window);
    bool targetIsTerminal(std::optional<platform::WindowId> window);
    void sendChord(Qt::KeyboardModifiers modifiers, Qt::Key key);

    AccessibilityService& m_accessibility;
    platform::Clipboard& m_clipboard;
    platform::PrimarySelection& m_primarySelection;
    platform::KeyInjector& m_keys;
    platform::WindowManager& m_windows;
    const platform::ScreenInfo& m_screens;
    std::optional<Captured> m_captured;
    std::chrono::milliseconds m_copyWait = kCopyWait;
};

} // namespace vontel
