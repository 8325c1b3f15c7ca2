/*
 * Plays a scripted accessibility tree to the code under test. Each element handed out is a thin
 * view of a shared node: it looks the answer up at the time of the call, so a test can change the
 * node after the element was obtained. Moving to a parent, sibling or embedded element wraps that
 * node in a new view with the same read counter, which therefore totals the reads across the whole
 * tree. The entry points keep their own call counts and the last process asked for.
 */
#include "FakeAccessibility.h"

#include <QList>

namespace vontel::platform {

namespace {

class FakeElement : public AccessibleElement {
public:
    // Both pointers are shared, so an element stays usable after the fake drops the node or is
    // itself destroyed.
    FakeElement(std::shared_ptr<FakeElementNode> node, std::shared_ptr<int> reads)
        : m_node(std::move(node)), m_reads(std::move(reads)) {}

    std::optional<QString> selectedText() const override {
        count();
        ++m_node->selectedTextReads;
        return m_node->selectedText;
    }
    std::optional<QString> text(TextRange range) const override {
        count();
        if (!m_node->text)
            return std::nullopt;
        // As toolkits do, a range that runs past the end reads up to the end.
        const QList<uint> characters = m_node->text->toUcs4();
        // A start equal to the length is accepted and reads as empty text: with 5 characters,
        // start 5 gives an empty string and start 6 a failure.
        if (range.start < 0 || range.end < range.start || range.start > characters.size())
            return std::nullopt;
        // Offsets count code points, not UTF-16 units: in "a😀b" the emoji is the range 1 to 2,
        // although the QString holds four units.
        const QList<uint> read = characters.mid(range.start, range.length());
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(read.constData()), read.size());
    }
    std::optional<int> characterCount() const override {
        count();
        return m_node->text ? std::optional<int>(int(m_node->text->toUcs4().size())) : std::nullopt;
    }
    // The comma operator counts the read first and then yields the value; the one-line getters
    // below work the same way.
    std::optional<TextRange> selectedTextRange() const override { return count(), m_node->selectedRange; }
    std::optional<ApplicationRect> boundsForRange(TextRange range) const override {
        count();
        m_node->askedRanges.push_back(range);
        // The general answer serves only while boundsOf is empty. Once it has an entry, a range
        // that is not listed exactly reads as a failure.
        if (m_node->boundsOf.empty())
            return m_node->rangeBounds;
        const auto it = m_node->boundsOf.find({range.start, range.end});
        return it == m_node->boundsOf.end() ? std::nullopt : std::optional<ApplicationRect>(it->second);
    }
    std::optional<ApplicationRect> boundsForRangeInWindow(TextRange range) const override {
        count();
        m_node->askedRanges.push_back(range);
        // No general answer stands in here: only an exact start and end pair is found.
        const auto it = m_node->boundsInWindowOf.find({range.start, range.end});
        return it == m_node->boundsInWindowOf.end() ? std::nullopt : std::optional<ApplicationRect>(it->second);
    }
    std::optional<TextRange> lineAt(int offset) const override {
        count();
        m_node->askedLines.push_back(offset);
        for (const TextRange& line : m_node->lines) {
            if (offset >= line.start && offset < line.end)
                return line;
        }
        return std::nullopt;
    }
    std::optional<ApplicationRect> frame() const override { return count(), m_node->frame; }
    std::optional<ApplicationRect> frameInWindow() const override { return count(), m_node->frameInWindow; }
    std::optional<ApplicationRect> windowFrame() const override { return count(), m_node->windowFrame; }
    std::unique_ptr<AccessibleElement> parent() const override {
        count();
        if (!m_node->parent)
            return nullptr;
        return std::make_unique<FakeElement>(m_node->parent, m_reads);
    }
    std::unique_ptr<AccessibleElement> sibling(int offset) const override {
        count();
        const auto& side = offset < 0 ? m_node->siblingsBefore : m_node->siblingsAfter;
        // Offset -1 gives index 0 of the side before, 2 gives index 1 of the side after. Widening
        // to 64 bits keeps the negation of the smallest int from overflowing, and offset 0 wraps
        // to a huge index that the next check turns away.
        const std::size_t index = std::size_t(offset < 0 ? -qint64(offset) : qint64(offset)) - 1;
        if (offset == 0 || index >= side.size())
            return nullptr;
        return std::make_unique<FakeElement>(side[index], m_reads);
    }
    std::unique_ptr<AccessibleElement> embeddedAt(int offset) const override {
        count();
        const auto it = m_node->embedded.find(offset);
        return it == m_node->embedded.end() ? nullptr : std::make_unique<FakeElement>(it->second, m_reads);
    }
    std::optional<bool> flowsInline() const override { return count(), m_node->inlineFlow; }
    std::unique_ptr<AccessibleElement> selectionBelow() const override {
        count();
        return m_node->selectionBelow ? std::make_unique<FakeElement>(m_node->selectionBelow, m_reads) : nullptr;
    }
    bool isTerminal() const override { return count(), m_node->terminal; }
    bool isEditableText() const override { return count(), m_node->editableText; }
    bool isPassword() const override { return count(), m_node->password; }
    bool isTabOrMenu() const override { return count(), m_node->tabOrMenu; }

private:
    // Const because the getters are: it changes the shared number, not the pointer to it.
    void count() const { ++*m_reads; }

    std::shared_ptr<FakeElementNode> m_node;
    std::shared_ptr<int> m_reads;
};

} // namespace

bool FakeAccessibility::isTrusted() {
    ++trustCalls;
    return trusted;
}

bool FakeAccessibility::enableToolkitAccessibility() {
    ++enableCalls;
    return true;
}

std::unique_ptr<AccessibleElement> FakeAccessibility::focusedElement(std::optional<qint64> processId) {
    ++focusedElementCalls;
    lastProcessId = processId;
    // Runs before the focused node is looked at, so the callback can move or clear the focus for
    // this very search.
    if (onFocusedElement)
        onFocusedElement(focusedElementCalls);
    if (!focused)
        return nullptr;
    return std::make_unique<FakeElement>(focused, elementReads);
}

std::optional<WindowText> FakeAccessibility::textOfActiveWindow(std::optional<qint64> processId) {
    ++windowTextCalls;
    lastProcessId = processId;
    return windowText;
}

} // namespace vontel::platform
