#pragma once

#include "ChildProcess.h"
#include "platform/Accessibility.h"
#include "platform/WindowManager.h"

#include <QColor>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>

namespace vontel::test {

// Runs the event loop until condition holds or limit passes.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10));

// The terminals from the distribution a test runs: xterm as it comes, and terminals no class list of
// the program names: xterm with a class of its own, PuTTY's pterm, kitty and alacritty with a class of
// their own (alacritty owns its selection from a second X connection).
// xtermThroughXtrace: xterm with a class of its own, connected through xtrace, an X protocol proxy:
// the server names the proxy's process, which holds no pseudo-terminal, as it names ssh's for ssh -X.
// ptermAsDefaultTerminal: pterm started as the desktop's default terminal, x-terminal-emulator, the name
// any terminal is started by and then takes for its window's class; pterm's Ctrl+Shift+C is an interrupt.
enum class Terminal {
    xterm,
    xtermOwnClass,
    pterm,
    ptermAsDefaultTerminal,
    kittyOwnClass,
    alacrittyOwnClass,
    xtermThroughXtrace,
    // st held inside a GTK 3 window through XEmbed (Gtk.Socket): the keys reach it through the window of
    // another process, which holds no pseudo-terminal.
    stInGtkSocket,
};

// A real terminal from the distribution, xterm unless said otherwise, running a program that shows text
// and records what reaches it (terminal_program.py). xterm's font is X's built-in "fixed", so the text
// sits at known places there.
class XtermClient {
public:
    static std::unique_ptr<XtermClient> start(const QString& text, Terminal terminal = Terminal::xterm);
    // The terminal running dash at its prompt, below text: what a paste types runs once it holds a line break.
    static std::unique_ptr<XtermClient> startShell(const QString& text, Terminal terminal = Terminal::xterm);
    // The same with bash, as a user's terminal has it: its line editor takes a paste as one bracketed
    // paste, and an Escape as the start of a key of its own.
    static std::unique_ptr<XtermClient> startBash(const QString& text);
    ~XtermClient();

    // Waits until the program runs and its window is the active one.
    bool waitReady(platform::WindowManager& windows, std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Double-clicks the word at this column of the first line, as a user selects a word in xterm.
    bool doubleClickColumn(int column) { return clickColumn(column, 2); }
    bool clickColumn(int column, int clicks = 1);
    // Double-clicks near the start of the first line, in any terminal's font: inside a first word of a
    // dozen letters or more.
    bool doubleClickFirstWord();
    QString directory() const { return m_dir.path(); }
    quint64 windowId() const { return m_windowId; }
    bool programIsAlive() const;
    // Everything typed or pasted into the terminal so far.
    QString received() const;

private:
    void run(Terminal terminal, const QStringList& command);

    QTemporaryDir m_dir;
    ChildProcess m_process;
    quint64 m_windowId = 0;
    qint64 m_programPid = 0;
};

// LXTerminal, a VTE terminal, running dash at its prompt below text, with a settings folder of its own.
class LxterminalClient {
public:
    static std::unique_ptr<LxterminalClient> start(const QString& text);
    ~LxterminalClient();

