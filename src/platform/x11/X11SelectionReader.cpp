#include "X11SelectionReader.h"

#include "platform/x11/CaptureDisplay.h"
#include "platform/x11/X11ClientProcess.h"
#include "platform/x11/X11Connection.h"

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>

namespace vontel::platform {

namespace {

using Clock = std::chrono::steady_clock;

// Far more than any selection worth checking, small enough to keep a hostile owner from filling memory.
constexpr qsizetype kMaxSelectionBytes = 16 * 1024 * 1024;
// Every format of a clipboard together.
constexpr qsizetype kMaxContentBytes = 64 * 1024 * 1024;
constexpr uint32_t kReadChunkWords = 256 * 1024;
// The text targets, by preference; STRING is Latin-1, the bare MIME type UTF-8 as browsers use it.
constexpr std::array kTextTargets{"UTF8_STRING", "text/plain;charset=utf-8", "STRING", "text/plain"};

// Why a conversion brought nothing: the owner said no, did not answer in time, or offered too much.
enum class Failure { none, refused, unanswered, tooLarge };

class Reader {
public:
    Reader(const char* selection, std::chrono::milliseconds quiet, std::chrono::milliseconds whole,
           std::optional<quint32> at)
        : m_quiet(quiet), m_giveUpAt(Clock::now() + whole), m_time(at) {
        if (!m_display.isValid())
            return;
        xcb_connection_t* c = m_display.connection();
        m_selection = m_display.atom(selection);
        m_property = m_display.atom("VONTEL_TRANSFER");
        m_incr = m_display.atom("INCR");
        m_window = xcb_generate_id(c);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_display.root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    }
    ~Reader() {
        if (m_window != XCB_WINDOW_NONE) {
            xcb_destroy_window(m_display.connection(), m_window);
            xcb_flush(m_display.connection());
        }
    }

    SelectionText read(std::optional<quint32> ownerOf) {
        if (!m_display.isValid() || (ownerOf && !ownedByClientOf(*ownerOf)))
            return {};
        // An owner offering the bare MIME type offers one of these as well.
        for (const char* target : {kTextTargets[0], kTextTargets[1], kTextTargets[2]}) {
            const xcb_atom_t atom = m_display.atom(target);
            if (std::optional<QByteArray> bytes = convert(atom, atom))
                return {decoded(atom, *bytes), false};
            // An owner that did not answer one ask will not answer the next in time either.
            if (m_failure != Failure::refused)
                return {std::nullopt, true};
        }
        return {};
    }

    SelectionFormats readFormats() {
        SelectionFormats read;
        const xcb_window_t owner = m_display.isValid() ? currentOwner() : xcb_window_t(XCB_WINDOW_NONE);
        if (owner == XCB_WINDOW_NONE)
            return read;
        bool cut = false;
        const std::optional<QByteArray> list = convert(m_display.atom("TARGETS"), XCB_GET_PROPERTY_TYPE_ANY);
        if (!list) {
            read.ownerHoldsMore = m_failure != Failure::refused && currentOwner() == owner;
            return read;
        }
        const Targets targets = targetsOf(*list);
        qsizetype total = 0;
        if (targets.text) {
            if (std::optional<QByteArray> bytes = convert(*targets.text, *targets.text)) {
                read.text = decoded(*targets.text, *bytes);
                total += bytes->size();
            } else {
                cut = m_failure != Failure::refused;
            }
        }
        for (const auto& [atom, name] : targets.others) {
            if (cut)
                break;
            m_limit = std::min(kMaxSelectionBytes, kMaxContentBytes - total);
            std::optional<QByteArray> bytes = convert(atom, XCB_GET_PROPERTY_TYPE_ANY);
            if (bytes) {
                total += bytes->size();
                read.formats.emplace_back(name, std::move(*bytes));
                continue;
            }
            // A transfer given up midway may still be on its way into the property: no further ask.
            cut = m_failure != Failure::refused;
        }
        // An owner gone meanwhile (one that died midway) holds nothing more: what was read is all there is.
        read.ownerHoldsMore = cut && currentOwner() == owner;
        return read;
    }

private:
    struct Targets {
        std::optional<xcb_atom_t> text;
        std::vector<std::pair<xcb_atom_t, QByteArray>> others;
    };

