#include "QtClipboard.h"

#include "platform/MimeDataCopy.h"
#include "platform/x11/X11ClientProcess.h"
#include "platform/x11/X11ClipboardOwners.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11SelectionReader.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>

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

// Counts the takeovers the server reports, as Qt's event loop brings the news, before Qt handles it.
// Qt's change signal also fires for the clipboard this program empties, at once and again when the
// server's news of it comes; the owner the server names by then may be the copy that followed, which
// would count twice: a copy on the first, a clipboard set elsewhere on the second.
class QtClipboard::Takeovers : public QAbstractNativeEventFilter {
public:
    Takeovers(xcb_connection_t* connection, quint64& count) : m_connection(connection), m_count(count) {
        m_clipboard = internAtom(connection, "CLIPBOARD");
        qGuiApp->installNativeEventFilter(this);
        const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
        if (!fixes || !fixes->present)
            return;
        std::free(xcb_xfixes_query_version_reply(
            connection, xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
            nullptr));
        m_notify = uint8_t(fixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // On the root window, apart from Qt's own interest on a window of its own; with all Qt asks for,
        // should Qt ever ask on the root window too.
        xcb_xfixes_select_selection_input(connection, m_root, m_clipboard,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        xcb_flush(connection);
    }
    ~Takeovers() override {
        if (qGuiApp)
            qGuiApp->removeNativeEventFilter(this);
    }
    Takeovers(const Takeovers&) = delete;
    Takeovers& operator=(const Takeovers&) = delete;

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
            return false;
        }
        if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
            const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (changed->window == m_timeWindow && (m_timeSeen == 0 || timeGreater(changed->time, m_timeSeen)))
                m_timeSeen = changed->time;
            return false;
        }
        if (m_notify == 0 || (event->response_type & ~0x80) != m_notify)
            return false;
        const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
        if (notify->selection == m_clipboard && notify->owner != XCB_NONE && !madeOver(m_connection, notify->owner) &&
            (m_foreignClaim == 0 || timeGreater(notify->selection_timestamp, m_foreignClaim)))
            m_foreignClaim = notify->selection_timestamp;
        // An emptied clipboard has no owner, and a claim of ours is ours.
        if (notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify->window == m_root &&
            notify->selection == m_clipboard && notify->owner != XCB_NONE && !madeOver(m_connection, notify->owner))
            ++m_count;
        return false;
    }

    struct Request {
        xcb_window_t requestor;
        quint64 number;
    };
    // The latest requests for the clipboard while it was ours, the latest last.
    const std::vector<Request>& requestors() const { return m_requestors; }
    // The server's time of the latest change to the window that tells time, as the event loop brought it,
    // and of the latest claim of another application.
    void tellTimeBy(xcb_window_t window) { m_timeWindow = window; }
    bool timeSeenAfterForeignClaim() const {
        return m_foreignClaim == 0 || (m_timeSeen != 0 && timeGreater(m_timeSeen, m_foreignClaim));
    }

private:
    static constexpr std::size_t kRequestorsRemembered = 256;
    xcb_connection_t* m_connection;
    quint64& m_count;
    std::vector<Request> m_requestors;
    quint64 m_requests = 0;
    xcb_window_t m_timeWindow = XCB_NONE;
    xcb_timestamp_t m_timeSeen = 0;
    xcb_timestamp_t m_foreignClaim = 0;
    // Server times wrap around after 49 days; 0 is none seen yet.
    static bool timeGreater(xcb_timestamp_t a, xcb_timestamp_t b) { return a != b && quint32(a - b) < 0x80000000u; }
    uint8_t m_notify = 0;
    xcb_window_t m_root = XCB_NONE;
    xcb_atom_t m_clipboard = XCB_NONE;
};

QtClipboard::QtClipboard() {
    if (xcb_connection_t* connection = qtX11Connection())
        m_takeovers = std::make_unique<Takeovers>(connection, m_foreignChanges);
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

void QtClipboard::markCopy() {
    if (!m_owners && qtX11Connection())
        m_owners = X11ClipboardOwners::open();
    if (m_owners)
        m_owners->mark();
}

bool QtClipboard::takenOverAfterTheCopy() {
    xcb_connection_t* connection = qtX11Connection();
    if (!m_owners || !connection)
        return false;
    // By application, not by window: some copy through a second window, or a second connection.
    X11ClientProcess processes(connection);
    std::optional<xcb_window_t> copy;
    for (const unsigned long owner : m_owners->sinceMark()) {
        const auto window = xcb_window_t(owner);
        if (window == XCB_NONE || madeOver(connection, window))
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
    for (const unsigned long owner : m_owners->sinceMark()) {
        const auto taker = xcb_window_t(owner);
        if (taker != XCB_NONE && !madeOver(connection, taker) && processes.sameApplication(target, taker))
            return true;
    }
    return false;
}

std::optional<quint64> QtClipboard::lastRequestFrom(WindowId window) {
    xcb_connection_t* connection = qtX11Connection();
    if (!m_takeovers || !connection)
        return std::nullopt;
    X11ClientProcess processes(connection);
    const auto& requests = m_takeovers->requestors();
    for (auto request = requests.rbegin(); request != requests.rend(); ++request) {
        if (processes.sameApplication(xcb_window_t(window.value), request->requestor))
            return request->number;
    }
    return quint64{0};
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
        if (m_takeovers)
            m_takeovers->tellTimeBy(xcb_window_t(m_timeWindow->winId()));
    }
    static const xcb_atom_t stamp = internAtom(connection, "_VONTEL_TIME_STAMP");
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, xcb_window_t(m_timeWindow->winId()), stamp, XCB_ATOM_STRING,
                        8, 0, nullptr);
    xcb_flush(connection);
}

bool QtClipboard::claimWouldBeLater() {
    xcb_connection_t* connection = qtX11Connection();
    if (!connection || !m_takeovers || m_takeovers->timeSeenAfterForeignClaim())
        return true;
    askForTheTime();
    return false;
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
