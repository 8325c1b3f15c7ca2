#include "QtClipboard.h"

#include "platform/MimeDataCopy.h"
#include "platform/x11/X11ClientProcess.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11SelectionOwners.h"
#include "platform/x11/X11SelectionReader.h"

#include <QAbstractNativeEventFilter>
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

// Who asks the clipboard what it holds while it is ours, and the server time Qt learns from the window that
// tells it, both as Qt's event loop brings them, before Qt handles them: they come to Qt's connection only.
class QtClipboard::Requests : public QAbstractNativeEventFilter {
public:
    struct Request {
        xcb_window_t requestor;
        quint64 number;
    };

    explicit Requests(xcb_connection_t* connection) : m_clipboard(internAtom(connection, "CLIPBOARD")) {
        qGuiApp->installNativeEventFilter(this);
    }
    ~Requests() override {
        if (qGuiApp)
            qGuiApp->removeNativeEventFilter(this);
    }
    Requests(const Requests&) = delete;
    Requests& operator=(const Requests&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != QByteArrayLiteral("xcb_generic_event_t"))
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
            if (request->selection == m_clipboard) {
                if (m_requestors.size() >= kRequestorsRemembered)
                    m_requestors.erase(m_requestors.begin());
                m_requestors.push_back({request->requestor, ++m_requests});
            }
        } else if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
            const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (changed->window == m_timeWindow && (m_timeSeen == 0 || serverTimeLater(changed->time, m_timeSeen)))
                m_timeSeen = changed->time;
        }
        return false;
    }

    // The latest requests for the clipboard while it was ours, the latest last.
    const std::vector<Request>& requestors() const { return m_requestors; }
    void tellTimeBy(xcb_window_t window) { m_timeWindow = window; }
    // Whether Qt has seen a server time later than claim (0: none).
    bool timeSeenAfter(ServerTime claim) const {
        return claim == 0 || (m_timeSeen != 0 && serverTimeLater(m_timeSeen, claim));
    }

private:
    static constexpr std::size_t kRequestorsRemembered = 256;

    xcb_atom_t m_clipboard;
    std::vector<Request> m_requestors;
    quint64 m_requests = 0;
    xcb_window_t m_timeWindow = XCB_NONE;
    xcb_timestamp_t m_timeSeen = 0;
};

QtClipboard::QtClipboard() {
    if (xcb_connection_t* connection = qtX11Connection()) {
        m_owners = X11SelectionOwners::shared();
        m_requests = std::make_unique<Requests>(connection);
    }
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

std::optional<quint64> QtClipboard::lastRequestFrom(WindowId window) {
    xcb_connection_t* connection = qtX11Connection();
    if (!m_requests || !connection)
        return std::nullopt;
    X11ClientProcess processes(connection);
    const auto& requests = m_requests->requestors();
    for (auto request = requests.rbegin(); request != requests.rend(); ++request) {
        if (processes.sameApplication(xcb_window_t(window.value), request->requestor))
            return request->number;
    }
    return quint64{0};
}

bool QtClipboard::claimWouldBeLater() {
    if (!qtX11Connection() || !m_requests || !m_owners ||
        m_requests->timeSeenAfter(m_owners->latestForeignClaim(X11SelectionOwners::Selection::clipboard)))
        return true;
    askForTheTime();
    return false;
}

void QtClipboard::afterTakingOver() {
    xcb_connection_t* connection = qtX11Connection();
    if (!connection || serverSaysOurs())
        return;
    // Refused: the owner's time is later than any Qt knows.
    askForTheTime();
}

void QtClipboard::askForTheTime() {
    xcb_connection_t* connection = qtX11Connection();
    if (!connection)
        return;
    // A change to a window of ours is reported with the server's time, which Qt then takes as its own; a
    // later claim is made at that time.
    if (!m_timeWindow) {
        m_timeWindow = std::make_unique<QWindow>();
        m_timeWindow->create();
        if (m_requests)
            m_requests->tellTimeBy(xcb_window_t(m_timeWindow->winId()));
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
