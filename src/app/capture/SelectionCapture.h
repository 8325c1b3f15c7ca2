#pragma once

#include "capture/AccessibilityService.h"
#include "platform/Clipboard.h"
#include "platform/KeyInjector.h"
#include "platform/ScreenInfo.h"
#include "platform/WindowManager.h"

#include <QString>

#include <optional>

namespace vontel {

// Gets hold of the text selected in another application, finds where it is on screen, and types
// into that application: the accessibility interface first, a synthetic copy when it yields nothing,
// and a synthetic paste to replace the selection. Blocks for at most the copy wait and the bounded
// waits for the user's modifier keys and for the window manager. Main thread.
class SelectionCapture {
public:
    SelectionCapture(AccessibilityService& accessibility, platform::Clipboard& clipboard,
                     platform::KeyInjector& keys, platform::WindowManager& windows,
                     const platform::ScreenInfo& screens);

    // The capture steps of the selection shortcut, with their log lines. modeName is the tool's name
    // ("grammar" or "translation"). Nullopt when nothing was captured; otherwise the text untrimmed.
    std::optional<QString> captureSelectedText(const QString& modeName);
    // Where the panel should appear; never fails.
    platform::BottomLeftRect selectionAnchorRect();
    // Copies the selection through the clipboard; the earlier clipboard content is put back when
    // the copy brought nothing.
    std::optional<QString> getSelectedTextViaClipboard();
    // Pastes the clipboard into the window of the last capture (or the active window when nothing
    // was captured); does nothing when that window cannot be made active again.
    void simulatePaste();

private:
    bool targetIsTerminal(std::optional<platform::WindowId> window);
    void sendChord(Qt::KeyboardModifiers modifiers, Qt::Key key);

    AccessibilityService& m_accessibility;
    platform::Clipboard& m_clipboard;
    platform::KeyInjector& m_keys;
    platform::WindowManager& m_windows;
    const platform::ScreenInfo& m_screens;
    std::optional<platform::WindowId> m_captureWindow;
};

} // namespace vontel