    // Waits until the shell runs and the terminal's window is the active one.
    bool waitReady(platform::WindowManager& windows, std::chrono::milliseconds limit = std::chrono::seconds(20));
    std::optional<platform::WindowId> window() const { return m_window; }
    QString directory() const { return m_dir.path(); }
    // Drags across the rows from the top until one of them selects some of the text, as selected()
    // reads it (the primary selection the terminal offers); that text, or nullopt. rowY, when given,
    // gets the screen's y of the row dragged over, in X's pixels.
    std::optional<QString> selectARow(platform::WindowManager& windows,
                                      const std::function<std::optional<QString>()>& selected, int* rowY = nullptr);
    // As selectARow, with a triple click on the row, which selects its whole line.
    std::optional<QString> selectALine(platform::WindowManager& windows,
                                       const std::function<std::optional<QString>()>& selected, int* rowY = nullptr);
    // Clears the selection with a click into the empty rows at the bottom; the terminal keeps owning it.
    bool clickBelowTheText(platform::WindowManager& windows);

private:
    QTemporaryDir m_dir;
    ChildProcess m_process;
    std::optional<platform::WindowId> m_window;
};

// QTerminal, a Qt terminal whose view shows no text through accessibility, running dash at its prompt
// below text, with a settings folder of its own.
class QterminalClient {
public:
    static std::unique_ptr<QterminalClient> start(const QString& text);
    // Konsole, KDE's terminal, the same way (built-in profile, throwaway settings), running bash at its
    // prompt in a folder of its own.
    static std::unique_ptr<QterminalClient> startKonsole(const QString& text);
    ~QterminalClient();

    // Waits until the shell runs and the terminal's window is the active one.
    bool waitReady(platform::WindowManager& windows, std::chrono::milliseconds limit = std::chrono::seconds(20));
    std::optional<platform::WindowId> window() const { return m_window; }
    // As LxterminalClient's.
    std::optional<QString> selectARow(platform::WindowManager& windows,
                                      const std::function<std::optional<QString>()>& selected, int* rowY = nullptr);

    QString directory() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    ChildProcess m_process;
    std::optional<platform::WindowId> m_window;
    QString m_class = QStringLiteral("qterminal");
};

// Atril, the GTK PDF viewer of the distribution, showing a PDF of the lines given (Helvetica,
// ASCII), with settings of its own. Its document view takes the focus; the text is in the page below it.
class AtrilClient {
public:
    static std::unique_ptr<AtrilClient> start(const QStringList& lines);
    // A document of several pages, the lines of each given in turn, each page short enough for all to
    // show at once: atril tells a page's selection only while the page shows.
    static std::unique_ptr<AtrilClient> start(const QList<QStringList>& pages);
    ~AtrilClient();

    bool waitReady(platform::WindowManager& windows, std::chrono::milliseconds limit = std::chrono::seconds(20));
    qint64 processId() const { return m_process.processId(); }

private:
    static std::unique_ptr<AtrilClient> start(const QList<QStringList>& pages, int pageHeight);

    QTemporaryDir m_dir;
    ChildProcess m_process;
};

// zathura, the PDF reader of the distribution, showing a one-page PDF of the lines given, with settings
// of its own. It shows no text through accessibility and binds no copy key: what is selected in its page
// is offered as the primary selection only, which it goes on owning once a click has cleared it.
class ZathuraClient {
public:
    static std::unique_ptr<ZathuraClient> start(const QStringList& lines);
    ~ZathuraClient();

    // Waits until its window is the active one.
    bool waitReady(platform::WindowManager& windows, std::chrono::milliseconds limit = std::chrono::seconds(20));
    std::optional<platform::WindowId> window() const { return m_window; }
    // Drags across the page from its top, row by row, until one selects some text, as selected() reads it.
    std::optional<QString> selectARow(platform::WindowManager& windows,
                                      const std::function<std::optional<QString>()>& selected);
    // Clicks into the page below the text, which clears the selection.
    bool clickBelowTheText(platform::WindowManager& windows);

private:
    QTemporaryDir m_dir;
    ChildProcess m_process;
    std::optional<platform::WindowId> m_window;
};

// Writes a one-page PDF that shows the lines in Helvetica, one below the other; false when it cannot.
bool writeTextPdf(const QString& path, const QStringList& lines);
// The height of a US Letter page, in points.
constexpr int kLetterHeight = 792;
// The same over several pages, the lines of each page given in turn, on pages pageHeight points high.
bool writeTextPdf(const QString& path, const QList<QStringList>& pages, int pageHeight = kLetterHeight);

// A real Qt application from the distribution with a text field, run with throwaway settings: the
// FeatherPad editor (Qt 5) showing a document, or Qt Designer (Qt 6) with text typed into the filter
// field it focuses once its start dialog is closed.
class QtApplicationClient {
public:
    enum class Application { FeatherPad, Designer, Kate };

