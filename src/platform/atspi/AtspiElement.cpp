// GLib's headers use "signals" as a name, which Qt defines as a keyword: they come first.
#include <atspi/atspi.h>

#include "AtspiElement.h"

#include "platform/atspi/AtspiThread.h"

#include <algorithm>

namespace vontel::platform {

namespace {

// Read on the library's thread.
template <typename Read>
auto onLibraryThread(AtspiAccessible*, Read read) {
    return AtspiThread::instance().call(std::move(read));
}

// Frees a GError the call reported and says whether there was one.
bool failed(GError*& error) {
    if (!error)
        return false;
    g_error_free(error);
    error = nullptr;
    return true;
}

struct TextInterface {
    explicit TextInterface(AtspiAccessible* accessible) : text(atspi_accessible_get_text_iface(accessible)) {}
    ~TextInterface() {
        if (text)
            g_object_unref(text);
    }
    TextInterface(const TextInterface&) = delete;
    TextInterface& operator=(const TextInterface&) = delete;
    AtspiText* text;
};

std::optional<ApplicationRect> takeRect(AtspiRect* rect) {
    if (!rect)
        return std::nullopt;
    const ApplicationRect result{double(rect->x), double(rect->y), double(rect->width), double(rect->height)};
    g_free(rect);
    return result;
}

std::optional<ApplicationRect> extents(AtspiAccessible* accessible) {
    AtspiComponent* component = atspi_accessible_get_component_iface(accessible);
    if (!component)
        return std::nullopt;
    GError* error = nullptr;
    AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
    g_object_unref(component);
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
    TextInterface iface(accessible);
    if (!iface.text)
        return std::nullopt;
    return read(iface.text);
}

// Deeper than any toolkit nests a text field; a longer chain is a cycle in a broken tree.
constexpr int kMaxWindowDepth = 64;

} // namespace

AtspiElement::AtspiElement(_AtspiAccessible* accessible, std::chrono::steady_clock::time_point readDeadline)
    : m_accessible(accessible), m_readDeadline(readDeadline) {}

AtspiElement::~AtspiElement() {
    if (m_accessible)
        AtspiThread::instance().post([accessible = m_accessible] { g_object_unref(accessible); });
}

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
    return onLibraryThread(m_accessible, [this] { return remembered(m_selectedText, [this] { return readSelectedText(); }); });
}

std::optional<TextRange> AtspiElement::selectedTextRange() const {
    return onLibraryThread(
        m_accessible, [this] { return remembered(m_selectedTextRange, [this] { return readSelectedTextRange(); }); });
}

std::optional<ApplicationRect> AtspiElement::boundsForRange(TextRange range) const {
    return onLibraryThread(m_accessible, [this, range] {
        if (!m_boundsForRange || m_boundsForRange->first != range)
            m_boundsForRange.emplace(range, readBoundsForRange(range));
        return m_boundsForRange->second;
    });
}

std::optional<TextRange> AtspiElement::lineAt(int offset) const {
    return onLibraryThread(m_accessible, [this, offset] { return readLineAt(offset); });
}

std::optional<TextRange> AtspiElement::readLineAt(int offset) const {
    return withText(m_accessible, expired(), [this, offset](AtspiText* text) -> std::optional<TextRange> {
        GError* error = nullptr;
        AtspiTextRange* line = atspi_text_get_string_at_offset(text, offset, ATSPI_TEXT_GRANULARITY_LINE, &error);
        // Bridges older than the granularity call (Qt 5's) know only the boundary one.
        if (failed(error) && !expired()) {
            if (line)
                g_boxed_free(ATSPI_TYPE_TEXT_RANGE, line);
            line = atspi_text_get_text_at_offset(text, offset, ATSPI_TEXT_BOUNDARY_LINE_START, &error);
        }
        if (failed(error) || !line) {
            if (line)
                g_boxed_free(ATSPI_TYPE_TEXT_RANGE, line);
            return std::nullopt;
        }
        const TextRange result{line->start_offset, line->end_offset};
        g_boxed_free(ATSPI_TYPE_TEXT_RANGE, line);
        // A line that does not hold the offset is an answer about something else.
        if (result.start < 0 || result.start > offset || result.end <= offset)
            return std::nullopt;
        return result;
    });
}

