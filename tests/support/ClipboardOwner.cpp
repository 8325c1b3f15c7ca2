// A small X client that owns the clipboard and answers as asked, well or badly, or copies late. Tests
// and the capture bench drive it over stdin and stdout, one command per line:
//   own    takes the clipboard (again) -> "ok"
//   quit
// Once set up (with --window: once its window is mapped) it prints "ready <window id> <x> <y> <width>
// <height>". It never takes the primary selection.
//   --text <text>        the text it offers (UTF8_STRING, text/plain;charset=utf-8)
//   --html <html>        also offers text/html
//   --repeat <n>         offers the text and the HTML n times over
//   --misbehave <how>    stall: never answers; drip: a byte every 100 ms; incr-forever: pieces without an
//                        end; die: exits after its first piece
//   --in <target>        misbehaves in that target only (TARGETS, UTF8_STRING, text/html), else in every one
//   --window             maps a window that copies on Ctrl+C, rather than owning the clipboard from the start
//   --copy-after <ms>    with --window: takes the clipboard that long after Ctrl+C
//   --answer-after <ms>  answers each request that long after it came, as a busy application does
//   --keep               a clipboard keeper, as desktops run: takes the clipboard with its text whenever
//                        it is left empty (emptied, or its owner gone), rather than owning it from the start
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The keysym of the unshifted letter. handle() looks up column 0 of the pressed key, so a held
// Shift does not change the match.
constexpr xcb_keysym_t kKeysymC = 0x63;
// The wait before each dripped byte, counted from the moment the requestor's deletion of the last
// one is seen. A text of 50 bytes therefore takes at least five seconds, since the first byte also
// waits for the INCR announcement to be deleted.
constexpr std::chrono::milliseconds kDripEvery = 100ms;
constexpr size_t kEndlessPiece = 4096;

enum class Misbehaviour { none, stall, drip, incrForever, die };

// An answer handed over in pieces (INCR): the next piece goes once the requestor has deleted the last.
struct Transfer {
    // The window and the property together identify a transfer: deletions are matched on both,
    // since one requestor may be fetching several targets through different properties.
    xcb_window_t requestor = XCB_WINDOW_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    xcb_atom_t type = XCB_ATOM_NONE;
    std::string data;
    // How much of data has gone out. It stays at zero for incr-forever, whose pieces are not taken
    // from data.
    size_t offset = 0;
    int piecesSent = 0;
    // Empty while the requestor still has to delete the last piece. The deletion sets it and
    // serveDue() clears it as it sends, so one deletion leads to at most one piece.
    std::optional<Clock::time_point> due;
};

