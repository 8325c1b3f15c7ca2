#pragma once

#include "ChildProcess.h"

#include <QProcess>
#include <QRect>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace vontel::test {

// A text window in another process (our Qt one or the GTK one), driven line by line. Waits run the
// event loop, so this process keeps answering clipboard requests meanwhile.
class TextWindowClient {
public:
    enum class Toolkit { Qt, Gtk, Gtk4 };

    // Starts the window showing text; without accessibility it never joins the accessibility bus.
    // options go to the window's program (gtk_text_window.py: --multiline, --no-pid;
    // gtk4_text_window.py: --label).
    static std::unique_ptr<TextWindowClient> start(Toolkit toolkit, const QString& text, bool accessible = true,
                                                   const QStringList& options = {});
    // Our Qt window posing as a terminal emulator (see TextWindow.cpp).
    static std::unique_ptr<TextWindowClient> startTerminal(const QString& text);
    // Another program that speaks the same lines (ClipboardOwner.cpp).
    static std::unique_ptr<TextWindowClient> startProgram(const QString& program, const QStringList& arguments);
    ~TextWindowClient();

    // Waits until the window is active and focused; false on time-out or exit.
    bool waitReady(std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Sends one command and returns its one-line answer; empty on time-out.
    QString request(const QString& command, std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Sends one command without running the event loop; its answer is left for answer().
    bool tell(const QString& command);
    QString answer(std::chrono::milliseconds limit = std::chrono::seconds(10)) { return readLine(limit); }

    // A line of the GTK text view as laid out: its characters [start, end) and the box from its first
    // character's left to its last's right, in root coordinates, in the window's own pixels.
    struct Line {
        int start = 0;
        int end = 0;
        QRect box;
    };
    std::optional<Line> lineAt(int offset);

    qint64 processId() const { return m_process.processId(); }
    quint64 windowId() const { return m_windowId; }
    // The text field, in root-window coordinates; empty for GTK 4, which does not know them.
    QRect fieldFrame() const { return m_fieldFrame; }

private:
    QString readLine(std::chrono::milliseconds limit);

    ChildProcess m_process;
    QByteArray m_buffer;
    quint64 m_windowId = 0;
    QRect m_fieldFrame;
};

} // namespace vontel::test
