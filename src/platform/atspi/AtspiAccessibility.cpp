// GLib's headers use "signals" as a name, which Qt defines as a keyword: they come first.
#include <atspi/atspi.h>
#include <gio/gio.h>

#include "AtspiAccessibility.h"

#include "platform/atspi/AtspiElement.h"

#include <chrono>
#include <deque>
#include <unistd.h>

namespace vontel::platform {

using namespace std::chrono_literals;

namespace {

constexpr char kBusService[] = "org.a11y.Bus";
constexpr char kBusPath[] = "/org/a11y/bus";
constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
constexpr char kStatusInterface[] = "org.a11y.Status";
constexpr char kIsEnabled[] = "IsEnabled";

// Each call to another application may hang; the whole search for the focus is bounded too.
constexpr std::chrono::milliseconds kCallTimeout = 500ms;
constexpr std::chrono::milliseconds kSearchLimit = 1500ms;
// What the capture then reads of the element found and its ancestors takes a few milliseconds from an
// application that answers; one that stops answering mid-way would otherwise cost a time-out per read.
constexpr std::chrono::milliseconds kReadLimit = 1500ms;
// Past this many nodes a tree is too large to walk one call at a time.
constexpr int kMaxVisitedNodes = 4000;
constexpr int kMaxChildrenPerNode = 500;
constexpr int kMaxFocusedMatches = 64;
constexpr int kMaxWindowDepth = 64;
// The last focused element of this many applications is remembered.
constexpr std::size_t kRememberedApplications = 16;

bool failed(GError*& error) {
    if (!error)
        return false;
    g_error_free(error);
    error = nullptr;
    return true;
}

// A reference that is released with its scope.
struct Ref {
    explicit Ref(AtspiAccessible* a = nullptr) : accessible(a) {}
    ~Ref() {
        if (accessible)
            g_object_unref(accessible);
    }
    Ref(Ref&& other) noexcept : accessible(std::exchange(other.accessible, nullptr)) {}
    Ref& operator=(Ref&& other) noexcept {
        std::swap(accessible, other.accessible);
        return *this;
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    AtspiAccessible* take() { return std::exchange(accessible, nullptr); }
    AtspiAccessible* accessible;
};

// Stops at the deadline: an application that stops answering costs a time-out per child.
std::vector<Ref> children(AtspiAccessible* accessible, std::chrono::steady_clock::time_point deadline) {
    std::vector<Ref> result;
    GError* error = nullptr;
    const int count = atspi_accessible_get_child_count(accessible, &error);
    if (failed(error) || count <= 0)
        return result;
    for (int i = 0; i < std::min(count, kMaxChildrenPerNode) && std::chrono::steady_clock::now() < deadline; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible, i, &error);
        if (failed(error)) {
            if (child)
                g_object_unref(child);
            continue;
        }
        if (child)
            result.emplace_back(child);
    }
    return result;
}

// GTK 4 (4.8) says "showing" of its windows only, not of what they hold: what is visible counts there,
// as GTK moves the focus out of what it stops showing.
bool showsOnlyItsWindows(AtspiAccessible* accessible) {
    // The application's root answers what toolkit it is.
    GError* error = nullptr;
    Ref application(atspi_accessible_get_application(accessible, &error));
    if (failed(error) || !application.accessible)
        return false;
    gchar* name = atspi_accessible_get_toolkit_name(application.accessible, &error);
    if (failed(error) || !name) {
        g_free(name);
        return false;
    }
    const bool gtk = g_ascii_strcasecmp(name, "GTK") == 0;
    g_free(name);
    if (!gtk)
        return false;
    gchar* version = atspi_accessible_get_toolkit_version(application.accessible, &error);
    if (failed(error) || !version) {
        g_free(version);
        return false;
    }
    const bool four = g_str_has_prefix(version, "4.");
    g_free(version);
    return four;
}

// Whether accessible shows, by its state, or where its toolkit does not say so, by being visible.
bool showing(AtspiAccessible* accessible, bool byVisibility) {
    return hasState(accessible, ATSPI_STATE_SHOWING) || (byVisibility && hasState(accessible, ATSPI_STATE_VISIBLE));
}

bool hasTextInterface(AtspiAccessible* accessible) {
    AtspiText* text = atspi_accessible_get_text_iface(accessible);
    if (!text)
        return false;
    g_object_unref(text);
    return true;
}

// The rank of a focused element: one with text above one without, and a container (a terminal's view,
// a PDF viewer's document) above a page tab or a menu. Qt's current tab says it is focused too.
int focusRank(AtspiAccessible* accessible) {
    if (hasTextInterface(accessible))
        return 2;
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(accessible, &error);
    return failed(error) || isTabOrMenuRole(role) ? 0 : 1;
}

// Shallower elements of some toolkits report the focused state too (Qt's current tab, a table cell
// around an editor): the element that holds the text is the deepest focused one of the highest rank.
class FocusChoice {
public:
    void offer(AtspiAccessible* accessible, int depth) {
        const int rank = focusRank(accessible);
        if (m_best.accessible && (m_rank > rank || (m_rank == rank && m_depth >= depth)))
            return;
        m_best = Ref(static_cast<AtspiAccessible*>(g_object_ref(accessible)));
        m_rank = rank;
        m_depth = depth;
    }
    Ref take() { return std::move(m_best); }

private:
    Ref m_best;
    int m_rank = -1;
    int m_depth = -1;
};

// Applications that implement Collection answer in one call; nullopt when this one does not.
std::optional<Ref> focusedByCollection(AtspiAccessible* root) {
    AtspiCollection* collection = atspi_accessible_get_collection_iface(root);
    if (!collection)
        return std::nullopt;
    AtspiStateSet* states = atspi_state_set_new(nullptr);
    // A hidden tab's editor may still say it is focused: only what is showing counts.
    atspi_state_set_add(states, ATSPI_STATE_FOCUSED);
    atspi_state_set_add(states, ATSPI_STATE_SHOWING);
    AtspiMatchRule* rule = atspi_match_rule_new(states, ATSPI_Collection_MATCH_ALL, nullptr,
                                                ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_ALL,
                                                nullptr, ATSPI_Collection_MATCH_ALL, FALSE);
    GError* error = nullptr;
    GArray* matches = atspi_collection_get_matches(collection, rule, ATSPI_Collection_SORT_ORDER_CANONICAL,
                                                   kMaxFocusedMatches, TRUE, &error);
    g_object_unref(rule);
    g_object_unref(states);
    g_object_unref(collection);
    if (failed(error)) {
        if (matches)
            g_array_free(matches, TRUE);
        return std::nullopt;
    }
    // Canonical order lists an element before its descendants: a later match is never shallower.
    FocusChoice choice;
    if (matches) {
        for (guint i = 0; i < matches->len; ++i) {
            Ref match(g_array_index(matches, AtspiAccessible*, i));
            if (match.accessible)
                choice.offer(match.accessible, int(i));
        }
        g_array_free(matches, TRUE);
    }
    return choice.take();
}

// Breadth first through what is showing, bounded in nodes and time.
Ref focusedByWalk(AtspiAccessible* root, std::chrono::steady_clock::time_point deadline) {
    const bool byVisibility = showsOnlyItsWindows(root);
    std::deque<std::pair<Ref, int>> queue;
    queue.emplace_back(Ref(static_cast<AtspiAccessible*>(g_object_ref(root))), 0);
    FocusChoice choice;
    int visited = 0;
    while (!queue.empty() && visited < kMaxVisitedNodes && std::chrono::steady_clock::now() < deadline) {
        auto [node, depth] = std::move(queue.front());
        queue.pop_front();
        ++visited;
        const bool shows = showing(node.accessible, byVisibility);
        if (shows && hasState(node.accessible, ATSPI_STATE_FOCUSED))
            choice.offer(node.accessible, depth);
        if (node.accessible != root && !shows)
            continue;
        for (Ref& child : children(node.accessible, deadline))
            queue.emplace_back(std::move(child), depth + 1);
    }
    return choice.take();
}

Ref focusedWithin(AtspiAccessible* window, std::chrono::steady_clock::time_point deadline) {
    // An application that answers the collection query has said where its focus is, even when nowhere.
    if (auto found = focusedByCollection(window))
        return std::move(*found);
    return focusedByWalk(window, deadline);
}

// The top-level window holding accessible: its ancestor just below the application.
Ref windowOf(AtspiAccessible* accessible) {
    Ref current(static_cast<AtspiAccessible*>(g_object_ref(accessible)));
    for (int depth = 0; depth < kMaxWindowDepth; ++depth) {
        GError* error = nullptr;
        Ref parent(atspi_accessible_get_parent(current.accessible, &error));
        if (failed(error) || !parent.accessible)
            return Ref();
        const AtspiRole role = atspi_accessible_get_role(parent.accessible, &error);
        if (failed(error))
            return Ref();
        if (role == ATSPI_ROLE_APPLICATION)
            return current;
        current = std::move(parent);
    }
    return Ref();
}

// An element that still says it is focused may sit in a window that is no longer active (Chromium's
// keeps the state after its window is left).
bool inActiveWindow(AtspiAccessible* accessible) {
    Ref window = windowOf(accessible);
    if (!window.accessible)
        return false;
    atspi_accessible_clear_cache(window.accessible);
    return hasState(window.accessible, ATSPI_STATE_ACTIVE);
}

// A connection of our own to the session bus, through GLib as the library's own are. Remade when the bus
// went away.
GDBusConnection* sessionBus() {
    static GDBusConnection* connection = nullptr;
    if (connection && g_dbus_connection_is_closed(connection))
        g_clear_object(&connection);
    if (!connection) {
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (address) {
            connection = g_dbus_connection_new_for_address_sync(
                address,
                GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                     G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, nullptr);
            g_free(address);
        }
    }
    return connection ? G_DBUS_CONNECTION(g_object_ref(connection)) : nullptr;
}

// The reply, or null when the bus or the launcher did not answer as expected. Takes parameters.
GVariant* busCall(const char* interface, const char* method, GVariant* parameters, const char* replyType) {
    GDBusConnection* bus = sessionBus();
    if (!bus) {
        if (parameters)
            g_variant_unref(g_variant_ref_sink(parameters));
        return nullptr;
    }
    GVariant* reply = g_dbus_connection_call_sync(bus, kBusService, kBusPath, interface, method, parameters,
                                                  G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE,
                                                  int(kCallTimeout.count()), nullptr, nullptr);
    g_object_unref(bus);
    return reply;
}

} // namespace

// Remembers, per application, the element whose focus event came last. An entry is a hint: it is
// used only while the element still says it is focused.
class AtspiAccessibility::FocusTracker {
public:
    FocusTracker() = default;
    ~FocusTracker() {
        if (m_listener) {
            atspi_event_listener_deregister(m_listener, kFocusEvent, nullptr);
            g_object_unref(m_listener);
        }
        for (Entry& entry : m_entries)
            g_object_unref(entry.accessible);
    }
    FocusTracker(const FocusTracker&) = delete;
    FocusTracker& operator=(const FocusTracker&) = delete;

