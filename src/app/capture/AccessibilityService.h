#pragma once

#include "platform/Accessibility.h"
#include "platform/ScreenInfo.h"
#include "platform/WindowManager.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vontel {

// Reads the selection and the focused element of the frontmost application through the accessibility
// interface and turns what it reports into checked bottom-left screen rectangles. Within a capture each
// question is asked once. Main thread; the questions go where the accessibility interface takes its work,
// and what they found comes back to the main thread as plain values (a Snapshot), which the getters give.
class AccessibilityService {
public:
    AccessibilityService(platform::Accessibility& accessibility, platform::WindowManager& windows,
                         const platform::ScreenInfo& screens, QString procRoot = QStringLiteral("/proc"));
    ~AccessibilityService();
    AccessibilityService(const AccessibilityService&) = delete;
    AccessibilityService& operator=(const AccessibilityService&) = delete;

    // From here to endCapture(), the trust, the active window and the focused element are asked for once
    // and kept, and each value of the element is read once: a slow application answers a handful of
    // questions per capture instead of a search per question.
    void beginCapture();
    // A read still out delivers nothing.
    void endCapture();
    // Within a capture, the focused element is looked for again at the next question and read afresh,
    // whether or not one was found before: its application may have caught up with the user since (a
    // selection just made, or one a copy has brought).
    void refreshFocusedElement();

    enum class Reading {
        // The trust, and of the focused element whether there is one, its selected text, whether it is a
        // tab or a menu, whether it is a terminal and whether it is editable text.
        focus,
        // That but the selected text, which the capture has by then, and where the selection, or else the
        // caret, is; else the element's frame, once a Chromium application has been nudged.
        anchor,
    };
    // Within a capture, asks what reads where the accessibility interface takes its work (on a thread of
    // its own, an application slow to answer holds up nothing else), then calls ready on the main
    // thread, once, unless the capture has ended first or context has gone. The questions below are
    // answered from what the last read of the capture found, without asking the platform; one it did not
    // ask, or any outside a read, has no answer. After refreshFocusedElement(), the element is looked for
    // again.
    void read(Reading what, QObject* context, std::function<void()> ready);

    // The trust as the last read or readTrust() found it; false before either. Never asks.
    bool isTrusted() const;
    // Asks for the trust where the accessibility interface takes its work, then calls ready with it on
    // the main thread unless context has gone; captures go on meanwhile.
    void readTrust(QObject* context, std::function<void(bool)> ready);
    // The prompt of a desktop that asks the user: here it switches toolkit accessibility on, where the
    // accessibility interface takes its work, without waiting for it; a readTrust() after it sees it.
    void requestTrust();

    // Nullopt when nothing or an empty string is selected, or when what is selected cannot be told from
    // the text (a web page's paragraphs side by side, each one embedded-object character).
    std::optional<QString> getSelectedText() const;
    // Within a capture, the text it took, for the anchor's read: a caret is an anchor only beside it.
    void setCapturedText(const QString& text);
    bool hasFocusedElement() const;
    // Of the selection's first and last lines where they are known, the part selected: a selection over
    // several lines is as wide as the wider of them, not only as its ends, and as tall as its lines.
    // Nullopt when the focused element shows its caret and no selection: its ancestors' selection is
    // looked at only when it has neither.
    std::optional<platform::BottomLeftRect> getSelectionBounds() const;
    // The character at the focused element's caret, when it has a caret and no selection.
    std::optional<platform::BottomLeftRect> getCaretBounds() const;
    // Refused when larger than the largest element worth anchoring to.
    std::optional<platform::BottomLeftRect> getFocusedElementFrame() const;
    bool focusedElementIsTerminal() const;
    // Whether the focused element is text the user can change (an editor, a text field); false when it
    // shows text only (a terminal's screen, a read-only view) or cannot tell.
    bool focusedElementIsEditableText() const;
    // Whether the focus is on a page tab, a tab list or a menu: an application whose focus is there has
    // nothing selected to give, whatever its copy key still reaches (a tab no longer showing). A focused
    // container (a terminal's view, a PDF viewer's document) is content; a selection below it answers
    // for it.
    bool focusedElementIsTabOrMenu() const;
    // Whether the focused element answers with its caret and no selection: nothing is selected there, as
    // opposed to a selection that could not be read.
    bool focusedElementShowsOnlyItsCaret() const;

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

    bool isChromiumBased(qint64 processId) const;
    // True when the frontmost application is built on Chromium and the anchor's read asked it to build
    // its tree.
    bool wakeChromiumAccessibilityIfNeeded() const;

    // What the desktop says besides accessibility, read on the main thread for the questions of one capture.
    struct Desktop {
        std::optional<platform::WindowId> window;
        std::optional<qint64> processId;
        std::optional<platform::DeviceRect> windowGeometry;
        std::vector<platform::Screen> screens;
        QString procRoot;
    };
    class Session;
    // What one read found: plain values, handed from the accessibility thread to the main thread.
    struct Snapshot {
        Reading what = Reading::focus;
        bool trusted = false;
        bool element = false;
        std::optional<QString> selectedText;
        bool tabOrMenu = false;
        bool caretOnly = false;
        bool terminal = false;
        bool editableText = false;
        std::optional<platform::BottomLeftRect> selectionBounds;
        std::optional<platform::BottomLeftRect> caretBounds;
        bool chromiumNudged = false;
        std::optional<platform::BottomLeftRect> frame;
    };

private:
    Desktop desktop() const;
    // What the last read found of value; the value's default without one.
    template <typename Value>
    Value found(Value Snapshot::*value) const {
        return m_snapshot ? (*m_snapshot).*value : Value{};
    }

    platform::Accessibility& m_accessibility;
    platform::WindowManager& m_windows;
    const platform::ScreenInfo& m_screens;
    QString m_procRoot;
    // The capture's session; its reads run on the accessibility thread, which shares it.
    std::shared_ptr<Session> m_capture;
    bool m_refresh = false;
    std::optional<QString> m_capturedText;
    std::optional<Snapshot> m_snapshot;
    bool m_trusted = false;
    // The capture's generation, counted up as each ends; its reads hold it weakly, so that one that
    // comes back after the service has gone delivers nothing.
    std::shared_ptr<quint64> m_alive;
};

} // namespace vontel
