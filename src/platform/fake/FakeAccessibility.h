#pragma once

#include "platform/Accessibility.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vontel::platform {

// One node of a scripted accessibility tree; unset values read as failures.
struct FakeElementNode {
    // The selection's text as the element holds it; text() reads from the whole text, by characters.
    std::optional<QString> selectedText;
    std::optional<QString> text;
    int selectedTextReads = 0;
    std::optional<TextRange> selectedRange;
    // The bounds of any range, unless boundsOf names the range's own.
    std::optional<ApplicationRect> rangeBounds;
    std::map<std::pair<int, int>, ApplicationRect> boundsOf;
    // Ranges' bounds counted from the window's corner; none unless given.
    std::map<std::pair<int, int>, ApplicationRect> boundsInWindowOf;
    std::vector<TextRange> askedRanges;
    // Lines as laid out on screen; an offset outside them has no line.
    std::vector<TextRange> lines;
    std::vector<int> askedLines;
    std::optional<ApplicationRect> frame;
    std::optional<ApplicationRect> frameInWindow;
    // The frame of the window that holds the node.
    std::optional<ApplicationRect> windowFrame;
    bool terminal = false;
    bool editableText = false;
    bool password = false;
    bool tabOrMenu = false;
    std::shared_ptr<FakeElementNode> parent;
    // The elements beside the node in its parent, nearest first.
    std::vector<std::shared_ptr<FakeElementNode>> siblingsBefore;
    std::vector<std::shared_ptr<FakeElementNode>> siblingsAfter;
    // The elements the embedded-object characters stand for, by their offsets.
    std::map<int, std::shared_ptr<FakeElementNode>> embedded;
    std::optional<bool> inlineFlow;
    std::shared_ptr<FakeElementNode> selectionBelow;
};

// Scripted accessibility for tests: the trust answer, the focused node, and counts of what was asked.
class FakeAccessibility : public Accessibility {
public:
    // At once, on the caller's thread: a test steps through a capture without a second thread.
    void post(std::function<void()> work) override { work(); }
    bool isTrusted() override;
    bool enableToolkitAccessibility() override;
    std::unique_ptr<AccessibleElement> focusedElement(std::optional<qint64> processId) override;
    std::optional<WindowText> textOfActiveWindow(std::optional<qint64> processId) override;

    bool trusted = false;
    std::shared_ptr<FakeElementNode> focused;
    // What the active window shows besides its focused element.
    std::optional<WindowText> windowText;
    int windowTextCalls = 0;
    int trustCalls = 0;
    int enableCalls = 0;
    int focusedElementCalls = 0;
    std::optional<qint64> lastProcessId;
    // Called at each search for the focused element with how many there have been, this one included.
    std::function<void(int)> onFocusedElement;
    // Every element read (text, range, bounds, frame, parent, role) of every element handed out.
    std::shared_ptr<int> elementReads = std::make_shared<int>(0);
};

} // namespace vontel::platform
