#include "AtspiTree.h"

#include "platform/atspi/AtspiElement.h"

#include <deque>

namespace vontel::platform::atspitree {

namespace {

constexpr int kMaxChildrenPerNode = 500;
// Deeper than any toolkit nests an element in its window; a longer chain is a cycle in a broken tree.
constexpr int kMaxWindowDepth = 64;
// Elements that say they hold the focus, and terminals, in one window: more are a broken tree.
constexpr int kMaxFocusedMatches = 64;
constexpr int kMaxTerminalMatches = 8;

// The ancestors of an element below its top-level window, nearest first, and that window, the ancestor
// just below the application.
struct Ancestry {
    Ref window;
    std::vector<Ref> between;
};

bool isWindowRole(AtspiAccessible* accessible) {
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(accessible, &error);
    return !failed(error) && (role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_WINDOW || role == ATSPI_ROLE_DIALOG);
}

std::optional<Ancestry> ancestryOf(AtspiAccessible* accessible, Deadline deadline) {
    Ancestry ancestry;
    Ref current = addRef(accessible);
    for (int depth = 0; depth < kMaxWindowDepth && std::chrono::steady_clock::now() < deadline; ++depth) {
        GError* error = nullptr;
        Ref parent(atspi_accessible_get_parent(current.get(), &error));
        if (failed(error))
            return std::nullopt;
        if (!parent) {
            // LibreOffice's document window stands on the bus beside the window its toolkit shows, with
            // no parent: the way up from its text ends there.
            if (!isWindowRole(current.get()))
                return std::nullopt;
            ancestry.window = std::move(current);
            return ancestry;
        }
        const AtspiRole role = atspi_accessible_get_role(parent.get(), &error);
        if (failed(error))
            return std::nullopt;
        if (role == ATSPI_ROLE_APPLICATION) {
            ancestry.window = std::move(current);
            return ancestry;
        }
        if (current.get() != accessible)
            ancestry.between.push_back(std::move(current));
        current = std::move(parent);
    }
    return std::nullopt;
}

// The accessible's states, read once; empty when they cannot be read.
class States {
public:
    explicit States(AtspiAccessible* accessible) : m_states(atspi_accessible_get_state_set(accessible)) {}
    bool has(AtspiStateType state) const { return m_states && atspi_state_set_contains(m_states.get(), state); }
    // Text the user can change: Qt's read-only fields say they are editable as well.
    bool editable() const { return has(ATSPI_STATE_EDITABLE) && !has(ATSPI_STATE_READ_ONLY); }

private:
    GObjectRef<AtspiStateSet> m_states;
};

bool isTerminal(AtspiAccessible* accessible) {
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(accessible, &error);
    return !failed(error) && role == ATSPI_ROLE_TERMINAL;
}

// Through the window's own search, where its application answers one: false when it does not.
bool lookThroughByMatches(AtspiAccessible* window, WindowText& shown) {
    std::optional<std::vector<Ref>> focused =
        matchesBelow(window, {ATSPI_STATE_FOCUSED, ATSPI_STATE_SHOWING}, std::nullopt, kMaxFocusedMatches);
    if (!focused)
        return false;
    for (const Ref& element : *focused) {
        if (!shownWindowOf(element.get()))
            continue;
        if (isTerminal(element.get())) {
            shown.terminal = shown.terminalFocused = true;
        } else if (States(element.get()).editable()) {
            shown.editableTextFocused = true;
        }
    }
    if (shown.terminal)
        return true;
    const std::optional<std::vector<Ref>> terminals =
        matchesBelow(window, {ATSPI_STATE_SHOWING}, ATSPI_ROLE_TERMINAL, kMaxTerminalMatches);
    if (terminals) {
        for (const Ref& terminal : *terminals) {
            if (shownWindowOf(terminal.get())) {
                shown.terminal = true;
                break;
            }
        }
    }
    return true;
}

// Breadth first through what shows; whether the whole window was looked through.
bool lookThroughByWalk(AtspiAccessible* window, Deadline deadline, WindowText& shown) {
    const bool byVisibility = showsOnlyItsWindows(window);
    std::deque<Ref> queue;
    queue.push_back(addRef(window));
    for (int visited = 0; !queue.empty(); ++visited) {
        if (visited >= kMaxWalkedNodes || std::chrono::steady_clock::now() >= deadline)
            return false;
        Ref node = std::move(queue.front());
        queue.pop_front();
        const States states(node.get());
        const bool shows = states.has(ATSPI_STATE_SHOWING) || (byVisibility && states.has(ATSPI_STATE_VISIBLE));
        if (node.get() != window && !shows)
            continue;
        const bool focused = states.has(ATSPI_STATE_FOCUSED);
        if (isTerminal(node.get())) {
            shown.terminal = true;
            shown.terminalFocused = shown.terminalFocused || focused;
        } else if (focused && states.editable()) {
            shown.editableTextFocused = true;
        }
        for (Ref& child : children(node.get(), deadline))
            queue.push_back(std::move(child));
    }
    return true;
}

} // namespace

bool failed(GError*& error) {
    if (!error)
        return false;
    g_error_free(error);
    error = nullptr;
    return true;
}

bool managesDescendants(AtspiAccessible* accessible) {
    return States(accessible).has(ATSPI_STATE_MANAGES_DESCENDANTS);
}

std::vector<Ref> children(AtspiAccessible* accessible, Deadline deadline) {
    std::vector<Ref> result;
    if (managesDescendants(accessible))
        return result;
    GError* error = nullptr;
    const int count = atspi_accessible_get_child_count(accessible, &error);
    if (failed(error) || count <= 0)
        return result;
    for (int i = 0; i < std::min(count, kMaxChildrenPerNode) && std::chrono::steady_clock::now() < deadline; ++i) {
        Ref child(atspi_accessible_get_child_at_index(accessible, i, &error));
        if (!failed(error) && child)
            result.push_back(std::move(child));
    }
    return result;
}

Ref parentOf(AtspiAccessible* accessible) {
    GError* error = nullptr;
    Ref parent(atspi_accessible_get_parent(accessible, &error));
    if (failed(error))
        return Ref();
    return parent;
}

bool hasTextInterface(AtspiAccessible* accessible) {
    return GObjectRef<AtspiText>(atspi_accessible_get_text_iface(accessible)) != nullptr;
}

bool showsOnlyItsWindows(AtspiAccessible* accessible) {
    // The application's root answers what toolkit it is.
    GError* error = nullptr;
    Ref application(atspi_accessible_get_application(accessible, &error));
    if (failed(error) || !application)
        return false;
    gchar* name = atspi_accessible_get_toolkit_name(application.get(), &error);
    if (failed(error) || !name) {
        g_free(name);
        return false;
    }
    const bool gtk = g_ascii_strcasecmp(name, "GTK") == 0;
    g_free(name);
    if (!gtk)
        return false;
    gchar* version = atspi_accessible_get_toolkit_version(application.get(), &error);
    if (failed(error) || !version) {
        g_free(version);
        return false;
    }
    const bool four = g_str_has_prefix(version, "4.");
    g_free(version);
    return four;
}

bool showing(AtspiAccessible* accessible, bool byVisibility) {
    const States states(accessible);
    return states.has(ATSPI_STATE_SHOWING) || (byVisibility && states.has(ATSPI_STATE_VISIBLE));
}

Ref windowOf(AtspiAccessible* accessible, Deadline deadline) {
    std::optional<Ancestry> ancestry = ancestryOf(accessible, deadline);
    return ancestry ? std::move(ancestry->window) : Ref();
}

Ref shownWindowOf(AtspiAccessible* accessible) {
    std::optional<Ancestry> ancestry = ancestryOf(accessible, Deadline::max());
    if (!ancestry)
        return Ref();
    // What libatspi remembers of the states below the window may be stale.
    atspi_accessible_clear_cache(ancestry->window.get());
    if (!showing(accessible, showsOnlyItsWindows(accessible)))
        return Ref();
    // Visible, not showing: a web page's container scrolled partly out of view does not say it shows.
    for (const Ref& ancestor : ancestry->between) {
        const States states(ancestor.get());
        if (!states.has(ATSPI_STATE_VISIBLE) && !states.has(ATSPI_STATE_SHOWING))
            return Ref();
    }
    return std::move(ancestry->window);
}

std::vector<Ref> windowsOfTheFocus(std::optional<qint64> processId, qint64 ownProcess, Deadline deadline) {
    std::vector<Ref> found;
    Ref desktop(atspi_get_desktop(0));
    if (!desktop)
        return found;
    for (Ref& app : children(desktop.get(), deadline)) {
        GError* error = nullptr;
        const qint64 pid = atspi_accessible_get_process_id(app.get(), &error);
        if (failed(error) || pid == ownProcess || (processId && pid != *processId))
            continue;
        // What libatspi remembers of the tree may be stale: states and children are asked afresh. Turning
        // its cache off instead would hang: it handles state events inside our calls and, with nothing
        // cached, asks the application again from within that handling.
        atspi_accessible_clear_cache(app.get());
        std::vector<Ref> windows = children(app.get(), deadline);
        bool marksActive = false;
        for (Ref& window : windows) {
            if (States(window.get()).has(ATSPI_STATE_ACTIVE)) {
                marksActive = true;
                found.push_back(std::move(window));
            }
        }
        // One that marks a window active has said where its focus is, and an element of another of its
        // windows is not it.
        if (processId && !marksActive) {
            for (Ref& window : windows)
                found.push_back(std::move(window));
        }
    }
    return found;
}

namespace {

// Elements below root, as matchesBelow finds them, whatever their application must go through for it.
std::optional<std::vector<Ref>> anyMatchesBelow(AtspiAccessible* root, std::initializer_list<AtspiStateType> states,
                                                std::optional<AtspiRole> role, int count) {
    GObjectRef<AtspiCollection> collection(atspi_accessible_get_collection_iface(root));
    if (!collection)
        return std::nullopt;
    GObjectRef<AtspiStateSet> stateSet(atspi_state_set_new(nullptr));
    for (const AtspiStateType state : states)
        atspi_state_set_add(stateSet.get(), state);
    GArray* roles = nullptr;
    if (role) {
        roles = g_array_new(FALSE, FALSE, sizeof(AtspiRole));
        g_array_append_val(roles, *role);
    }
    const GObjectRef<AtspiMatchRule> rule(atspi_match_rule_new(stateSet.get(), ATSPI_Collection_MATCH_ALL, nullptr,
                                                               ATSPI_Collection_MATCH_ALL, roles,
                                                               ATSPI_Collection_MATCH_ANY, nullptr,
                                                               ATSPI_Collection_MATCH_ALL, FALSE));
    GError* error = nullptr;
    GArray* matches = atspi_collection_get_matches(collection.get(), rule.get(), ATSPI_Collection_SORT_ORDER_CANONICAL,
                                                   count, TRUE, &error);
    if (roles)
        g_array_free(roles, TRUE);
    if (failed(error)) {
        if (matches)
            g_array_free(matches, TRUE);
        return std::nullopt;
    }
    std::vector<Ref> found;
    if (matches) {
        for (guint i = 0; i < matches->len; ++i) {
            Ref match(g_array_index(matches, AtspiAccessible*, i));
            if (match)
                found.push_back(std::move(match));
        }
        g_array_free(matches, TRUE);
    }
    return found;
}

} // namespace

std::optional<std::vector<Ref>> matchesBelow(AtspiAccessible* root, std::initializer_list<AtspiStateType> states,
                                             std::optional<AtspiRole> role, int count) {
    // The application answers by going through the tree in its order, each element before its
    // descendants: asked for the first element that manages them, it stops there, before their first.
    // One that holds no more than a node is worth asking for (a document's paragraphs that show) costs
    // it little; a sheet's cells, or a long list's rows, would cost it minutes.
    const auto managers = anyMatchesBelow(root, {ATSPI_STATE_MANAGES_DESCENDANTS}, std::nullopt, 1);
    if (!managers)
        return std::nullopt;
    if (!managers->empty()) {
        GError* error = nullptr;
        const int held = atspi_accessible_get_child_count(managers->front().get(), &error);
        if (failed(error) || held > kMaxChildrenPerNode)
            return std::nullopt;
    }
    return anyMatchesBelow(root, states, role, count);
}

std::optional<WindowText> textShownIn(const std::vector<Ref>& windows, Deadline deadline) {
    if (windows.empty())
        return std::nullopt;
    WindowText shown;
    bool whole = true;
    for (const Ref& window : windows) {
        if (!lookThroughByMatches(window.get(), shown))
            whole = lookThroughByWalk(window.get(), deadline, shown) && whole;
        // A terminal that says it holds the focus settles it.
        if (shown.terminalFocused)
            return shown;
    }
    if (!whole && shown == WindowText{})
        return std::nullopt;
    return shown;
}

} // namespace vontel::platform::atspitree