    // The text target to read, and the other formats a program can take over (MIME types): one image
    // format where PNG is among them, as owners make every image format from one picture; none of the
    // protocol's own targets (TARGETS, TIMESTAMP, MULTIPLE), nor Qt's private image format.
    Targets targetsOf(const QByteArray& list) {
        xcb_connection_t* c = m_display.connection();
        std::vector<xcb_atom_t> atoms(size_t(list.size()) / sizeof(xcb_atom_t));
        if (!atoms.empty())
            std::memcpy(atoms.data(), list.constData(), atoms.size() * sizeof(xcb_atom_t));
        std::vector<xcb_get_atom_name_cookie_t> cookies;
        cookies.reserve(atoms.size());
        for (const xcb_atom_t atom : atoms)
            cookies.push_back(xcb_get_atom_name(c, atom));
        std::vector<std::pair<xcb_atom_t, QByteArray>> named;
        for (size_t i = 0; i < atoms.size(); ++i) {
            XcbReply<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(c, cookies[i], nullptr));
            if (name)
                named.emplace_back(atoms[i], QByteArray(xcb_get_atom_name_name(name.get()),
                                                        xcb_get_atom_name_name_length(name.get())));
        }
        Targets targets;
        for (const char* text : kTextTargets) {
            const auto found = std::find_if(named.begin(), named.end(), [text](const auto& n) { return n.second == text; });
            if (found != named.end()) {
                targets.text = found->first;
                break;
            }
        }
        const bool png = std::any_of(named.begin(), named.end(), [](const auto& n) { return n.second == "image/png"; });
        for (const auto& [atom, name] : named) {
            const bool text = std::any_of(kTextTargets.begin(), kTextTargets.end(),
                                          [&name](const char* t) { return name == t; });
            const bool otherImage = png && name.startsWith("image/") && name != "image/png";
            const bool seen = std::any_of(targets.others.begin(), targets.others.end(),
                                          [&name](const auto& o) { return o.second == name; });
            if (!text && !otherImage && !seen && name.contains('/') && name != "application/x-qt-image")
                targets.others.emplace_back(atom, name);
        }
        return targets;
    }

    static QString decoded(xcb_atom_t target, const QByteArray& bytes) {
        return target == XCB_ATOM_STRING ? stringText(bytes) : QString::fromUtf8(bytes);
    }

    xcb_window_t currentOwner() {
        return selectionOwner(m_display.connection(), m_selection);
    }

    // STRING is Latin-1, yet some applications (Chromium among them) answer it with UTF-8. Latin-1
    // text beyond ASCII is almost never valid UTF-8, so valid UTF-8 is taken as such.
    static QString stringText(const QByteArray& bytes) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(bytes);
        return utf8.hasError() ? QString::fromLatin1(bytes) : text;
    }

    bool ownedByClientOf(quint32 window) {
        xcb_connection_t* c = m_display.connection();
        return X11ClientProcess(c).sameApplication(selectionOwner(c, m_selection), window);
    }

