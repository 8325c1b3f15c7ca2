#pragma once

#include "capture/DesktopJob.h"

namespace vontel {

// One capture of the text selected in the active window: accessibility first, asked twice; where it gives
// nothing, what the window's plan allows (its copy key, or its primary selection); then where the text
// shows, for the anchor. Killed, it delivers nothing. Main thread.
class CaptureJob : public DesktopJob {
    Q_OBJECT
public:
    // What a capture took, kept for the panel session it opened.
    struct Captured {
        std::optional<platform::WindowId> window;
        QString text;
        bool throughAccessibility = false;
    };

    // modeName: the tool's name, for the log. pressedAt: as for SelectionCapture::captureSelectedText.
    CaptureJob(const CaptureEnvironment& environment, QString modeName, std::optional<platform::ServerTime> pressedAt);

    void start() override;

    // Once finished: the text untrimmed, none when nothing was captured.
    const std::optional<QString>& text() const { return m_text; }
    const std::optional<Captured>& captured() const { return m_captured; }
    bool foundAPasswordField() const { return m_passwordField; }
    // Nothing was taken from a window that does not show what is selected in it, where no copy key is
    // safe: its primary selection was none, another application's, or older than the last press.
    bool foundNothingSelectedNow() const { return m_notSelectedNow; }
    // The capture asked accessibility nothing; nor does the anchor.
    bool withoutAccessibility() const { return m_withoutAccessibility; }

protected:
    void cancelled() override;

private:
    void askAccessibility();
    void askAgain();
    void answeredAgain();
    // Ends a capture whose focus is a password field.
    bool refusedAsPassword();
    void takeAccessibleText(const QString& text);
    void anchorAccessibleText(const QString& text);
    // The copy steps of a capture that accessibility gave nothing, with their log lines.
    void fallBackToCopy();
    // What the window's plan allows: its copy key, its primary selection, or nothing; line ends come as LF
    // whatever the copy's format used.
    void readThroughPlan();
    // The copy key, with what the clipboard held put back over the window's empty copy.
    void copyKeepingTheClipboard(platform::ClipboardContent before);
    void putBackAfterAnEmptyCopy(platform::ClipboardContent& earlier);
    void copied(std::optional<QString> text);
    // The selection the copy took may by now show through accessibility too, and with it where it is.
    void lookForTheCopiedText(const QString& text);
    void deliver(std::optional<QString> text, bool throughAccessibility = false);

    QString m_modeName;
    std::optional<platform::WindowId> m_window;
    std::optional<platform::WindowId> m_copyWindow;
    std::optional<QString> m_text;
    std::optional<Captured> m_captured;
    bool m_passwordField = false;
    bool m_notSelectedNow = false;
};

} // namespace vontel
