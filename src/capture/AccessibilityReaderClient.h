#pragma once

#include "capture/AccessibilityReading.h"
#include "platform/Accessibility.h"
#include "platform/ScreenInfo.h"
#include "platform/WindowManager.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vontel {

namespace platform {
class AccessibilityReaderProcess;
}

// Reads the selection and the focused element of the frontmost application through the accessibility
// interface and turns what it reports into checked bottom-left screen rectangles. Within a capture each
// question is asked once. Main thread; the questions go to the accessibility reader, a process of our
// own, one at a time and each within its bound, and what they found comes back to the main thread as
// plain values (a Snapshot), which the getters give. A question the reader does not answer in time is
// answered as by a reader that finds nothing: the capture goes on by the copy.
class AccessibilityReaderClient {
public:
    AccessibilityReaderClient(platform::AccessibilityReaderProcess& reader, platform::WindowManager& windows,
                              const platform::ScreenInfo& screens, QString procRoot = QStringLiteral("/proc"));
    // Reads through the interface in this process, where it runs its work, with the same questions and
    // answers the reader gets: for a scripted interface in tests.
    AccessibilityReaderClient(platform::Accessibility& accessibility, platform::WindowManager& windows,
                              const platform::ScreenInfo& screens, QString procRoot = QStringLiteral("/proc"));
    ~AccessibilityReaderClient();
    AccessibilityReaderClient(const AccessibilityReaderClient&) = delete;
    AccessibilityReaderClient& operator=(const AccessibilityReaderClient&) = delete;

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

    // What a read asks for (AccessibilityReading::Kind): focus or anchor.
    using Reading = AccessibilityReading::Kind;
    // Within a capture, asks the reader what reads (in a process of its own, an application slow to
    // answer holds up nothing here), then calls ready on the main thread, once, within the read's bound,
    // unless the capture has ended first or context has gone. The questions below are
    // answered from what the last read of the capture found, without asking the platform; one it did not
    // ask, or any outside a read, has no answer. After refreshFocusedElement(), the element is looked for
    // again.
    void read(Reading what, QObject* context, std::function<void()> ready);

    // The trust as the last read or readTrust() found it; false before either. Never asks.
    bool isTrusted() const;
    // Asks the reader for the trust, then calls ready with it on the main thread unless context has gone;
    // captures go on meanwhile. No answer in time reads as not trusted.
    void readTrust(QObject* context, std::function<void(bool)> ready);
    // The prompt of a desktop that asks the user: here the reader switches toolkit accessibility on,
    // without this waiting for it; a readTrust() after it sees it.
    void requestTrust();

    // Nullopt when nothing or an empty string is selected, or when what is selected cannot be told from
    // the focused element's text (a web page's paragraphs side by side, each one embedded-object
    // character; a selection running on into the paragraphs beside it, each a text of its own).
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
    // What the focused terminal shows, as the last focus read found it; nullopt where it shows nothing
    // through accessibility.
    std::optional<QString> terminalText() const;
    // Whether the focused element is text the user can change (an editor, a text field); false when it
    // shows text only (a terminal's screen, a read-only view) or cannot tell.
    bool focusedElementIsEditableText() const;
    // Whether the focused element is a password field; nothing else of it was read.
    bool focusedElementIsPassword() const;
    // What the window shows besides its focused element, where that element shows neither a terminal nor
    // text: whether it shows a terminal, and whether a terminal or text the user can edit says it holds
    // the focus. Nullopt where the window was not looked through or could not be.
    std::optional<platform::WindowText> windowText() const;
    // Whether the focus is on a page tab, a tab list or a menu: an application whose focus is there has
    // nothing selected to give, whatever its copy key still reaches (a tab no longer showing). A focused
    // container (a terminal's view, a PDF viewer's document) is content; a selection below it answers
    // for it.
    bool focusedElementIsTabOrMenu() const;
    // Whether the focused element answers with its caret and no selection: nothing is selected there, as
    // opposed to a selection that could not be read.
    bool focusedElementShowsOnlyItsCaret() const;

    // As AccessibilityReading's.
    static std::optional<platform::BottomLeftRect> validatedScreenRect(const platform::ApplicationRect& rect,
                                                                       double sourceScale,
                                                                       const std::vector<platform::Screen>& screens) {
        return AccessibilityReading::validatedScreenRect(rect, sourceScale, screens);
    }
    static double sourceScale(const std::optional<platform::ApplicationRect>& onBus,
                              const std::optional<platform::DeviceRect>& onServer) {
        return AccessibilityReading::sourceScale(onBus, onServer);
    }

    bool isChromiumBased(qint64 processId) const;
    // True when the frontmost application is built on Chromium and the anchor's read asked it to build
    // its tree.
    bool wakeChromiumAccessibilityIfNeeded() const;

    using Desktop = AccessibilityReading::Desktop;
    using Snapshot = AccessibilityReading::Snapshot;

private:
    // Sends a question where it is answered; answered is called on the main thread, once, never from
    // within the call, with nullopt when no answer came within bound.
    using Ask = std::function<void(QByteArray question, std::chrono::milliseconds bound,
                                   std::function<void(std::optional<QByteArray>)> answered)>;

    AccessibilityReaderClient(Ask ask, platform::WindowManager& windows, const platform::ScreenInfo& screens,
                              QString procRoot);
    Desktop desktop() const;
    // What the last read found of value; the value's default without one.
    template <typename Value>
    Value found(Value Snapshot::*value) const {
        return m_snapshot ? (*m_snapshot).*value : Value{};
    }

    Ask m_ask;
    platform::WindowManager& m_windows;
    const platform::ScreenInfo& m_screens;
    QString m_procRoot;
    // Names this service's captures to the reader, which may serve others.
    quint64 m_captures;
    // The desktop of the capture under way.
    std::optional<Desktop> m_capture;
    bool m_refresh = false;
    std::optional<QString> m_capturedText;
    std::optional<Snapshot> m_snapshot;
    bool m_trusted = false;
    // The capture's generation, counted up as each ends; its reads hold it weakly, so that one that
    // comes back after the service has gone delivers nothing.
    std::shared_ptr<quint64> m_alive;
};

} // namespace vontel