    static std::unique_ptr<QtApplicationClient> start(Application application, const QString& text);
    // FeatherPad with one tab per document, the last one current.
    static std::unique_ptr<QtApplicationClient> startFeatherPad(const QStringList& documents);
    ~QtApplicationClient();

    // Waits until the text is in the focused field of the active window.
    bool waitReady(platform::WindowManager& windows, platform::Accessibility& accessibility,
                   std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Selects characters [start, end) of the text's first line with the keyboard, as a user would.
    bool selectOnFirstLine(int start, int end);
    qint64 processId() const { return m_process.processId(); }
    // FeatherPad's current document as it reads once saved (without the last line end); the file as it
    // was when saving changes nothing.
    QString savedDocument(int index);

private:
    Application m_application = Application::FeatherPad;
    QString m_text;
    QStringList m_files;

    void writeDocuments(const QStringList& documents);
    QProcessEnvironment environment() const;
    QTemporaryDir m_dir;
    ChildProcess m_process;
};

// Debian's Chromium showing a page with one focused text area, in a window of its own. Its accessibility
// tree is built only when asked for on the command line (off by default), so without it a capture goes
// through the copy key. The page puts the area's text in the window's title at every change, which is
// how the document is read back (past 1,000 characters, only its length: "long 204800").
class ChromiumClient {
public:
    static std::unique_ptr<ChromiumClient> start(const QString& text, bool accessible);
    // A static page of the body given (no field), with the accessibility tree; ready once loaded.
    static std::unique_ptr<ChromiumClient> startPage(const QString& body);
    // The page at url, ready once its title reads title.
    static std::unique_ptr<ChromiumClient> startUrl(const QString& url, const QString& title, bool accessible);
    ~ChromiumClient();

    bool waitReady(platform::WindowManager& windows, std::chrono::milliseconds limit = std::chrono::seconds(30));
    bool selectOnFirstLine(int start, int end);
    qint64 processId() const { return m_process.processId(); }
    quint64 windowId() const { return m_windowId; }
    QString document() const;

private:
    void launch(const QString& page, bool accessible);
    void launchUrl(const QString& url, bool accessible);

    QTemporaryDir m_dir;
    ChildProcess m_process;
    QString m_text;
    quint64 m_windowId = 0;
};

// A web terminal as a user runs one (web_terminal.py): a server on the loopback interface holding a
// pseudo-terminal that runs cat, and its page in Debian's Chromium, with or without Chromium's
// accessibility. The page shows text on its first line; what the browser sends goes to cat.
class WebTerminalClient {
public:
    static std::unique_ptr<WebTerminalClient> start(const QString& text, bool accessible);
    ~WebTerminalClient();

    // Waits until the page is attached to the terminal and its window is the active one.
    bool waitReady(platform::WindowManager& windows, std::chrono::milliseconds limit = std::chrono::seconds(40));
    bool programIsAlive() const;
    // Everything the browser sent the terminal so far.
    QString received() const;
    qint64 browserProcessId() const { return m_browser ? m_browser->processId() : 0; }

private:
    QTemporaryDir m_dir;
    ChildProcess m_server;
    std::unique_ptr<ChromiumClient> m_browser;
    bool m_accessible = false;
    qint64 m_programPid = 0;
};

// Mousepad, the GTK 3 editor of the distribution, showing a document, with throwaway settings;
// environment adds variables of the form NAME=value (GDK_SCALE=2).
class MousepadClient {
public:
    static std::unique_ptr<MousepadClient> start(const QString& text, const QStringList& environment = {});
    ~MousepadClient();