std::optional<ApplicationRect> AtspiElement::frame() const {
    return onLibraryThread(m_accessible, [this] { return remembered(m_frame, [this] { return readFrame(); }); });
}

std::optional<ApplicationRect> AtspiElement::windowFrame() const {
    return onLibraryThread(m_accessible, [this] { return remembered(m_windowFrame, [this] { return readWindowFrame(); }); });
}

bool AtspiElement::isTerminal() const {
    return onLibraryThread(m_accessible, [this] {
        if (!m_isTerminal)
            m_isTerminal = readIsTerminal();
        return *m_isTerminal;
    });
}

bool AtspiElement::holdsText() const {
    return onLibraryThread(m_accessible, [this] {
        // Once the reading time is up nothing is known: taken as text, which refuses nothing.
        if (!m_holdsText)
            m_holdsText = expired() || TextInterface(m_accessible).text != nullptr;
        return *m_holdsText;
    });
}

std::optional<TextRange> AtspiElement::readFirstSelection() const {
    return withText(m_accessible, expired(), [](AtspiText* text) -> std::optional<TextRange> {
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
    return withText(m_accessible, expired(), [&range](AtspiText* text) -> std::optional<QString> {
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
    return withText(m_accessible, expired(), [](AtspiText* text) -> std::optional<TextRange> {
        GError* error = nullptr;
        const int caret = atspi_text_get_caret_offset(text, &error);
        if (failed(error) || caret < 0)
            return std::nullopt;
        return TextRange{caret, caret};
    });
}

std::optional<ApplicationRect> AtspiElement::readBoundsForRange(TextRange range) const {
    return withText(m_accessible, expired(), [range](AtspiText* text) -> std::optional<ApplicationRect> {
        GError* error = nullptr;
        AtspiRect* rect = atspi_text_get_range_extents(text, range.start, range.end, ATSPI_COORD_TYPE_SCREEN, &error);
        if (failed(error)) {
            g_free(rect);
            return std::nullopt;
        }
        return takeRect(rect);
    });
}

std::optional<ApplicationRect> AtspiElement::readFrame() const {
    if (expired())
        return std::nullopt;
    return extents(m_accessible);
}

std::optional<ApplicationRect> AtspiElement::readWindowFrame() const {
    // The window is the ancestor whose parent is the application.
    AtspiAccessible* current = static_cast<AtspiAccessible*>(g_object_ref(m_accessible));
    std::optional<ApplicationRect> result;
    for (int depth = 0; depth < kMaxWindowDepth && current && !expired(); ++depth) {
        GError* error = nullptr;
        AtspiAccessible* parent = atspi_accessible_get_parent(current, &error);
        if (failed(error) || !parent) {
            if (parent)
                g_object_unref(parent);
            break;
        }
        const AtspiRole role = atspi_accessible_get_role(parent, &error);
        if (failed(error)) {
            g_object_unref(parent);
            break;
        }
        if (role == ATSPI_ROLE_APPLICATION) {
            g_object_unref(parent);
            result = extents(current);
            break;
        }
        g_object_unref(current);
        current = parent;
    }
    if (current)
        g_object_unref(current);
    return result;
}

std::unique_ptr<AccessibleElement> AtspiElement::parent() const {
    return onLibraryThread(m_accessible, [this] { return readParent(); });
}

std::unique_ptr<AccessibleElement> AtspiElement::readParent() const {
    if (expired())
        return nullptr;
    GError* error = nullptr;
    AtspiAccessible* parent = atspi_accessible_get_parent(m_accessible, &error);
    if (failed(error) || !parent) {
        if (parent)
            g_object_unref(parent);
        return nullptr;
    }
    return std::make_unique<AtspiElement>(parent, m_readDeadline);
}

bool AtspiElement::readIsTerminal() const {
    if (expired())
        return false;
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(m_accessible, &error);
    return !failed(error) && role == ATSPI_ROLE_TERMINAL;
}

} // namespace vontel::platform
