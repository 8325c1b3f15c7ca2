#include "SelectionCapture.h"

#include "core/VontelLog.h"

#include <array>
#include <chrono>
#include <thread>

namespace vontel {

using namespace std::chrono_literals;
using platform::BottomLeftRect;

namespace {

// How often the clipboard is looked at while the target answers the synthetic copy.
constexpr std::chrono::milliseconds kCopyPoll = 5ms;
// The shortcut fires on key release while its modifiers may still be down; a copy sent meanwhile
// would carry them (Ctrl+Shift+C opens developer tools in a browser).
constexpr std::chrono::milliseconds kModifierReleaseLimit = 1000ms;
constexpr std::chrono::milliseconds kActivationLimit = 1000ms;
// How long the window made active again gets to report its selection before the paste is given up.
constexpr std::chrono::milliseconds kReselectionLimit = 500ms;
constexpr std::chrono::milliseconds kReselectionPoll = 20ms;
// A line-high strip around the pointer's height.
constexpr double kPointerLineHalfHeight = 12;
constexpr double kPointerLineHeight = 24;
constexpr double kPointerHalfWidth = 1;
constexpr double kPointerWidth = 2;

// Terminals read Ctrl+C as an interrupt for the running program; these copy and paste with Shift added.
constexpr std::array kChordTerminalClasses{
    "gnome-terminal", "gnome-terminal-server", "konsole", "xfce4-terminal", "terminator", "tilix",
    "alacritty", "kitty", "lxterminal", "mate-terminal", "qterminal", "terminology", "sakura", "guake",
    "yakuake", "tilda", "wezterm", "org.wezfurlong.wezterm", "foot", "cool-retro-term", "deepin-terminal",
    "x-terminal-emulator", "kgx", "org.gnome.console", "blackbox", "org.gnome.ptyxis", "ptyxis",
};
// The xterm family has no copy chord at all (Ctrl+Shift+C is an interrupt there too): its selection
// lives in the primary selection only, and Shift+Insert pastes that selection.
constexpr std::array kSelectionTerminalClasses{
    "xterm", "uxterm", "rxvt", "urxvt", "urxvt-unicode", "st", "st-256color", "aterm", "mrxvt", "eterm", "kterm",
};

template <std::size_t N>
bool hasClassAmong(const QStringList& names, const std::array<const char*, N>& classes) {
    for (const QString& name : names) {
        for (const char* known : classes) {
            if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

// GTK's plain-text copy format ends lines with CR LF; a replace must not change the document's line ends.
QString withLineFeeds(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString textOrNil(const std::optional<QString>& text) { return text ? *text : QStringLiteral("nil"); }

} // namespace

SelectionCapture::SelectionCapture(AccessibilityService& accessibility, platform::Clipboard& clipboard,
                                   platform::PrimarySelection& primarySelection, platform::KeyInjector& keys,
                                   platform::WindowManager& windows, const platform::ScreenInfo& screens)
    : m_accessibility(accessibility), m_clipboard(clipboard), m_primarySelection(primarySelection), m_keys(keys),
      m_windows(windows), m_screens(screens) {}

std::optional<QString> SelectionCapture::captureSelectedText(const QString& modeName) {
    // The paste that may follow belongs in this window, whatever has the focus by then.
    const std::optional<platform::WindowId> window = m_windows.activeWindow();
    m_accessibility.beginCapture();

    VontelLog::log(QStringLiteral("handleSelectionHotkey(") + modeName + QStringLiteral(") called"));
    const bool trusted = m_accessibility.isTrusted();
    VontelLog::log(QStringLiteral("Accessibility enabled: ") + (trusted ? QStringLiteral("true") : QStringLiteral("false")));

    std::optional<QString> text;
    if (trusted) {
        text = m_accessibility.getSelectedText();
        VontelLog::log(QStringLiteral("AX selected text: ") + textOrNil(text));
        if (text && !text->isEmpty()) {
            m_captured = Captured{window, *text, true};
            return text;
        }
    }

    VontelLog::log(QStringLiteral("Falling back to clipboard..."));
    text = getSelectedTextViaClipboard();
    VontelLog::log(QStringLiteral("Clipboard text: ") + textOrNil(text));

    // White space counts as text here; the tools decide what to do with it. Nothing captured leaves
    // the panel, and with it the target of its paste, as it was.
    if (!text || text->isEmpty()) {
        VontelLog::log(QStringLiteral("No text selected, aborting"));
        m_accessibility.endCapture();
        return std::nullopt;
    }
    m_captured = Captured{window, *text, false};
    return text;
}

BottomLeftRect SelectionCapture::selectionAnchorRect() {
    const BottomLeftRect anchor = anchorRect();
    m_accessibility.endCapture();
    return anchor;
}

BottomLeftRect SelectionCapture::anchorRect() {
    const platform::BottomLeftPoint pointer = m_screens.mouseLocation();

    if (m_accessibility.isTrusted()) {
        if (const auto bounds = m_accessibility.getSelectionBounds()) {
            VontelLog::log(QStringLiteral("Anchor: selection bounds ") + platform::describe(*bounds));
            return *bounds;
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

std::optional<QString> SelectionCapture::getSelectedTextViaClipboard() {
    const std::optional<platform::WindowId> window = m_windows.activeWindow();
    if (window && pastesTheSelection(*window)) {
        std::optional<QString> selected = m_primarySelection.textOwnedBy(*window);
        if (selected && !selected->isEmpty())
            return withLineFeeds(std::move(*selected));
        return std::nullopt;
    }

    // Every format, so an image or rich text the user had copied survives a copy that brings nothing.
    std::unique_ptr<QMimeData> earlier = m_clipboard.content();
    m_clipboard.clear();

    const bool terminal = targetIsTerminal(window);
    sendChord(terminal ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier, Qt::Key_C);

    // The target, a separate process, handles the copy meanwhile; its text is taken as soon as it is there.
    const auto deadline = std::chrono::steady_clock::now() + m_copyWait;
    std::optional<QString> copied;
    do {
        std::this_thread::sleep_for(kCopyPoll);
        m_clipboard.synchronize();
        copied = m_clipboard.text();
        if (copied && !copied->isEmpty())
            return withLineFeeds(std::move(*copied));
    } while (std::chrono::steady_clock::now() < deadline);
    if (earlier) {
        m_clipboard.clear();
        m_clipboard.setContent(std::move(earlier));
    }
    return copied;
}

void SelectionCapture::simulatePaste() {
    // What accessibility says now, not what the capture kept.
    m_accessibility.endCapture();
    std::optional<platform::WindowId> target = m_captured ? m_captured->window : std::nullopt;
    if (target) {
        if (!m_windows.activate(*target, kActivationLimit)) {
            VontelLog::log(QStringLiteral("Paste skipped: the window of the captured selection could not be "
                                          "made active again; the text stays on the clipboard"));
            return;
        }
    } else {
        target = m_windows.activeWindow();
    }
    if (m_captured && m_captured->throughAccessibility && !isStillSelected(m_captured->text)) {
        VontelLog::log(QStringLiteral("Paste skipped: the captured text is no longer selected; the text stays "
                                      "on the clipboard"));
        return;
    }
    if (target && pastesTheSelection(*target)) {
        const std::optional<QString> text = m_clipboard.text();
        if (!text) {
            VontelLog::log(QStringLiteral("Paste skipped: the clipboard holds no text for the terminal"));
            return;
        }
        m_primarySelection.setText(*text);
        sendChord(Qt::ShiftModifier, Qt::Key_Insert);
        return;
    }
    const bool terminal = targetIsTerminal(target);
    sendChord(terminal ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier, Qt::Key_V);
}

bool SelectionCapture::isStillSelected(const QString& text) {
    // The window has just become active again: its application may not have taken the focus back yet.
    const auto deadline = std::chrono::steady_clock::now() + kReselectionLimit;
    while (true) {
        if (m_accessibility.getSelectedText() == text)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kReselectionPoll);
    }
}

bool SelectionCapture::pastesTheSelection(platform::WindowId window) {
    return hasClassAmong(m_windows.windowClass(window), kSelectionTerminalClasses);
}

bool SelectionCapture::targetIsTerminal(std::optional<platform::WindowId> window) {
    if (window && hasClassAmong(m_windows.windowClass(*window), kChordTerminalClasses))
        return true;
    // Without trust no accessibility call is made at all.
    return m_accessibility.isTrusted() && m_accessibility.focusedElementIsTerminal();
}

void SelectionCapture::sendChord(Qt::KeyboardModifiers modifiers, Qt::Key key) {
    if (!m_keys.waitForModifiersReleased(kModifierReleaseLimit)) {
        VontelLog::log(QStringLiteral("Modifier keys still held after 1 s, releasing them before the synthetic keys"));
        m_keys.releaseHeldModifiers();
    }
    if (!m_keys.sendKey(modifiers, key))
        VontelLog::log(QStringLiteral("Synthetic key could not be sent"));
}

} // namespace vontel