    // Waits until its window is the active one and its text view holds the focus.
    bool waitReady(platform::WindowManager& windows, platform::Accessibility& accessibility,
                   std::chrono::milliseconds limit = std::chrono::seconds(20));
    qint64 processId() const { return m_process.processId(); }

private:
    QTemporaryDir m_dir;
    ChildProcess m_process;
};

// Geany, the GTK 3 editor of the distribution, with its terminal panel (a VTE running dash in a folder of
// its own, below the editor) and throwaway settings, showing a document. Its process holds the panel's
// pseudo-terminal master whichever of the two has the focus.
class GeanyClient {
public:
    static std::unique_ptr<GeanyClient> start(const QString& text);
    ~GeanyClient();

    // Waits until its window is the active one and its editor holds the focus as editable text.
    bool waitReady(platform::WindowManager& windows, platform::Accessibility& accessibility,
                   std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Selects characters [start, end) of the document's first line with the keyboard.
    bool selectOnFirstLine(int start, int end);
    // The document as it reads once saved, without the last line end.
    QString savedDocument();
    // Moves the focus to the terminal panel, runs a command there that prints word and selects the
    // printed word with a double click; the shell's prompt waits below it.
    bool selectAWordInTheTerminal(platform::Accessibility& accessibility, const QString& word);
    QString directory() const { return m_dir.filePath(QStringLiteral("home")); }
    qint64 processId() const { return m_process.processId(); }

private:
    QTemporaryDir m_dir;
    ChildProcess m_process;
    QString m_file;
};

// LibreOffice Writer, where installed (too heavy for the suite's set-up), showing a document of the
// paragraphs given, with a profile of its own that shows no tip at its start. Each paragraph is a text
// of its own to accessibility.
class LibreOfficeWriterClient {
public:
    static bool installed();
    static std::unique_ptr<LibreOfficeWriterClient> start(const QStringList& paragraphs);
    ~LibreOfficeWriterClient();

    // Waits until its document window is the active one and a paragraph of it holds the focus.
    bool waitReady(platform::WindowManager& windows, platform::Accessibility& accessibility,
                   std::chrono::milliseconds limit = std::chrono::seconds(60));
    // The paragraphs of the document as accessibility shows them, read from the focused one.
    QStringList paragraphs(platform::Accessibility& accessibility);
    qint64 processId() const { return m_process.processId(); }

private:
    QTemporaryDir m_dir;
    ChildProcess m_process;
    QStringList m_pipesBefore;
};

// LibreOffice Calc, where installed, showing a sheet whose first column holds the cells given, one a
// row, with a profile of its own. Its sheet says it manages its descendants: millions of cells, made as
// they are asked for.
class LibreOfficeCalcClient {
public:
    static bool installed();
    static std::unique_ptr<LibreOfficeCalcClient> start(const QStringList& cells);
    ~LibreOfficeCalcClient();

    // Waits until its document window is the active one.
    bool waitReady(platform::WindowManager& windows, std::chrono::milliseconds limit = std::chrono::seconds(60));
    // The processor time it has taken so far.
    std::chrono::nanoseconds cpuTime() const;
    qint64 processId() const { return m_process.processId(); }

private:
    QTemporaryDir m_dir;
    ChildProcess m_process;
    QStringList m_pipesBefore;
};

// Clicks the first mouse button clicks times at a place on screen, in X's pixels.
bool clickAt(int x, int y, int clicks = 1);
// Presses the first mouse button at one place and lets it go at another.
bool dragFromTo(int fromX, int fromY, int toX, int toY);

// The smallest rectangle that holds every pixel of colour on the primary screen, in X's pixels; nullopt
// where none shows. A test window that paints its selection in a colour of its own shows where it is.
std::optional<QRect> screenAreaOf(QRgb colour);

// Types a key combination as xdotool names it ("ctrl+Home").
bool typeKeys(const QStringList& keys);

} // namespace vontel::test
