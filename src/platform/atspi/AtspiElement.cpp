// GLib's headers use "signals" as a name, which Qt defines as a keyword: they come first.
#include <atspi/atspi.h>

#include "AtspiElement.h"

#include "platform/atspi/AtspiTree.h"

#include <QByteArray>

#include <algorithm>
#include <deque>

namespace vontel::platform {

namespace {

using atspitree::failed;
using atspitree::Ref;

std::optional<ApplicationRect> takeRect(AtspiRect* rect) {
    if (!rect)
        return std::nullopt;
    const ApplicationRect result{double(rect->x), double(rect->y), double(rect->width), double(rect->height)};
    g_free(rect);
    return result;
}

std::optional<ApplicationRect> extents(AtspiAccessible* accessible, AtspiCoordType origin) {
    const GObjectRef<AtspiComponent> component(atspi_accessible_get_component_iface(accessible));
    if (!component)
        return std::nullopt;
    GError* error = nullptr;
    AtspiRect* rect = atspi_component_get_extents(component.get(), origin, &error);
    if (failed(error)) {
        g_free(rect);
        return std::nullopt;
    }
    return takeRect(rect);
}

// The element's text interface handed to `read`; nothing once the element's reading time is up or
// when it holds no text.
template <typename Read>
auto withText(AtspiAccessible* accessible, bool expired, Read read) -> decltype(read(static_cast<AtspiText*>(nullptr))) {
    if (expired)
        return std::nullopt;
    const GObjectRef<AtspiText> text(atspi_accessible_get_text_iface(accessible));
    if (!text)
        return std::nullopt;
    return read(text.get());
}

// How far below a focused container a selection is looked for: a PDF viewer's pages sit right below
// its document view, and only the few showing are gone into.
constexpr int kMaxSelectionDepth = 4;
constexpr int kMaxSelectionNodes = 256;
constexpr int kMaxSelectionChildren = 64;
// Children gone through for an element that does not say where it stands among them.
constexpr int kMaxSiblingSearch = 64;

// The element's first selection, when it has a text and something is selected in it.
bool hasSelectedText(AtspiAccessible* accessible) {
    const GObjectRef<AtspiText> text(atspi_accessible_get_text_iface(accessible));
    if (!text)
        return false;
    GError* error = nullptr;
    const int count = atspi_text_get_n_selections(text.get(), &error);
    if (failed(error) || count < 1)
        return false;
    AtspiRange* range = atspi_text_get_selection(text.get(), 0, &error);
    if (failed(error) || !range)
        return false;
    const bool selected = range->start_offset != range->end_offset;
    g_free(range);
    return selected;
}

// The line that holds offset, asked by granularity or else by boundary; nullopt when the answer is
// none or does not hold the offset, which makes it an answer about something else.
std::optional<TextRange> lineHolding(AtspiText* text, int offset, bool byBoundary) {
    GError* error = nullptr;
    AtspiTextRange* line =
        byBoundary ? atspi_text_get_text_at_offset(text, offset, ATSPI_TEXT_BOUNDARY_LINE_START, &error)
                   : atspi_text_get_string_at_offset(text, offset, ATSPI_TEXT_GRANULARITY_LINE, &error);
    const bool answered = !failed(error) && line;
    std::optional<TextRange> result;
    if (answered)
        result = TextRange{line->start_offset, line->end_offset};
    if (line)
        g_boxed_free(ATSPI_TYPE_TEXT_RANGE, line);
    if (result && (result->start < 0 || result->start > offset || result->end <= offset))
        return std::nullopt;
    return result;
}

} // namespace

bool hasState(AtspiAccessible* accessible, int state) {
    const GObjectRef<AtspiStateSet> states(atspi_accessible_get_state_set(accessible));
    return states && atspi_state_set_contains(states.get(), AtspiStateType(state));
}

bool isTabOrMenuRole(int role) {
    switch (role) {
    case ATSPI_ROLE_PAGE_TAB:
    case ATSPI_ROLE_PAGE_TAB_LIST:
    case ATSPI_ROLE_MENU:
    case ATSPI_ROLE_MENU_BAR:
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
    case ATSPI_ROLE_TEAROFF_MENU_ITEM:
    case ATSPI_ROLE_POPUP_MENU: return true;
    default: return false;
    }
}

AtspiElement::AtspiElement(_AtspiAccessible* accessible, std::chrono::steady_clock::time_point readDeadline)
    : m_accessible(accessible), m_readDeadline(readDeadline) {}

AtspiElement::~AtspiElement() = default;

template <typename T, typename Read>
static const std::optional<T>& remembered(std::optional<std::optional<T>>& memo, Read read) {
    if (!memo)
        memo.emplace(read());
    return *memo;
}

std::optional<TextRange> AtspiElement::firstSelection() const {
    return remembered(m_firstSelection, [this] { return readFirstSelection(); });
}

std::optional<QString> AtspiElement::selectedText() const {
    return remembered(m_selectedText, [this] { return readSelectedText(); });
}

std::optional<TextRange> AtspiElement::selectedTextRange() const {
    return remembered(m_selectedTextRange, [this] { return readSelectedTextRange(); });
}

std::optional<ApplicationRect> AtspiElement::boundsForRange(TextRange range) const {
    if (!m_boundsForRange || m_boundsForRange->first != range)
        m_boundsForRange.emplace(range, readBoundsForRange(range, ATSPI_COORD_TYPE_SCREEN));
    return m_boundsForRange->second;
}

std::optional<ApplicationRect> AtspiElement::boundsForRangeInWindow(TextRange range) const {
    if (!m_boundsInWindow || m_boundsInWindow->first != range)
        m_boundsInWindow.emplace(range, readBoundsForRange(range, ATSPI_COORD_TYPE_WINDOW));
    return m_boundsInWindow->second;
}

std::optional<TextRange> AtspiElement::lineAt(int offset) const { return readLineAt(offset); }

std::optional<TextRange> AtspiElement::readLineAt(int offset) const {
    return withText(m_accessible.get(), expired(), [this, offset](AtspiText* text) -> std::optional<TextRange> {
        auto line = lineHolding(text, offset, false);
        // Bridges older than the granularity call (Qt 5's) know only the boundary one; GTK 4's answers a
        // line from the offset asked for, wherever that is in it.
        if ((!line || (line->start == offset && offset > 0)) && !expired()) {
            const auto byBoundary = lineHolding(text, offset, true);
            if (byBoundary && (!line || byBoundary->start < line->start))
                line = byBoundary;
        }
        return line;
    });
}

std::optional<ApplicationRect> AtspiElement::frame() const {
    return remembered(m_frame, [this] { return readFrame(ATSPI_COORD_TYPE_SCREEN); });
}

std::optional<ApplicationRect> AtspiElement::frameInWindow() const {
    return remembered(m_frameInWindow, [this] { return readFrame(ATSPI_COORD_TYPE_WINDOW); });
}

std::optional<ApplicationRect> AtspiElement::windowFrame() const {
    return remembered(m_windowFrame, [this] { return readWindowFrame(); });
}

std::optional<QString> AtspiElement::text(TextRange range) const { return readText(range); }

std::optional<int> AtspiElement::characterCount() const {
    return remembered(m_characterCount, [this] { return readCharacterCount(); });
}

std::optional<int> AtspiElement::readCharacterCount() const {
    return withText(m_accessible.get(), expired(), [](AtspiText* text) -> std::optional<int> {
        GError* error = nullptr;
        const int count = atspi_text_get_character_count(text, &error);
        if (failed(error) || count < 0)
            return std::nullopt;
        return count;
    });
}

std::unique_ptr<AccessibleElement> AtspiElement::embeddedAt(int offset) const { return readEmbeddedAt(offset); }

std::optional<bool> AtspiElement::flowsInline() const {
    return remembered(m_flowsInline, [this] { return readFlowsInline(); });
}

std::unique_ptr<AccessibleElement> AtspiElement::selectionBelow() const { return readSelectionBelow(); }

bool AtspiElement::isTerminal() const { return role() == ATSPI_ROLE_TERMINAL; }

bool AtspiElement::isEditableText() const {
    return remembered(m_editable, [this]() -> std::optional<bool> {
               if (expired())
                   return std::nullopt;
               const GObjectRef<AtspiStateSet> states(atspi_accessible_get_state_set(m_accessible.get()));
               if (!states)
                   return std::nullopt;
               // Qt's read-only fields say they are editable as well.
               return atspi_state_set_contains(states.get(), ATSPI_STATE_EDITABLE) &&
                      !atspi_state_set_contains(states.get(), ATSPI_STATE_READ_ONLY);
           })
        .value_or(false);
}

bool AtspiElement::isPassword() const {
    // Qt gives a field in password echo mode this role as GTK gives an entry that hides its text.
    return role() == ATSPI_ROLE_PASSWORD_TEXT;
}

bool AtspiElement::isTabOrMenu() const {
    // Once the reading time is up nothing is known: taken as content, which refuses nothing.
    return isTabOrMenuRole(role().value_or(ATSPI_ROLE_INVALID));
}

std::optional<int> AtspiElement::role() const {
    return remembered(m_role, [this]() -> std::optional<int> {
        if (expired())
            return std::nullopt;
        GError* error = nullptr;
        const AtspiRole role = atspi_accessible_get_role(m_accessible.get(), &error);
        if (failed(error))
            return std::nullopt;
        return int(role);
    });
}

std::optional<QString> AtspiElement::readText(TextRange range) const {
    if (range.start < 0 || range.end < range.start)
        return std::nullopt;
    return withText(m_accessible.get(), expired(), [range](AtspiText* text) -> std::optional<QString> {
        GError* error = nullptr;
        gchar* characters = atspi_text_get_text(text, range.start, range.end, &error);
        if (failed(error) || !characters)
            return std::nullopt;
        QString result = QString::fromUtf8(characters);
        g_free(characters);
        return result;
    });
}

std::unique_ptr<AccessibleElement> AtspiElement::readEmbeddedAt(int offset) const {
    if (expired() || offset < 0)
        return nullptr;
    const GObjectRef<AtspiHypertext> hypertext(atspi_accessible_get_hypertext_iface(m_accessible.get()));
    if (!hypertext)
        return nullptr;
    GError* error = nullptr;
    const int index = atspi_hypertext_get_link_index(hypertext.get(), offset, &error);
    if (failed(error) || index < 0 || expired())
        return nullptr;
    const GObjectRef<AtspiHyperlink> link(atspi_hypertext_get_link(hypertext.get(), index, &error));
    if (failed(error) || !link)
        return nullptr;
    // A link that starts elsewhere is not the one that character stands for.
    const int start = atspi_hyperlink_get_start_index(link.get(), &error);
    if (failed(error) || start != offset)
        return nullptr;
    Ref object(atspi_hyperlink_get_object(link.get(), 0, &error));
    if (failed(error) || !object)
        return nullptr;
    return std::make_unique<AtspiElement>(object.release(), m_readDeadline);
}

std::optional<bool> AtspiElement::readFlowsInline() const {
    if (expired())
        return std::nullopt;
    GError* error = nullptr;
    GHashTable* attributes = atspi_accessible_get_attributes(m_accessible.get(), &error);
    if (failed(error) || !attributes) {
        if (attributes)
            g_hash_table_unref(attributes);
        return std::nullopt;
    }
    // As the page's style has it: "inline", "inline-block", "block", "list-item", ...
    const auto* display = static_cast<const char*>(g_hash_table_lookup(attributes, "display"));
    std::optional<bool> result;
    if (display)
        result = QByteArray(display).startsWith("inline");
    g_hash_table_unref(attributes);
    return result;
}

std::unique_ptr<AccessibleElement> AtspiElement::readSelectionBelow() const {
    // Breadth first: the nearest selection is the one the focus belongs with.
    std::deque<std::pair<Ref, int>> queue;
    queue.emplace_back(addRef(m_accessible.get()), 0);
    for (int visited = 0; !queue.empty() && visited < kMaxSelectionNodes && !expired(); ++visited) {
        auto [node, depth] = std::move(queue.front());
        queue.pop_front();
        if (node != m_accessible && hasSelectedText(node.get()))
            return std::make_unique<AtspiElement>(node.release(), m_readDeadline);
        GError* error = nullptr;
        // What an element that manages its descendants holds (a sheet's cells) is made as it is asked for.
        int count = depth < kMaxSelectionDepth && !atspitree::managesDescendants(node.get())
                        ? atspi_accessible_get_child_count(node.get(), &error)
                        : 0;
        if (failed(error))
            count = 0;
        for (int i = 0; i < std::min(count, kMaxSelectionChildren) && !expired(); ++i) {
            Ref child(atspi_accessible_get_child_at_index(node.get(), i, &error));
            // What does not show (a hidden tab's editor) holds nothing the user sees selected.
            if (!failed(error) && child && hasState(child.get(), ATSPI_STATE_SHOWING))
                queue.emplace_back(std::move(child), depth + 1);
        }
    }
    return nullptr;
}

std::optional<TextRange> AtspiElement::readFirstSelection() const {
    return withText(m_accessible.get(), expired(), [](AtspiText* text) -> std::optional<TextRange> {
        GError* error = nullptr;
        const int count = atspi_text_get_n_selections(text, &error);
        if (failed(error) || count < 1)
            return std::nullopt;
        AtspiRange* range = atspi_text_get_selection(text, 0, &error);
        if (failed(error) || !range)
            return std::nullopt;
        const TextRange result{std::min(range->start_offset, range->end_offset),
                               std::max(range->start_offset, range->end_offset)};
        g_free(range);
        return result;
    });
}

std::optional<QString> AtspiElement::readSelectedText() const {
    const auto range = firstSelection();
    if (!range)
        return std::nullopt;
    return withText(m_accessible.get(), expired(), [&range](AtspiText* text) -> std::optional<QString> {
        GError* error = nullptr;
        gchar* selected = atspi_text_get_text(text, range->start, range->end, &error);
        if (failed(error) || !selected)
            return std::nullopt;
        QString result = QString::fromUtf8(selected);
        g_free(selected);
        return result;
    });
}

std::optional<TextRange> AtspiElement::readSelectedTextRange() const {
    // An empty selection says nothing of the caret: Chromium's text field reports 0-0 with an emoji
    // selected and its caret after it.
    if (auto range = firstSelection(); range && range->length() > 0)
        return range;
    return withText(m_accessible.get(), expired(), [](AtspiText* text) -> std::optional<TextRange> {
        GError* error = nullptr;
        const int caret = atspi_text_get_caret_offset(text, &error);
        if (failed(error) || caret < 0)
            return std::nullopt;
        return TextRange{caret, caret};
    });
}

std::optional<ApplicationRect> AtspiElement::readBoundsForRange(TextRange range, int origin) const {
    return withText(m_accessible.get(), expired(), [this, range, origin](AtspiText* text) -> std::optional<ApplicationRect> {
        GError* error = nullptr;
        AtspiRect* rect =
            atspi_text_get_range_extents(text, range.start, range.end, AtspiCoordType(origin), &error);
        if (!failed(error))
            return takeRect(rect);
        g_free(rect);
        // GTK 4's text views answer for single characters only.
        if (range.length() != 1 || expired())
            return std::nullopt;
        rect = atspi_text_get_character_extents(text, range.start, AtspiCoordType(origin), &error);
        if (failed(error)) {
            g_free(rect);
            return std::nullopt;
        }
        return takeRect(rect);
    });
}

std::optional<ApplicationRect> AtspiElement::readFrame(int origin) const {
    if (expired())
        return std::nullopt;
    return extents(m_accessible.get(), AtspiCoordType(origin));
}

std::optional<ApplicationRect> AtspiElement::readWindowFrame() const {
    const Ref window = atspitree::windowOf(m_accessible.get(), m_readDeadline);
    return window ? extents(window.get(), ATSPI_COORD_TYPE_SCREEN) : std::nullopt;
}

std::unique_ptr<AccessibleElement> AtspiElement::parent() const { return readParent(); }

std::unique_ptr<AccessibleElement> AtspiElement::sibling(int offset) const {
    if (expired() || offset == 0)
        return nullptr;
    const Ref parent = atspitree::parentOf(m_accessible.get());
    if (!parent)
        return nullptr;
    GError* error = nullptr;
    const int count = expired() ? 0 : atspi_accessible_get_child_count(parent.get(), &error);
    if (failed(error))
        return nullptr;
    int index = expired() ? -1 : atspi_accessible_get_index_in_parent(m_accessible.get(), &error);
    if (failed(error))
        index = -1;
    // Atril's pages do not know their place: the element is looked for among the first children, as
    // libatspi hands out one object per element; never among those made as they are asked for.
    const int searched = index < 0 && atspitree::managesDescendants(parent.get()) ? 0 : std::min(count, kMaxSiblingSearch);
    for (int i = 0; index < 0 && i < searched && !expired(); ++i) {
        const Ref child(atspi_accessible_get_child_at_index(parent.get(), i, &error));
        if (!failed(error) && child == m_accessible)
            index = i;
    }
    if (index < 0 || offset < -index || offset >= count - index || expired())
        return nullptr;
    Ref found(atspi_accessible_get_child_at_index(parent.get(), index + offset, &error));
    if (failed(error) || !found)
        return nullptr;
    return std::make_unique<AtspiElement>(found.release(), m_readDeadline);
}

std::unique_ptr<AccessibleElement> AtspiElement::readParent() const {
    if (expired())
        return nullptr;
    Ref parent = atspitree::parentOf(m_accessible.get());
    return parent ? std::make_unique<AtspiElement>(parent.release(), m_readDeadline) : nullptr;
}

} // namespace vontel::platform