    void start() {
        if (m_listener)
            return;
        m_listener = atspi_event_listener_new(&FocusTracker::onEvent, this, nullptr);
        GError* error = nullptr;
        if (!atspi_event_listener_register(m_listener, kFocusEvent, &error) || failed(error)) {
            g_object_unref(m_listener);
            m_listener = nullptr;
        }
    }

    void remember(AtspiAccessible* accessible) {
        forget(applicationOf(accessible));
        m_entries.insert(m_entries.begin(), Entry{static_cast<AtspiAccessible*>(g_object_ref(accessible))});
        if (m_entries.size() > kRememberedApplications) {
            g_object_unref(m_entries.back().accessible);
            m_entries.pop_back();
        }
    }

    // The newest remembered element of that process (of any other but ours, without one) that is still
    // focused in an active window.
    Ref focused(std::optional<qint64> processId, qint64 ownProcess) {
        // Copies first: a call below may deliver events, which change the list.
        std::vector<Ref> entries;
        for (const Entry& entry : m_entries)
            entries.emplace_back(static_cast<AtspiAccessible*>(g_object_ref(entry.accessible)));
        for (Ref& entry : entries) {
            GError* error = nullptr;
            const qint64 pid = atspi_accessible_get_process_id(entry.accessible, &error);
            // Our own windows never hold the selection.
            if (failed(error) || pid == ownProcess || (processId && pid != *processId))
                continue;
            atspi_accessible_clear_cache(entry.accessible);
            if (hasState(entry.accessible, ATSPI_STATE_FOCUSED) &&
                showing(entry.accessible, showsOnlyItsWindows(entry.accessible)) &&
                !hasState(entry.accessible, ATSPI_STATE_DEFUNCT) && inActiveWindow(entry.accessible))
                return std::move(entry);
            // Only the application's newest element can hold its focus.
            return Ref();
        }
        return Ref();
    }

private:
    struct Entry {
        AtspiAccessible* accessible;
    };
    static constexpr const char* kFocusEvent = "object:state-changed:focused";