// Runs in a single thread: commands, X events and timers are all served from the loop in run(), so
// whatever blocks in one of them holds up the others. start() must have returned true before run()
// is called.
class Owner {
public:
    Owner() = default;
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    // The key table was allocated on the connection, so it goes first. A connection that failed to
    // open is still an object to be released, which is why start() may return early without
    // cleaning up.
    ~Owner() {
        if (m_keys)
            xcb_key_symbols_free(m_keys);
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    // Reads the options, connects and enters one of three modes: the keeper, the owner from the
    // start, or the window that copies on a key. --keep is looked at first and so wins over
    // --window. Returns false when there is no display, or when the keeper's XFixes extension is
    // absent.
    bool start(int argc, char** argv) {
        for (int i = 1; i < argc; ++i) {
            const std::string option = argv[i];
            // An option that needs a value but comes last matches no branch below and is skipped,
            // as an unknown option is.
            const bool hasValue = i + 1 < argc;
            if (option == "--text" && hasValue)
                m_text = argv[++i];
            else if (option == "--repeat" && hasValue)
                m_repeat = std::max(1, std::atoi(argv[++i]));
            else if (option == "--html" && hasValue)
                m_html = argv[++i];
            else if (option == "--misbehave" && hasValue)
                m_misbehaviour = misbehaviour(argv[++i]);
            else if (option == "--in" && hasValue)
                m_in = argv[++i];
            else if (option == "--window")
                m_withWindow = true;
            else if (option == "--keep")
                m_keep = true;
            else if (option == "--copy-after" && hasValue)
                m_copyAfter = std::chrono::milliseconds(std::atoi(argv[++i]));
            else if (option == "--answer-after" && hasValue)
                m_answerAfter = std::chrono::milliseconds(std::atoi(argv[++i]));
        }
        // Repeated after the whole command line has been read, so the order of --text and --repeat
        // does not matter: "ab" with 3 becomes "ababab". An empty HTML stays empty however often
        // it is repeated, and text/html is then not offered.
        std::string text;
        std::string html;
        for (int i = 0; i < m_repeat; ++i) {
            text += m_text;
            html += m_html;
        }
        m_text = std::move(text);
        m_html = std::move(html);

        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return false;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        // The values must stand in the order of their mask bits, the background before the event
        // mask. Structure events bring the MapNotify that announces the window, key presses the
        // Ctrl+C.
        const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, kWidth, kHeight, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                          values);
        m_clipboard = atom("CLIPBOARD");
        m_targets = atom("TARGETS");
        m_utf8 = atom("UTF8_STRING");
        m_plainUtf8 = atom("text/plain;charset=utf-8");
        m_htmlAtom = atom("text/html");
        m_incr = atom("INCR");
        if (!m_in.empty())
            m_inAtom = atom(m_in.c_str());
        // The core protocol tells only the former owner that a selection has changed hands. A
        // keeper has to hear about other clients' selections, and that takes XFixes.
        if (m_keep) {
            const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(m_connection, &xcb_xfixes_id);
            if (!fixes || !fixes->present)
                return false;
            // XFixes expects a client to state its version before it makes other requests. The
            // reply is waited for and dropped.
            std::free(xcb_xfixes_query_version_reply(
                m_connection, xcb_xfixes_query_version(m_connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
                nullptr));
            // The server assigns extension event codes when it runs, so the code is worked out
            // from the extension's first event. Zero means that this is no keeper, which handle()
            // relies on.
            m_fixesNotify = uint8_t(fixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
            xcb_xfixes_select_selection_input(m_connection, screen->root, m_clipboard,
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
            // Round trip: the interest is in place before anyone is told it is ready.
            std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
            std::printf("ready %u 0 0 %d %d\n", m_window, kWidth, kHeight);
            std::fflush(stdout);
            return true;
        }
        if (!m_withWindow) {
            own();
            std::printf("ready %u 0 0 %d %d\n", m_window, kWidth, kHeight);
            std::fflush(stdout);
            return true;
        }
        const std::string title = "Vontel clipboard owner";
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            uint32_t(title.size()), title.data());
        // WM_CLASS is two strings, the instance and the class, each closed by a zero byte. sizeof
        // counts the closing zero of the second as well, where a string length would stop at the
        // first.
        const char windowClass[] = "vontel-clipboard-owner\0Vontel-clipboard-owner";
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof(windowClass), windowClass);
        // As every toolkit does: a process id names a process only on the machine named beside it.
        char host[256] = {};
        gethostname(host, sizeof(host) - 1);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLIENT_MACHINE,
                            XCB_ATOM_STRING, 8, uint32_t(std::strlen(host)), host);
        const uint32_t pid = uint32_t(getpid());
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL,
                            32, 1, &pid);
        m_keys = xcb_key_symbols_alloc(m_connection);
        // Nothing is announced here: the ready line follows from handle() once the server reports
        // the window as mapped. Until then a key press could not reach it.
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
        return true;
    }

    // Returns 0 on "quit" or when stdin closes, so the client does not outlive the one that drives
    // it, and 1 when the X connection is lost.
    int run() {
        std::string input;
        while (true) {
            pollfd descriptors[2] = {{xcb_get_file_descriptor(m_connection), POLLIN, 0}, {0, POLLIN, 0}};
            ::poll(descriptors, 2, timeout());
            if (descriptors[1].revents & (POLLIN | POLLHUP)) {
                char buffer[512];
                const ssize_t n = ::read(0, buffer, sizeof buffer);
                if (n <= 0)
                    return 0;
                input.append(buffer, size_t(n));
                // A read may end in the middle of a line. After "own\nqu" the first command is
                // carried out, and "qu" stays in input until the rest arrives.
                for (size_t end; (end = input.find('\n')) != std::string::npos;) {
                    const std::string line = input.substr(0, end);
                    input.erase(0, end + 1);
                    if (line == "quit")
                        return 0;
                    if (line == "own") {
                        own();
                        reply("ok");
                    } else {
                        reply("unknown");
                    }
                }
            }
            // Drained on every pass, whether or not poll reported the socket: xcb may have read
            // events into its own queue while it waited for a reply, and poll knows nothing of
            // those.
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                handle(event);
                std::free(event);
            }
            if (xcb_connection_has_error(m_connection))
                return 1;
            // Comes after the events, so a piece whose deletion was just seen goes out in the same
            // pass.
            serveDue();
        }
    }

private:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 120;

    static Misbehaviour misbehaviour(const std::string& name) {
        if (name == "stall")
            return Misbehaviour::stall;
        if (name == "drip")
            return Misbehaviour::drip;
        if (name == "incr-forever")
            return Misbehaviour::incrForever;
        if (name == "die")
            return Misbehaviour::die;
        return Misbehaviour::none;
    }

    // Flushed at once, because stdout is block buffered on a pipe and the driver would otherwise
    // wait for a line that is still in the buffer.
    static void reply(const char* line) {
        std::printf("%s\n", line);
        std::fflush(stdout);
    }

    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    void own() {
        xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }

    // Milliseconds until the nearest deadline, held between 0 and 50: a piece due in 30 ms gives
    // 30, one due in 400 gives 50, an overdue one 0. The upper bound also limits how long an event
    // already in xcb's queue can wait.
    int timeout() const {
        std::optional<Clock::time_point> next = m_copyDue;
        for (const Transfer& transfer : m_transfers) {
            if (transfer.due && (!next || *transfer.due < *next))
                next = transfer.due;
        }
        if (!next)
            return 50;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*next - Clock::now()).count();
        return int(std::clamp<long long>(left, 0, 50));
    }

    void handle(const xcb_generic_event_t* event) {
        // The top bit marks events sent by another client rather than the server, and is masked
        // off before codes are compared.
        if (m_fixesNotify != 0 && (event->response_type & 0x7f) == m_fixesNotify) {
            const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
            // The clipboard is claimed when it has no owner left, or when the owner's window or
            // connection is gone. A new owner, this client included, is left alone, so the
            // keeper's own claim does not set off another.
            if (notify->owner == XCB_WINDOW_NONE || notify->subtype != XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER)
                own();
            return;
        }
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
            if (reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == m_window && !m_announced) {
                m_announced = true;
                std::printf("ready %u 0 0 %d %d\n", m_window, kWidth, kHeight);
                std::fflush(stdout);
            }
            break;
        case XCB_KEY_PRESS: {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
            if (m_keys && (key->state & XCB_MOD_MASK_CONTROL) &&
                xcb_key_symbols_get_keysym(m_keys, key->detail, 0) == kKeysymC)
                m_copyDue = Clock::now() + m_copyAfter;
            break;
        }
        case XCB_SELECTION_REQUEST:
            answer(*reinterpret_cast<const xcb_selection_request_event_t*>(event));
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            // The pieces written below raise property events too. Only a deletion says that the
            // requestor has taken what was there.
            if (change->state != XCB_PROPERTY_DELETE)
                break;
            for (Transfer& transfer : m_transfers) {
                if (transfer.requestor == change->window && transfer.property == change->atom && !transfer.due)
                    transfer.due = Clock::now() + (m_misbehaviour == Misbehaviour::drip ? kDripEvery : 0ms);
            }
            break;
        }
        default: break;
        }
    }

    bool misbehavesIn(xcb_atom_t target) const {
        return m_misbehaviour != Misbehaviour::none && (m_inAtom == XCB_ATOM_NONE || m_inAtom == target);
    }

    void notify(const xcb_selection_request_event_t& request, xcb_atom_t property) {
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
        xcb_flush(m_connection);
    }

    // Serves one request: refused, answered in a single property, or begun as an INCR transfer
    // that serveDue() carries on. The delay sleeps in the loop's own thread, so commands and other
    // requests wait behind it.
    void answer(const xcb_selection_request_event_t& request) {
        std::this_thread::sleep_for(m_answerAfter);
        // An old-style requestor names no property: the target's name is the property.
        const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
        // No value means that the target is refused. An empty string is still an answer: without
        // --text, a request for UTF8_STRING gets an empty property.
        std::optional<std::string> data;
        xcb_atom_t type = request.target;
        if (request.target == m_targets) {
            std::vector<xcb_atom_t> targets{m_targets, m_utf8, m_plainUtf8};
            if (!m_html.empty())
                targets.push_back(m_htmlAtom);
            data = std::string(reinterpret_cast<const char*>(targets.data()), targets.size() * sizeof(xcb_atom_t));
            type = XCB_ATOM_ATOM;
        } else if (request.target == m_utf8 || request.target == m_plainUtf8) {
            data = m_text;
        } else if (request.target == m_htmlAtom && !m_html.empty()) {
            data = m_html;
        }
        if (!data) {
            notify(request, XCB_ATOM_NONE);
            return;
        }
        if (!misbehavesIn(request.target)) {
            // The length is counted in units of the format: three atoms are 12 bytes and go as 3
            // items of 32 bits, a text of 5 bytes as 5 items of 8.
            const uint8_t format = type == XCB_ATOM_ATOM ? 32 : 8;
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, type, format,
                                uint32_t(data->size() / (format / 8)), data->data());
            notify(request, property);
            return;
        }
        if (m_misbehaviour == Misbehaviour::stall)
            return;
        // In pieces, each once the requestor has taken the last.
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // Asked for before the INCR property is written, since a deletion that came earlier would
        // go unseen and the transfer would never start. Event masks are kept per client, so the
        // requestor's own choice is untouched.
        xcb_change_window_attributes(m_connection, request.requestor, XCB_CW_EVENT_MASK, &events);
        const uint32_t size = uint32_t(data->size());
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, m_incr, 32, 1, &size);
        notify(request, property);
        // due stays empty here: the first piece waits until the requestor deletes the INCR
        // announcement itself.
        Transfer transfer;
        transfer.requestor = request.requestor;
        transfer.property = property;
        transfer.type = type;
        transfer.data = std::move(*data);
        m_transfers.push_back(std::move(transfer));
    }

    void serveDue() {
        const Clock::time_point now = Clock::now();
        if (m_copyDue && *m_copyDue <= now) {
            m_copyDue.reset();
            own();
        }
        for (auto it = m_transfers.begin(); it != m_transfers.end();) {
            Transfer& transfer = *it;
            if (!transfer.due || *transfer.due > now) {
                ++it;
                continue;
            }
            transfer.due.reset();
            // The second time a piece falls due, the process ends without destructors. By then the
            // requestor holds the whole text in one piece but never sees the empty piece that
            // would finish it.
            if (m_misbehaviour == Misbehaviour::die && transfer.piecesSent > 0)
                std::_Exit(0);
            std::string piece;
            if (m_misbehaviour == Misbehaviour::incrForever) {
                piece.assign(kEndlessPiece, 'x');
            } else {
                // Dripping "abc" sends "a", "b", "c" and then an empty piece. Otherwise the whole
                // text goes first and the empty piece next, because the offset has reached the
                // end.
                const size_t length = m_misbehaviour == Misbehaviour::drip ? 1 : transfer.data.size();
                piece = transfer.data.substr(std::min(transfer.offset, transfer.data.size()), length);
                transfer.offset += piece.size();
            }
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property,
                                transfer.type, 8, uint32_t(piece.size()), piece.data());
            xcb_flush(m_connection);
            ++transfer.piecesSent;
            // The empty piece ends the transfer.
            if (piece.empty())
                it = m_transfers.erase(it);
            else
                ++it;
        }
    }

    std::string m_text;
    int m_repeat = 1;
    std::string m_html;
    Misbehaviour m_misbehaviour = Misbehaviour::none;
    std::string m_in;
    bool m_withWindow = false;
    bool m_keep = false;
    uint8_t m_fixesNotify = 0;
    std::chrono::milliseconds m_copyAfter{0};
    std::chrono::milliseconds m_answerAfter{0};

    xcb_connection_t* m_connection = nullptr;
    xcb_key_symbols_t* m_keys = nullptr;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE, m_targets = XCB_ATOM_NONE, m_utf8 = XCB_ATOM_NONE,
               m_plainUtf8 = XCB_ATOM_NONE, m_htmlAtom = XCB_ATOM_NONE, m_incr = XCB_ATOM_NONE,
               m_inAtom = XCB_ATOM_NONE;
    bool m_announced = false;
    std::optional<Clock::time_point> m_copyDue;
    std::vector<Transfer> m_transfers;
};

} // namespace

int main(int argc, char** argv) {
    Owner owner;
    if (!owner.start(argc, argv)) {
        std::fprintf(stderr, "clipboard owner: no X display\n");
        return 1;
    }
    return owner.run();
}
