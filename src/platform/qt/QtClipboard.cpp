#include "QtClipboard.h"

#include "platform/MimeDataCopy.h"
#include "platform/x11/X11ClientProcess.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11SelectionOwners.h"
#include "platform/x11/X11SelectionReader.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <xcb/xcb.h>


namespace vontel::platform {

namespace {

using namespace std::chrono_literals;

// The text the user asked for (Translate Clipboard) or a copy just made: a busy owner may take well over
// half a second to answer at all; it is given the two seconds the README promises, for its first answer
// as for the whole text.
constexpr std::chrono::milliseconds kTextWhole = 2000ms;
constexpr std::chrono::milliseconds kTextQuiet = kTextWhole;
// What the user had copied, kept across a capture's copy, which waits for it: an owner that does not
// hand everything over this quickly keeps the clipboard instead.
constexpr std::chrono::milliseconds kContentQuiet = 200ms;
constexpr std::chrono::milliseconds kContentWhole = 500ms;

} // namespace

QtClipboard::QtClipboard() {
    if (qtX11Connection())
        m_owners = X11SelectionOwners::shared();
}

QtClipboard::~QtClipboard() = default;

// Qt takes its own claim to the clipboard on trust: when another application owns it from a later
// server time than the last event Qt has read, the server refuses the claim and Qt still says it owns.
bool QtClipboard::ownsContent() const { return QGuiApplication::clipboard()->ownsClipboard() && serverSaysOurs(); }

bool QtClipboard::serverSaysOurs() const {
    xcb_connection_t* connection = qtX11Connection();
    if (!connection)
        return true;
    static const xcb_atom_t clipboard = internAtom(connection, "CLIPBOARD");
    return madeOver(connection, selectionOwner(connection, clipboard));
}

quint64 QtClipboard::foreignChanges() const {
    return m_owners ? m_owners->takeovers(X11SelectionOwners::Selection::clipboard) : 0;
}

void QtClipboard::markCopy() {
    if (m_owners)
        m_owners->mark(X11SelectionOwners::Selection::clipboard);
}

bool QtClipboard::takenOverAfterTheCopy() {
    xcb_connection_t* connection = qtX11Connection();
    if (!m_owners || !connection)
        return false;
    // By application, not by window: some copy through a second window, or a second connection.
    X11ClientProcess processes(connection);
    std::optional<xcb_window_t> copy;
    for (const X11SelectionOwners::Change& change : m_owners->sinceMark(X11SelectionOwners::Selection::clipboard)) {
        const auto window = xcb_window_t(change.owner);
        if (window == XCB_NONE || change.ours)
            continue;
        if (!copy)
            copy = window;
        else if (window != *copy && !processes.sameApplication(*copy, window))
            return true;
    }
    return false;
}

std::optional<bool> QtClipboard::takenOverBy(WindowId window) {
    xcb_connection_t* connection = qtX11Connection();
    if (!m_owners || !connection)
        return std::nullopt;
    X11ClientProcess processes(connection);
    const auto target = xcb_window_t(window.value);
    for (const X11SelectionOwners::Change& change : m_owners->sinceMark(X11SelectionOwners::Selection::clipboard)) {
        const auto taker = xcb_window_t(change.owner);
        if (taker != XCB_NONE && !change.ours && processes.sameApplication(target, taker))
            return true;
    }
    return false;
}

void QtClipboard::afterTakingOver() {
    xcb_connection_t* connection = qtX11Connection();
    if (!connection || serverSaysOurs())
        return;
    // Refused: the owner's time is later than any Qt knows. A change to a window of ours is reported
    // with the server's time, which Qt then takes as its own; a later attempt succeeds.
    if (!m_timeWindow) {
        m_timeWindow = std::make_unique<QWindow>();
        m_timeWindow->create();
    }
    static const xcb_atom_t stamp = internAtom(connection, "_VONTEL_TIME_STAMP");
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, xcb_window_t(m_timeWindow->winId()), stamp, XCB_ATOM_STRING,
                        8, 0, nullptr);
    xcb_flush(connection);
}

std::optional<QString> QtClipboard::text() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

void QtClipboard::readText(QObject* context, std::function<void(ClipboardText)> done, std::optional<ServerTime> at) {
    // Qt reads another owner's clipboard in a loop of its own on the main thread, which stops painting
    // and input for as long as a large transfer takes, or for seconds when the owner does not answer.
    // Ours, read at once: by the time the event loop came round, another owner might have taken it.
    if (!qtX11Connection() || ownsContent()) {
        QTimer::singleShot(0, context, [text = text(), done = std::move(done)] { done({text, false}); });
        return;
    }
    QtConcurrent::run([at] { return readSelectionTextOrSilence("CLIPBOARD", kTextQuiet, kTextWhole, at); })
        .then(context, [done = std::move(done)](SelectionText read) { done({std::move(read.text), read.unanswered}); });
}

void QtClipboard::setText(const QString& text) {
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    afterTakingOver();
}

void QtClipboard::clear() { QGuiApplication::clipboard()->clear(QClipboard::Clipboard); }

void QtClipboard::readContent(QObject* context, std::function<void(ClipboardContent)> done,
                              std::optional<ServerTime> at) {
    if (!qtX11Connection() || ownsContent()) {
        auto copy = std::make_shared<std::unique_ptr<QMimeData>>(
            copyMimeData(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard)));
        QTimer::singleShot(0, context, [copy, done = std::move(done)] { done({std::move(*copy), false}); });
        return;
    }
    QtConcurrent::run([at] { return readSelectionFormats("CLIPBOARD", kContentQuiet, kContentWhole, at); })
        .then(context, [done = std::move(done)](SelectionFormats read) {
            // Made here: a QMimeData belongs to the thread that makes it.
            auto data = std::make_unique<QMimeData>();
            if (read.text)
                data->setText(*read.text);
            for (const auto& [format, bytes] : read.formats)
                data->setData(QString::fromLatin1(format), bytes);
            if (data->formats().isEmpty())
                data.reset();
            done({std::move(data), read.ownerHoldsMore});
        });
}

void QtClipboard::setContent(std::unique_ptr<QMimeData> content) {
    if (!content) {
        clear();
        return;
    }
    QGuiApplication::clipboard()->setMimeData(content.release(), QClipboard::Clipboard);
    afterTakingOver();
}

void QtClipboard::synchronize() {
    // The X11 clipboard learns that another application took it over from an event.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

} // namespace vontel::platform
