#pragma once

#include "platform/Accessibility.h"
#include "platform/ScreenInfo.h"
#include "platform/WindowManager.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vontel {

// The reads of one capture: the focused element of the frontmost application, looked for once and
// asked each question once, and what it reports turned into checked bottom-left screen rectangles. Runs
// where the accessibility interface is used (the accessibility reader), one read after another; what a
// read found leaves as plain values (a Snapshot).
class AccessibilityReading {
public:
    enum class Kind {
        // The trust, and of the focused element whether there is one, its selected text, whether it is a
        // tab or a menu, whether it is a terminal and whether it is editable text; where it is none of
        // these and shows no text, what its window shows.
        focus,
        // That but the selected text, which the capture has by then, and where the selection, or else the
        // caret, is; else the element's frame, once a Chromium application has been nudged.
        anchor,
    };

    // What the desktop says besides accessibility, read on the program's main thread for one capture.
    struct Desktop {
        std::optional<platform::WindowId> window;
        std::optional<qint64> processId;
        std::optional<platform::DeviceRect> windowGeometry;
        std::vector<platform::Screen> screens;
        QString procRoot;
        friend bool operator==(const Desktop&, const Desktop&) = default;
    };

    // What one read found.
    struct Snapshot {
        Kind what = Kind::focus;
        bool trusted = false;
        bool element = false;
        std::optional<QString> selectedText;
        bool tabOrMenu = false;
        bool caretOnly = false;
        bool terminal = false;
        bool editableText = false;
        // A password field: nothing else of it is read.
        bool password = false;
        // Read only where the focused element tells nothing of what the window is.
        std::optional<platform::WindowText> windowText;
        std::optional<platform::BottomLeftRect> selectionBounds;
        std::optional<platform::BottomLeftRect> caretBounds;
        bool chromiumNudged = false;
        std::optional<platform::BottomLeftRect> frame;
        // Of a terminal, in a focus read: the text it shows, its last kTerminalTextLimit characters at most.
        std::optional<QString> terminalText;
        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };

    // A terminal's screen holds a few thousand characters; what one shows beyond is not read.
    static constexpr int kTerminalTextLimit = 65536;

    AccessibilityReading(platform::Accessibility& accessibility, Desktop desktop);
    ~AccessibilityReading();
    AccessibilityReading(const AccessibilityReading&) = delete;
    AccessibilityReading& operator=(const AccessibilityReading&) = delete;

    // The focused element is looked for again at the next read and read afresh: its application may
    // have caught up with the user since (a selection just made, or one a copy has brought).
    void refresh();
    // A window just shown may still be settling on the server: its size as of this read.
    void setWindowGeometry(const std::optional<platform::DeviceRect>& geometry);
    // What the capture took, when it is to be anchored: a caret anchors only beside it.
    void setCapturedText(const std::optional<QString>& text);
    Snapshot snapshot(Kind what);

    // Checks a rectangle from the accessibility interface and converts it to points, screen by screen;
    // nullopt when it is degenerate, not finite, or off every screen. sourceScale: device pixels per pixel
    // of the application that reported it.
    static std::optional<platform::BottomLeftRect> validatedScreenRect(const platform::ApplicationRect& rect,
                                                                       double sourceScale,
                                                                       const std::vector<platform::Screen>& screens);
    // Device pixels per pixel of an application whose window measures onServer on the X server and
    // reports onBus on the accessibility bus; 1 when they do not tell.
    static double sourceScale(const std::optional<platform::ApplicationRect>& onBus,
                              const std::optional<platform::DeviceRect>& onServer);
    // Whether the process runs a Chromium build, as the process table under procRoot shows it.
    static bool isChromiumBased(const QString& procRoot, qint64 processId);
    // Of a captured text, what the anchor's read compares beside a caret: its two ends, which read the
    // same there as the whole text (which may be a book, too large to send).
    static QString capturedEnds(const QString& captured);

private:
    class Reads;
    std::unique_ptr<Reads> m_reads;
};

} // namespace vontel
