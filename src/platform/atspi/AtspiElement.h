#pragma once

#include "platform/AccessibleElement.h"
#include "platform/atspi/GObjectRef.h"

#include <chrono>

struct _AtspiAccessible;

namespace vontel::platform {

// Whether an AtspiRole is a page tab, a tab list, a menu or one of its items, or a menu bar.
bool isTabOrMenuRole(int role);
// Whether the accessible's state set holds an AtspiStateType; false when it cannot be read.
bool hasState(_AtspiAccessible* accessible, int state);

// One accessible of another application, read over the AT-SPI bus. Holds a reference to it. Each
// value is asked for once and then remembered, as the element serves one question at hand. Reads fail
// without asking once readDeadline has passed; its ancestors share that deadline. Used on the thread
// that turns GLib's default context, as its accessibility object is.
class AtspiElement : public AccessibleElement {
public:
    // Takes over one reference to accessible.
    AtspiElement(_AtspiAccessible* accessible, std::chrono::steady_clock::time_point readDeadline);
    ~AtspiElement() override;
    AtspiElement(const AtspiElement&) = delete;
    AtspiElement& operator=(const AtspiElement&) = delete;

    std::optional<QString> selectedText() const override;
    std::optional<QString> text(TextRange range) const override;
    std::optional<int> characterCount() const override;
    std::optional<TextRange> selectedTextRange() const override;
    std::optional<ApplicationRect> boundsForRange(TextRange range) const override;
    std::optional<ApplicationRect> boundsForRangeInWindow(TextRange range) const override;
    std::optional<TextRange> lineAt(int offset) const override;
    std::optional<ApplicationRect> frame() const override;
    std::optional<ApplicationRect> frameInWindow() const override;
    std::optional<ApplicationRect> windowFrame() const override;
    std::unique_ptr<AccessibleElement> parent() const override;
    std::unique_ptr<AccessibleElement> sibling(int offset) const override;
    std::unique_ptr<AccessibleElement> embeddedAt(int offset) const override;
    std::optional<bool> flowsInline() const override;
    std::unique_ptr<AccessibleElement> selectionBelow() const override;
    bool isTerminal() const override;
    bool isEditableText() const override;
    bool isPassword() const override;
    bool isTabOrMenu() const override;

private:
    template <typename T>
    using Memo = std::optional<std::optional<T>>;

    std::optional<TextRange> firstSelection() const;
    std::optional<TextRange> readLineAt(int offset) const;
    std::unique_ptr<AccessibleElement> readParent() const;
    std::optional<int> readCharacterCount() const;
    std::optional<QString> readText(TextRange range) const;
    std::unique_ptr<AccessibleElement> readEmbeddedAt(int offset) const;
    std::optional<bool> readFlowsInline() const;
    std::unique_ptr<AccessibleElement> readSelectionBelow() const;
    // AtspiRole; nullopt when it cannot be read.
    std::optional<int> role() const;
    std::optional<TextRange> readFirstSelection() const;
    std::optional<QString> readSelectedText() const;
    std::optional<TextRange> readSelectedTextRange() const;
    // origin: an AtspiCoordType.
    std::optional<ApplicationRect> readBoundsForRange(TextRange range, int origin) const;
    std::optional<ApplicationRect> readFrame(int origin) const;
    std::optional<ApplicationRect> readWindowFrame() const;
    bool expired() const { return std::chrono::steady_clock::now() >= m_readDeadline; }

    GObjectRef<_AtspiAccessible> m_accessible;
    std::chrono::steady_clock::time_point m_readDeadline;
    mutable Memo<TextRange> m_firstSelection;
    mutable Memo<QString> m_selectedText;
    mutable Memo<TextRange> m_selectedTextRange;
    mutable std::optional<std::pair<TextRange, std::optional<ApplicationRect>>> m_boundsForRange;
    mutable std::optional<std::pair<TextRange, std::optional<ApplicationRect>>> m_boundsInWindow;
    mutable Memo<ApplicationRect> m_frame;
    mutable Memo<ApplicationRect> m_frameInWindow;
    mutable Memo<ApplicationRect> m_windowFrame;
    mutable Memo<int> m_role;
    mutable Memo<int> m_characterCount;
    mutable Memo<bool> m_flowsInline;
    mutable Memo<bool> m_editable;
};

} // namespace vontel::platform
