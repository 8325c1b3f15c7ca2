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
// into that application: the accessibility interface first, then the application's own primary
// selection, a synthetic copy when neither yields anything, and a synthetic paste to replace the
// selection. Never types a chord that a terminal reads as a signal. Blocks for at most the copy wait
// and the bounded waits for the user's modifier keys, the selection's owner and the window manager.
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
    // The active application's primary selection when it owns it; otherwise a copy through the
    // clipboard, whose earlier content is put back when the copy brought nothing. A terminal of the
    // xterm family gets no copy chord: it has none.
    std::optional<QString> getSelectedTextViaClipboard();
    // How long the target application gets to answer the synthetic copy, unless a test on a loaded
    // machine gives it more.
    static constexpr std::chrono::milliseconds kCopyWait{100};
    void setCopyWait(std::chrono::milliseconds wait) { m_copyWait = wait; }
    // Pastes the clipboard into the window of the last capture (or the active window when nothing
    // was captured); does nothing when that window cannot be made active again. A terminal of the
    // xterm family is handed the text as the primary selection and gets Shift+Insert.
    void simulatePaste();

private:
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
    std::optional<platform::WindowId> m_captureWindow;
    std::chrono::milliseconds m_copyWait = kCopyWait;
};

} // namespace vontel