    static const void* applicationOf(AtspiAccessible* accessible) { return accessible->parent.app; }

    void forget(const void* application) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (applicationOf(it->accessible) == application) {
                g_object_unref(it->accessible);
                m_entries.erase(it);
                return;
            }
        }
    }

    static void onEvent(AtspiEvent* event, void* data) {
        auto* self = static_cast<FocusTracker*>(data);
        if (event->source) {
            if (event->detail1)
                self->remember(event->source);
            else if (!self->m_entries.empty())
                self->forgetIfNewest(event->source);
        }
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    }

    void forgetIfNewest(AtspiAccessible* accessible) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (applicationOf(it->accessible) == applicationOf(accessible)) {
                if (it->accessible == accessible) {
                    g_object_unref(it->accessible);
                    m_entries.erase(it);
                }
                return;
            }
        }
    }

    AtspiEventListener* m_listener = nullptr;
    std::vector<Entry> m_entries; // newest first, one per application
};

AtspiAccessibility::AtspiAccessibility() : AtspiAccessibility(::getpid()) {}

AtspiAccessibility::AtspiAccessibility(qint64 programProcess)
    : m_programProcess(programProcess), m_focus(std::make_unique<FocusTracker>()) {}

AtspiAccessibility::~AtspiAccessibility() = default;