    // Waits for the next event that accept takes, at most quiet from now and never past the whole
    // read's end (an owner handing tiny pieces over just within quiet would otherwise set the pace);
    // nullptr then.
    template <typename Accept>
    XcbReply<xcb_generic_event_t> next(Accept accept) {
        xcb_connection_t* c = m_display.connection();
        const Clock::time_point deadline = std::min(Clock::now() + m_quiet, m_giveUpAt);
        while (true) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                XcbReply<xcb_generic_event_t> held(event);
                if (accept(event))
                    return held;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0 || xcb_connection_has_error(c))
                return nullptr;
            pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&descriptor, 1, int(left.count()) + 1);
        }
    }

    // The property's whole value, deleted once read; nullopt on a type other than expected (any type but
    // none for XCB_GET_PROPERTY_TYPE_ANY), or past the read's bound.
    std::optional<QByteArray> take(xcb_atom_t expected, xcb_atom_t* type) {
        xcb_connection_t* c = m_display.connection();
        QByteArray bytes;
        for (uint32_t offset = 0;;) {
            XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
                c, xcb_get_property(c, 0, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, offset, kReadChunkWords),
                nullptr));
            if (!reply)
                return failed(Failure::refused);
            *type = reply->type;
            // No type: there is no such property.
            const bool taken =
                reply->type == expected || reply->type == m_incr || expected == XCB_GET_PROPERTY_TYPE_ANY;
            if (reply->type == XCB_ATOM_NONE || !taken)
                return failed(Failure::refused);
            bytes.append(static_cast<const char*>(xcb_get_property_value(reply.get())),
                         xcb_get_property_value_length(reply.get()));
            if (bytes.size() > m_limit)
                return failed(Failure::tooLarge);
            if (reply->bytes_after == 0)
                break;
            offset += uint32_t(xcb_get_property_value_length(reply.get())) / 4;
        }
        // Deleting it tells an owner handing the text over in pieces to send the next one.
        xcb_delete_property(c, m_window, m_property);
        xcb_flush(c);
        return bytes;
    }

    // The time every request of this read carries. Asked of the server where the read was given none: a
    // change to our own window, reported with the server's time, which is later than any ownership taken
    // before the read (a copy just made); CurrentTime where the server does not answer in time.
    xcb_timestamp_t time() {
        if (m_time)
            return *m_time;
        xcb_connection_t* c = m_display.connection();
        const xcb_atom_t stamp = m_display.atom("VONTEL_TIME_STAMP");
        xcb_change_property(c, XCB_PROP_MODE_APPEND, m_window, stamp, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(c);
        const auto changed = next([this, stamp](const xcb_generic_event_t* event) {
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            return change->window == m_window && change->atom == stamp;
        });
        m_time = changed ? reinterpret_cast<const xcb_property_notify_event_t*>(changed.get())->time
                         : xcb_timestamp_t(XCB_CURRENT_TIME);
        return *m_time;
    }

    std::optional<QByteArray> failed(Failure why) {
        m_failure = why;
        return std::nullopt;
    }

    // The owner's answer for target, of the type expected; m_failure says why when there is none.
    std::optional<QByteArray> convert(xcb_atom_t target, xcb_atom_t expected) {
        m_failure = Failure::none;
        xcb_connection_t* c = m_display.connection();
        xcb_delete_property(c, m_window, m_property);
        xcb_convert_selection(c, m_window, m_selection, target, m_property, time());
        xcb_flush(c);
        // A late answer to an earlier ask that timed out names that ask's target: it is not this one's.
        const auto notified = next([this, target](const xcb_generic_event_t* event) {
            if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                return false;
            const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
            return notify->requestor == m_window && notify->target == target;
        });
        if (!notified)
            return failed(Failure::unanswered);
        if (reinterpret_cast<xcb_selection_notify_event_t*>(notified.get())->property == XCB_ATOM_NONE)
            return failed(Failure::refused);

        xcb_atom_t type = XCB_ATOM_NONE;
        std::optional<QByteArray> first = take(expected, &type);
        if (!first || type != m_incr)
            return first;
        // In pieces: each new value of the property is the next piece, an empty one the end.
        QByteArray whole;
        while (true) {
            const auto piece = next([this](const xcb_generic_event_t* event) {
                if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                return change->window == m_window && change->atom == m_property &&
                       change->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!piece)
                return failed(Failure::unanswered);
            std::optional<QByteArray> bytes = take(expected, &type);
            if (!bytes)
                return std::nullopt;
            if (type == m_incr || (expected != XCB_GET_PROPERTY_TYPE_ANY && type != expected))
                return failed(Failure::refused);
            if (bytes->isEmpty())
                return whole;
            whole.append(*bytes);
            if (whole.size() > m_limit)
                return failed(Failure::tooLarge);
        }
    }

    CaptureDisplay m_display;
    std::chrono::milliseconds m_quiet;
    Clock::time_point m_giveUpAt;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
    xcb_atom_t m_incr = XCB_ATOM_NONE;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    std::optional<xcb_timestamp_t> m_time;
    Failure m_failure = Failure::none;
    qsizetype m_limit = kMaxSelectionBytes;
};

} // namespace

std::optional<QString> readSelectionText(const char* selection, std::chrono::milliseconds quiet,
                                         std::optional<quint32> ownerOf, std::chrono::milliseconds whole,
                                         std::optional<quint32> at) {
    return Reader(selection, quiet, whole, at).read(ownerOf).text;
}

SelectionText readSelectionTextOrSilence(const char* selection, std::chrono::milliseconds quiet,
                                         std::chrono::milliseconds whole, std::optional<quint32> at) {
    return Reader(selection, quiet, whole, at).read(std::nullopt);
}

SelectionFormats readSelectionFormats(const char* selection, std::chrono::milliseconds quiet,
                                      std::chrono::milliseconds whole, std::optional<quint32> at) {
    return Reader(selection, quiet, whole, at).readFormats();
}

} // namespace vontel::platform
