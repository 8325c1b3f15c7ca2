// GLib's headers use "signals" as a name, which Qt defines as a keyword: they come first.
#include <atspi/atspi.h>
#include <gio/gio.h>

#include "AtspiAccessibility.h"

#include "platform/atspi/AtspiElement.h"
#include "platform/atspi/AtspiTree.h"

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
// Looking through a window for what it shows, when its focused element tells nothing.
constexpr std::chrono::milliseconds kWindowLookLimit = 500ms;
// The last focused element of this many applications is remembered.
constexpr std::size_t kRememberedApplications = 16;

using atspitree::failed;
using atspitree::Ref;

// The rank of a focused element: one with text above one without, and a container (a terminal's view,
// a PDF viewer's document) above a page tab or a menu. Qt's current tab says it is focused too.
constexpr int kTextRank = 2;
int focusRank(AtspiAccessible* accessible) {
    if (atspitree::hasTextInterface(accessible))
        return kTextRank;
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(accessible, &error);
    return failed(error) || isTabOrMenuRole(role) ? 0 : 1;
}

// A focused element and its rank.
struct Focused {
    Ref element;
    int rank = -1;
};

// Shallower elements of some toolkits report the focused state too (Qt's current tab, a table cell
// around an editor): the element that holds the text is the deepest focused one of the highest rank
// that shows.
class FocusChoice {
public:
    void offer(AtspiAccessible* accessible, int depth) {
        m_offered.push_back({addRef(accessible), focusRank(accessible), depth});
    }
    // ancestorsShown: every offer's ancestors are known to show, as the walk through what shows finds them.
    Focused take(bool ancestorsShown) {
        std::stable_sort(m_offered.begin(), m_offered.end(), [](const Offer& a, const Offer& b) {
            return a.rank != b.rank ? a.rank > b.rank : a.depth > b.depth;
        });
        for (Offer& offer : m_offered) {
            if (ancestorsShown || atspitree::shownWindowOf(offer.element.get()))
                return Focused{std::move(offer.element), offer.rank};
        }
        return Focused{};
    }

private:
    struct Offer {
        Ref element;
        int rank;
        int depth;
    };
    std::vector<Offer> m_offered;
};

constexpr int kMaxFocusedMatches = 64;

// Applications that implement Collection answer in one call; nullopt when this one does not.
std::optional<Focused> focusedByCollection(AtspiAccessible* root) {
    // A hidden tab's editor may still say it is focused: only what is showing counts.
    std::optional<std::vector<Ref>> matches =
        atspitree::matchesBelow(root, {ATSPI_STATE_FOCUSED, ATSPI_STATE_SHOWING}, std::nullopt, kMaxFocusedMatches);
    if (!matches)
        return std::nullopt;
    // Canonical order lists an element before its descendants: a later match is never shallower.
    FocusChoice choice;
    for (std::size_t i = 0; i < matches->size(); ++i)
        choice.offer((*matches)[i].get(), int(i));
    // What a hidden panel holds matches too.
    return choice.take(false);
}

// Breadth first through what is showing, bounded in nodes and time.
Focused focusedByWalk(AtspiAccessible* root, atspitree::Deadline deadline) {
    const bool byVisibility = atspitree::showsOnlyItsWindows(root);
    std::deque<std::pair<Ref, int>> queue;
    queue.emplace_back(addRef(root), 0);
    FocusChoice choice;
    int visited = 0;
    while (!queue.empty() && visited < atspitree::kMaxWalkedNodes && std::chrono::steady_clock::now() < deadline) {
        auto [node, depth] = std::move(queue.front());
        queue.pop_front();
        ++visited;
        const bool shows = atspitree::showing(node.get(), byVisibility);
        if (shows && hasState(node.get(), ATSPI_STATE_FOCUSED))
            choice.offer(node.get(), depth);
        if (node.get() != root && !shows)
            continue;
        for (Ref& child : atspitree::children(node.get(), deadline))
            queue.emplace_back(std::move(child), depth + 1);
    }
    return choice.take(true);
}

Focused focusedWithin(AtspiAccessible* window, atspitree::Deadline deadline) {
    // An application that answers the collection query has said where its focus is, even when nowhere.
    if (auto found = focusedByCollection(window))
        return std::move(*found);
    return focusedByWalk(window, deadline);
}

// The focused element that shows in the windows of the focus, searched for within a bound.
Focused searchFocus(std::optional<qint64> processId, qint64 ownProcess) {
    const auto deadline = std::chrono::steady_clock::now() + kSearchLimit;
    for (const Ref& window : atspitree::windowsOfTheFocus(processId, ownProcess, deadline)) {
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        if (Focused found = focusedWithin(window.get(), deadline); found.element)
            return found;
    }
    return Focused{};
}

