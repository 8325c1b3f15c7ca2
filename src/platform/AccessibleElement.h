#pragma once

#include "platform/ScreenGeometry.h"

#include <QString>

#include <memory>
#include <optional>

namespace vontel::platform {

// Character offsets into an element's text, end exclusive.
struct TextRange {
    int start = 0;
    int end = 0;
    int length() const { return end - start; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// One node of another application's accessibility tree. Every read goes to that application and may fail;
// a failure, a missing value and a value of the wrong kind all come back as nullopt. Meant for the question
// at hand: reads may fail once it has been kept for a while.
class AccessibleElement {
public:
    virtual ~AccessibleElement() = default;

    // The text of the element's first selection as the element holds it, embedded-object characters
    // (U+FFFC) included; nullopt when it has no text or no selection.
    virtual std::optional<QString> selectedText() const = 0;
    // Characters [start, end) of the element's text.
    virtual std::optional<QString> text(TextRange range) const = 0;
    // How many characters the element's text holds; nullopt when it has no text.
    virtual std::optional<int> characterCount() const = 0;
    // The first selection, or the caret as an empty range when nothing is selected.
    virtual std::optional<TextRange> selectedTextRange() const = 0;
    virtual std::optional<ApplicationRect> boundsForRange(TextRange range) const = 0;
    // As boundsForRange, counted from the top-left corner of the element's window instead of the
    // screen's: some applications place nothing on the screen (GTK 4), or count from outside the
    // window manager's frame (LibreOffice).
    virtual std::optional<ApplicationRect> boundsForRangeInWindow(TextRange range) const = 0;
    // The line as laid out on screen (a wrapped paragraph is several) that holds the character at offset.
    virtual std::optional<TextRange> lineAt(int offset) const = 0;
    // Position and size on screen.
    virtual std::optional<ApplicationRect> frame() const = 0;
    // As frame, counted from the top-left corner of the element's window.
    virtual std::optional<ApplicationRect> frameInWindow() const = 0;
    // Position and size of the top-level window that holds the element.
    virtual std::optional<ApplicationRect> windowFrame() const = 0;
    virtual std::unique_ptr<AccessibleElement> parent() const = 0;
    // The element offset places after this one among its parent's children, or before it where offset
    // is negative: the next paragraph of a document that shows each as an element. nullptr when none.
    virtual std::unique_ptr<AccessibleElement> sibling(int offset) const = 0;
    // The element that the embedded-object character (U+FFFC) at offset of the text stands for: a
    // paragraph of a web page, a link in it. nullptr when none does.
    virtual std::unique_ptr<AccessibleElement> embeddedAt(int offset) const = 0;
    // Whether the element flows within the text around it (a link, an emphasis) rather than standing as
    // a block of its own (a paragraph, a list); nullopt when it does not say.
    virtual std::optional<bool> flowsInline() const = 0;
    // A showing element below this one with text selected in it, looked for over a bounded part of the
    // tree: a PDF viewer's page holds the selection while its document view holds the focus.
    virtual std::unique_ptr<AccessibleElement> selectionBelow() const = 0;
    virtual bool isTerminal() const = 0;
    // Whether the element is text the user can change (an editor, a text field), as opposed to text only
    // shown (a terminal's screen, a read-only view, a label); false when it cannot be told.
    virtual bool isEditableText() const = 0;
    // Whether the element is a password field (its text masked, as Qt's password echo mode shows it):
    // what it holds is the user's secret, and what it shows only dots.
    virtual bool isPassword() const = 0;
    // Whether the element is a page tab, a tab list, a menu, a menu item or a menu bar: a focus there
    // is in no content, whatever a copy key still reaches (the editor of a tab no longer showing).
    virtual bool isTabOrMenu() const = 0;
};

} // namespace vontel::platform