bool AtspiAccessibility::isTrusted() {
    GVariant* address = busCall(kBusService, "GetAddress", nullptr, "(s)");
    if (!address)
        return false;
    const gchar* addressText = nullptr;
    g_variant_get(address, "(&s)", &addressText);
    const bool hasAddress = addressText && *addressText;
    g_variant_unref(address);
    if (!hasAddress)
        return false;
    GVariant* enabled =
        busCall(kPropertiesInterface, "Get", g_variant_new("(ss)", kStatusInterface, kIsEnabled), "(v)");
    if (!enabled)
        return false;
    GVariant* value = nullptr;
    g_variant_get(enabled, "(v)", &value);
    const bool trusted = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
    g_variant_unref(value);
    g_variant_unref(enabled);
    // From now on applications tell us where their focus goes.
    if (trusted && ensureInitialised())
        m_focus->start();
    return trusted;
}

bool AtspiAccessibility::enableToolkitAccessibility() {
    GVariant* reply = busCall(kPropertiesInterface, "Set",
                              g_variant_new("(ssv)", kStatusInterface, kIsEnabled, g_variant_new_boolean(TRUE)), "()");
    if (!reply)
        return false;
    g_variant_unref(reply);
    return true;
}

bool AtspiAccessibility::ensureInitialised() {
    // libatspi connects once per process: after a failed connection it reports itself initialised, and any
    // call then aborts the process. So the first outcome holds for every instance, for good.
    enum class State { NotTried, Ready, Unavailable };
    static State state = State::NotTried;
    if (state == State::NotTried) {
        state = atspi_init() > 1 ? State::Unavailable : State::Ready;
        if (state == State::Ready)
            atspi_set_timeout(int(kCallTimeout.count()), int(kCallTimeout.count()));
    }
    return state == State::Ready;
}

std::unique_ptr<AccessibleElement> AtspiAccessibility::focusedElement(std::optional<qint64> processId) {
    if (!ensureInitialised())
        return nullptr;
    m_focus->start();
    // Our own windows never hold the selection.
    const qint64 ownProcess = m_programProcess;
    if (processId != ownProcess) {
        Ref followed = m_focus->focused(processId, ownProcess);
        if (followed.accessible)
            return std::make_unique<AtspiElement>(followed.take(), std::chrono::steady_clock::now() + kReadLimit);
    }

    const auto deadline = std::chrono::steady_clock::now() + kSearchLimit;
    Ref desktop(atspi_get_desktop(0));
    if (!desktop.accessible)
        return nullptr;

    // With the window's process known, only that application counts: when it is not on the bus, the
    // active window is not accessible, and another application's stale active state must not stand in.
    std::vector<Ref> candidates;
    for (Ref& app : children(desktop.accessible, deadline)) {
        GError* error = nullptr;
        const qint64 pid = atspi_accessible_get_process_id(app.accessible, &error);
        if (failed(error) || pid == ownProcess || (processId && pid != *processId))
            continue;
        // What libatspi remembers of the tree may be stale: states and children are asked afresh. Turning
        // its cache off instead would hang: it handles state events inside our calls and, with nothing
        // cached, asks the application again from within that handling.
        atspi_accessible_clear_cache(app.accessible);
        candidates.push_back(std::move(app));
    }

    const auto found = [&](Ref element) {
        // Until its focus moves, the next capture asks this element directly.
        m_focus->remember(element.accessible);
        return std::make_unique<AtspiElement>(element.take(), std::chrono::steady_clock::now() + kReadLimit);
    };
    for (const Ref& app : candidates) {
        std::vector<Ref> windows = children(app.accessible, deadline);
        bool marksActive = false;
        for (const Ref& window : windows) {
            if (std::chrono::steady_clock::now() >= deadline)
                return nullptr;
            if (!hasState(window.accessible, ATSPI_STATE_ACTIVE))
                continue;
            marksActive = true;
            if (Ref element = focusedWithin(window.accessible, deadline); element.accessible)
                return found(std::move(element));
        }
        // The application of the active window may not mark its window active; one that does has said
        // where its focus is, and an element of another of its windows is not it.
        if (processId && !marksActive) {
            for (const Ref& window : windows) {
                if (std::chrono::steady_clock::now() >= deadline)
                    return nullptr;
                if (Ref element = focusedWithin(window.accessible, deadline); element.accessible)
                    return found(std::move(element));
            }
        }
    }
    return nullptr;
}

} // namespace vontel::platform