// A connection of our own to the session bus, through GLib as the library's own are. Remade when the bus
// went away.
GObjectRef<GDBusConnection> sessionBus() {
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
    return connection ? addRef(connection) : nullptr;
}

// The reply, or null when the bus or the launcher did not answer as expected. Takes parameters.
GVariant* busCall(const char* interface, const char* method, GVariant* parameters, const char* replyType) {
    const GObjectRef<GDBusConnection> bus = sessionBus();
    if (!bus) {
        if (parameters)
            g_variant_unref(g_variant_ref_sink(parameters));
        return nullptr;
    }
    return g_dbus_connection_call_sync(bus.get(), kBusService, kBusPath, interface, method, parameters,
                                       G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, int(kCallTimeout.count()),
                                       nullptr, nullptr);
}

} // namespace

// Remembers, per application, the element whose focus event came last. An entry is a hint: it is
// used only while the element still says it is focused.
class AtspiAccessibility::FocusTracker {
public:
    FocusTracker() = default;
    ~FocusTracker() {
        if (m_listener)
            atspi_event_listener_deregister(m_listener.get(), kFocusEvent, nullptr);
    }
    FocusTracker(const FocusTracker&) = delete;
    FocusTracker& operator=(const FocusTracker&) = delete;

    void start() {
        if (m_listener)
            return;
        m_listener.reset(atspi_event_listener_new(&FocusTracker::onEvent, this, nullptr));
        GError* error = nullptr;
        if (!atspi_event_listener_register(m_listener.get(), kFocusEvent, &error) || failed(error))
            m_listener.reset();
    }

    void remember(AtspiAccessible* accessible) {
        forget(applicationOf(accessible));
        m_entries.insert(m_entries.begin(), addRef(accessible));
        if (m_entries.size() > kRememberedApplications)
            m_entries.pop_back();
    }

    // The newest remembered element of that process (of any other but ours, without one) that is still
    // focused and shows in an active window.
    Ref focused(std::optional<qint64> processId, qint64 ownProcess) {
        // Copies first: a call below may deliver events, which change the list.
        std::vector<Ref> entries;
        for (const Ref& entry : m_entries)
            entries.push_back(addRef(entry.get()));
        for (Ref& entry : entries) {
            GError* error = nullptr;
            const qint64 pid = atspi_accessible_get_process_id(entry.get(), &error);
            // Our own windows never hold the selection.
            if (failed(error) || pid == ownProcess || (processId && pid != *processId))
                continue;
            atspi_accessible_clear_cache(entry.get());
            if (!hasState(entry.get(), ATSPI_STATE_FOCUSED) || hasState(entry.get(), ATSPI_STATE_DEFUNCT))
                return Ref();
            // Chromium's element keeps its focused state after its window is left.
            Ref window = atspitree::shownWindowOf(entry.get());
            if (window && hasState(window.get(), ATSPI_STATE_ACTIVE))
                return std::move(entry);
            // Only the application's newest element can hold its focus.
            return Ref();
        }
        return Ref();
    }

private:
    static constexpr const char* kFocusEvent = "object:state-changed:focused";

    static const void* applicationOf(AtspiAccessible* accessible) { return accessible->parent.app; }

    void forget(const void* application) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (applicationOf(it->get()) == application) {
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
            if (applicationOf(it->get()) == applicationOf(accessible)) {
                if (it->get() == accessible)
                    m_entries.erase(it);
                return;
            }
        }
    }

    GObjectRef<AtspiEventListener> m_listener;
    std::vector<Ref> m_entries; // newest first, one per application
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
    const auto element = [](Ref found) {
        return std::make_unique<AtspiElement>(found.release(), std::chrono::steady_clock::now() + kReadLimit);
    };
    // Our own windows never hold the selection.
    const qint64 ownProcess = m_programProcess;
    Focused followed;
    if (processId != ownProcess) {
        followed.element = m_focus->focused(processId, ownProcess);
        if (followed.element) {
            followed.rank = focusRank(followed.element.get());
            if (followed.rank >= kTextRank)
                return element(std::move(followed.element));
        }
    }
    // The last focus event may be a list's: Qt sends them for a list's current entry while the text
    // beside it holds the focus. Text that says it is focused in the window answers for it.
    Focused searched = searchFocus(processId, ownProcess);
    if (searched.element && searched.rank > followed.rank) {
        // Until its focus moves, the next capture asks this element directly.
        m_focus->remember(searched.element.get());
        return element(std::move(searched.element));
    }
    if (followed.element)
        return element(std::move(followed.element));
    return nullptr;
}

std::optional<WindowText> AtspiAccessibility::textOfActiveWindow(std::optional<qint64> processId) {
    if (!ensureInitialised() || processId == m_programProcess)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + kWindowLookLimit;
    return atspitree::textShownIn(atspitree::windowsOfTheFocus(processId, m_programProcess, deadline), deadline);
}

} // namespace vontel::platform
