#include "AccessibilityReading.h"

#include "capture/LineEnds.h"
#include "capture/MaskedText.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <cmath>

namespace vontel {

using platform::ApplicationRect;
using platform::BottomLeftRect;
using platform::DeviceRect;

namespace {

// The focused element and up to eleven of its ancestors.
constexpr int kMaxAncestorWalk = 12;
// A larger focused element is a whole document or web area: its frame says nothing about the selection.
constexpr double kMaxFocusedFrameWidth = 800;
constexpr double kMaxFocusedFrameHeight = 600;
// Lines counted down a selection whose application reports them all at one height, when its text area
// does not tell how many show.
constexpr int kMaxCountedLines = 60;
// Whole lines looked at between the first and the last line of a selection in a web page's paragraph.
constexpr int kMaxParagraphLines = 16;
// Every Chromium build ships this resource next to its executable.
const QString kChromiumMarkerFile = QStringLiteral("chrome_100_percent.pak");
// Scales an application can run at: GTK's are whole numbers, Qt's any factor; a measured ratio is taken
// to the nearest step, which absorbs a window manager's frame that one side counts and the other not.
constexpr double kScaleStep = 0.25;
constexpr double kMaxSourceScale = 4;
// A web page's text holds each paragraph, link or image as one embedded-object character.
constexpr char32_t kEmbeddedObject = 0xFFFC;
// Paragraphs inside sections inside a page: deeper nesting is not followed.
constexpr int kMaxEmbeddingDepth = 16;
// Past this many embedded objects in one selection the copy is quicker than asking for each.
constexpr int kMaxEmbeddedObjects = 256;
// Elements looked at on either side of the focused one for the rest of a selection over several: empty
// paragraphs between are passed over.
constexpr int kMaxNeighboursLooked = 4;
// Characters of the captured text compared on either side of a caret, and blanks allowed between.
constexpr int kComparedAtCaret = 32;
constexpr int kBlanksAtCaret = 16;
// Positions an application gives two ways, or the bus and the server give, that are this close (in
// their pixels) are the same place: rounding, not another origin.
constexpr double kSamePlace = 1;
// The height given to a character's box that an application reports without one, in its pixels: a
// line of text at the desktop's usual size.
constexpr double kLineWithoutHeight = 20;

bool samePlace(double a, double b) { return std::abs(a - b) <= kSamePlace; }

// Whether box shows on the line of the character whose box is line: its middle within that height.
bool onLineOf(const BottomLeftRect& box, const BottomLeftRect& line) {
    const double middle = box.y + box.height / 2;
    return middle >= line.y && middle <= line.maxY();
}

QString withoutTrailingSpace(QString text) {
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

QString withoutLeadingSpace(QString text) {
    qsizetype blanks = 0;
    while (blanks < text.size() && text[blanks].isSpace())
        ++blanks;
    return text.mid(blanks);
}

// Where one end of a selection lies: the element that holds the character there, the character's
// offset, and that element's own selection.
struct SelectionEnd {
    std::unique_ptr<platform::AccessibleElement> owned;
    const platform::AccessibleElement* element = nullptr;
    int offset = 0;
    platform::TextRange range;
};

// The element that the embedded-object character at offset stands for, with its own selection; nullptr
// when the character there is another or the element has nothing selected.
std::unique_ptr<platform::AccessibleElement> selectedInside(const platform::AccessibleElement& element, int offset,
                                                            platform::TextRange& range) {
    const auto character = element.text({offset, offset + 1});
    if (!character || character->size() != 1 || character->front() != QChar(kEmbeddedObject))
        return nullptr;
    auto inner = element.embeddedAt(offset);
    const auto innerRange = inner ? inner->selectedTextRange() : std::nullopt;
    if (!innerRange || innerRange->length() < 1)
        return nullptr;
    range = *innerRange;
    return inner;
}

// Goes from an embedded-object character at one end of the selection into the element it stands for, as
// long as that one has a selection of its own: the end of a selection of a web page's text lies in a
// paragraph, a link.
SelectionEnd selectionEnd(const platform::AccessibleElement& element, platform::TextRange range, bool atStart) {
    SelectionEnd end{nullptr, &element, atStart ? range.start : range.end - 1, range};
    for (int depth = 0; depth < kMaxEmbeddingDepth; ++depth) {
        auto inner = selectedInside(*end.element, end.offset, end.range);
        if (!inner)
            break;
        end.offset = atStart ? end.range.start : end.range.end - 1;
        end.owned = std::move(inner);
        end.element = end.owned.get();
    }
    return end;
}

bool chromiumBased(const QString& procRoot, qint64 processId) {
    if (processId <= 0)
        return false;
    // The path is built from the number alone, so nothing a window sets can point it elsewhere.
    const QFileInfo exe(procRoot + QLatin1Char('/') + QString::number(processId) + QStringLiteral("/exe"));
    const QString target = exe.symLinkTarget();
    if (target.isEmpty())
        return false;
    return QFileInfo(QFileInfo(target).absoluteDir(), kChromiumMarkerFile).isFile();
}

} // namespace

// The questions of one capture, with what they found.
class AccessibilityReading::Reads {
public:
    Reads(platform::Accessibility& accessibility, Desktop desktop)
        : m_accessibility(accessibility), m_desktop(std::move(desktop)) {}

    bool isTrusted() {
        if (!m_trusted)
            m_trusted = m_accessibility.isTrusted();
        return *m_trusted;
    }

    void refresh() {
        m_element.reset();
        m_searched = false;
        m_windowText.reset();
        m_scale.reset();
        m_fromWindow.reset();
    }

    // A window just shown may still be settling on the server: its size as of this question.
    void setWindowGeometry(const std::optional<DeviceRect>& geometry) {
        if (geometry == m_desktop.windowGeometry)
            return;
        m_desktop.windowGeometry = geometry;
        m_scale.reset();
        m_fromWindow.reset();
    }

    std::optional<QString> selectedText() {
        const auto* focused = element();
        if (!focused)
            return std::nullopt;
        int objects = kMaxEmbeddedObjects;
        auto text = readableSelection(*focused, 0, objects);
        if (!text || text->isEmpty() || runsOnBeside(*focused))
            return std::nullopt;
        return text;
    }

    // What the capture took, when it is to be anchored: a caret anchors only beside it.
    void setCapturedText(const std::optional<QString>& text) { m_captured = text; }

    bool hasElement() { return element() != nullptr; }

    bool isTabOrMenu() {
        const auto* focused = element();
        return focused && focused->isTabOrMenu();
    }

    bool showsOnlyCaret() {
        const auto* focused = element();
        if (!focused)
            return false;
        const auto range = focused->selectedTextRange();
        return range && range->length() == 0;
    }

    // A selection or a caret: text shown, if only for reading.
    bool showsText() {
        const auto* focused = element();
        return focused && focused->selectedTextRange();
    }

    bool isTerminal() {
        const auto* focused = element();
        return focused && focused->isTerminal();
    }
    std::optional<QString> shownText() {
        const auto* focused = element();
        const auto count = focused ? focused->characterCount() : std::nullopt;
        if (!count)
            return std::nullopt;
        // A paste lands at the prompt, at the end of what a long scrollback shows.
        return focused->text({std::max(0, *count - kTerminalTextLimit), *count});
    }

    bool isEditableText() {
        const auto* focused = element();
        return focused && focused->isEditableText();
    }

    bool isPassword() {
        const auto* focused = element();
        return focused && (focused->isPassword() || (focused->isEditableText() && showsOnlyAMask(*focused)));
    }

    std::optional<platform::WindowText> windowText() {
        if (!m_windowText) {
            // As for the focused element: a window that names no process cannot be matched to an
            // application on the bus.
            m_windowText.emplace(!m_desktop.window || m_desktop.processId
                                     ? m_accessibility.textOfActiveWindow(m_desktop.processId)
                                     : std::nullopt);
        }
        return *m_windowText;
    }

    std::optional<BottomLeftRect> selectionBounds() {
        const platform::AccessibleElement* focused = element();
        if (!focused)
            return std::nullopt;
        if (auto bounds = boundsForSelectedTextRange(*focused, *focused))
            return bounds;
        // In a web page a text field is one character of its parents' text: their selection is the whole
        // field, whatever part of it is selected. The field's caret, at one end of its selection, is nearer.
        if (caretBounds())
            return std::nullopt;
        // The focused element may be a leaf inside the text that holds the selection (a paragraph of a web
        // page): look for the nearest ancestor with a selection.
        std::unique_ptr<platform::AccessibleElement> ancestor = focused->parent();
        for (int tried = 1; tried < kMaxAncestorWalk && ancestor; ++tried) {
            if (auto bounds = boundsForSelectedTextRange(*ancestor, *focused))
                return bounds;
            ancestor = ancestor->parent();
        }
        return std::nullopt;
    }

    std::optional<BottomLeftRect> caretBounds() {
        const auto* focused = element();
        if (!focused)
            return std::nullopt;
        const auto caret = focused->selectedTextRange();
        if (!caret || caret->length() != 0)
            return std::nullopt;
        // A terminal's caret stays at its prompt while a line above is selected with the mouse, which it
        // does not show: a caret away from what was captured says nothing of where that is.
        if (m_captured && !besideCaret(*focused, caret->start, *m_captured))
            return std::nullopt;
        // At the end of a line or of the text no character follows the caret: the one before it then.
        if (auto bounds = characterBounds(*focused, caret->start, *focused))
            return bounds;
        return caret->start > 0 ? characterBounds(*focused, caret->start - 1, *focused) : std::nullopt;
    }

    std::optional<BottomLeftRect> frame() {
        const auto* focused = element();
        if (!focused)
            return std::nullopt;
        const auto frame = frameOf(*focused, *focused);
        if (frame && (frame->width > kMaxFocusedFrameWidth || frame->height > kMaxFocusedFrameHeight))
            return std::nullopt;
        return frame;
    }

    bool wakeChromium() {
        if (!m_desktop.processId || !chromiumBased(m_desktop.procRoot, *m_desktop.processId))
            return false;
        // Chromium builds its accessibility tree once toolkit accessibility is announced on the bus.
        m_accessibility.enableToolkitAccessibility();
        return true;
    }

    Snapshot snapshot(Kind what) {
        Snapshot found;
        found.what = what;
        found.trusted = isTrusted();
        if (!found.trusted)
            return found;
        found.element = hasElement();
        // A password field's text is not ours to read, even masked.
        if (found.element && (found.password = isPassword())) {
            found.editableText = true;
            return found;
        }
        if (found.element) {
            // The capture has the text by the time it asks for the anchor; it may be long.
            if (what == Kind::focus)
                found.selectedText = selectedText();
            found.tabOrMenu = isTabOrMenu();
            // Asked only when no selection came: whether there is none.
            if (!found.selectedText)
                found.caretOnly = showsOnlyCaret();
            found.terminal = isTerminal();
            if (found.terminal && what == Kind::focus)
                found.terminalText = shownText();
            found.editableText = isEditableText();
        }
        // What holds the focus may be a list's entry or a tool bar, or a stale one: what the window shows
        // tells then.
        if (!found.terminal && !found.editableText && !showsText())
            found.windowText = windowText();
        if (what != Kind::anchor)
            return found;
        // In the order the anchor takes them: what comes after the first that answers is not asked.
        if ((found.selectionBounds = selectionBounds()))
            return found;
        if ((found.caretBounds = caretBounds()))
            return found;
        found.chromiumNudged = wakeChromium();
        found.frame = frame();
        return found;
    }

private:
    const platform::AccessibleElement* element() {
        if (!m_searched) {
            m_searched = true;
            // A window that names no process (Xt, Motif, Java, a remote client) cannot be matched to an
            // application on the bus: any element found would be another window's.
            if (!m_desktop.window || m_desktop.processId)
                m_element = m_accessibility.focusedElement(m_desktop.processId);
            // A focused container without text (a PDF viewer's document view) may hold the selection in an
            // element below it (a page), which then answers for it.
            if (m_element && !m_element->isTabOrMenu() && !m_element->selectedTextRange()) {
                if (auto below = m_element->selectionBelow())
                    m_element = std::move(below);
            }
        }
        return m_element.get();
    }

    // A field that draws its text hidden shows only its mask, whatever role it says it has (GTK 3's
    // entry whose role the application set to plain text).
    static bool showsOnlyAMask(const platform::AccessibleElement& element) {
        const auto count = element.characterCount();
        if (!count || *count < 1 || *count > kMaxMaskedLength)
            return false;
        const auto text = element.text({0, *count});
        return text && isMask(*text);
    }

    // The selection of element, each embedded-object character in it read as what is selected in the
    // element it stands for; nullopt where that cannot be told: an object with nothing selected of its
    // own (an image), or blocks side by side (paragraphs), whose separation shows only in a copy.
    static std::optional<QString> readableSelection(const platform::AccessibleElement& element, int depth,
                                                    int& objects) {
        auto text = element.selectedText();
        if (!text || !text->contains(QChar(kEmbeddedObject)))
            return text;
        const auto range = element.selectedTextRange();
        const QList<uint> characters = text->toUcs4();
        if (!range || range->length() != characters.size() || depth >= kMaxEmbeddingDepth)
            return std::nullopt;
        QString readable;
        for (qsizetype i = 0; i < characters.size(); ++i) {
            const char32_t character = characters[i];
            if (character != kEmbeddedObject) {
                readable.append(QString::fromUcs4(&character, 1));
                continue;
            }
            if (--objects < 0)
                return std::nullopt;
            const auto inner = element.embeddedAt(range->start + int(i));
            if (!inner || (characters.size() > 1 && inner->flowsInline() != true))
                return std::nullopt;
            const auto innerText = readableSelection(*inner, depth + 1, objects);
            if (!innerText || innerText->isEmpty())
                return std::nullopt;
            readable.append(*innerText);
        }
        return readable;
    }

    // Whether the selection runs on into the elements beside element, as one over several paragraphs of a
    // document that shows each as a text of its own (LibreOffice) does: each holds its part of it, and
    // how the parts join shows only in a copy. Its part in element then reaches an edge of its text.
    static bool runsOnBeside(const platform::AccessibleElement& element) {
        const auto range = element.selectedTextRange();
        if (!range || range->length() < 1)
            return false;
        if (range->start == 0 && selectedUpTo(element, -1))
            return true;
        const auto count = element.characterCount();
        return count && range->end >= *count && selectedUpTo(element, 1);
    }

    // Whether the nearest element on side (-1 before, 1 after) of element that holds characters is
    // selected up to the edge it shares with element.
    static bool selectedUpTo(const platform::AccessibleElement& element, int side) {
        for (int step = 1; step <= kMaxNeighboursLooked; ++step) {
            const auto neighbour = element.sibling(side * step);
            if (!neighbour)
                return false;
            const auto count = neighbour->characterCount();
            // An empty paragraph, or a table or an image between paragraphs.
            if (!count || *count < 1)
                continue;
            const auto range = neighbour->selectedTextRange();
            if (!range || range->length() < 1)
                return false;
            return side < 0 ? range->end >= *count : range->start == 0;
        }
        return false;
    }

    // Whether the captured text lies on either side of the caret, blanks aside: a terminal's copy leaves
    // out the blanks that end its lines. Only the ends nearest the caret are compared. A text that
    // cannot be read tells nothing against the caret.
    static bool besideCaret(const platform::AccessibleElement& element, int caret, const QString& captured) {
        const QList<uint> characters = withLineFeeds(captured).trimmed().toUcs4();
        if (characters.isEmpty())
            return true;
        const int compared = int(std::min<qsizetype>(characters.size(), kComparedAtCaret));
        const auto fromCharacters = [](const QList<uint>& part) {
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(part.constData()), part.size());
        };
        const QString head = fromCharacters(characters.first(compared));
        const QString tail = fromCharacters(characters.last(compared));
        const int reach = compared + kBlanksAtCaret;
        const auto before = element.text({std::max(0, caret - reach), caret});
        if (before && withoutTrailingSpace(withLineFeeds(*before)).endsWith(tail))
            return true;
        const auto after = element.text({caret, caret + reach});
        if (after && withoutLeadingSpace(withLineFeeds(*after)).startsWith(head))
            return true;
        return !before && !after;
    }

    // Of the application that owns element, which runs the active window.
    double scale(const platform::AccessibleElement& owner) {
        if (!m_scale)
            m_scale = sourceScale(owner.windowFrame(), m_desktop.windowGeometry);
        return *m_scale;
    }

    // Whether the application that owns the focused element is placed by its window positions at the
    // window's place rather than by its screen positions: where the element's place on the screen is its
    // place in the window moved by where the top-level window is on the bus, and the X server has the
    // window elsewhere. GTK 4 knows no screen and gives its window positions for both, its top-level at
    // the screen's corner; LibreOffice moves them by the corner of the window manager's frame, not of
    // its window. An application whose window positions count from elsewhere (Chromium's characters from
    // the page) or are its screen positions (Qt 6) is placed by its screen positions.
    bool fromWindow(const platform::AccessibleElement& focused) {
        if (!m_fromWindow)
            m_fromWindow = countsFromItsFrame(focused);
        return *m_fromWindow;
    }

    bool countsFromItsFrame(const platform::AccessibleElement& focused) {
        const auto& place = m_desktop.windowGeometry;
        const auto top = focused.windowFrame();
        if (!place || !top)
            return false;
        const double s = scale(focused);
        if (samePlace(top->x * s, place->x) && samePlace(top->y * s, place->y))
            return false;
        const auto onScreen = focused.frame();
        const auto inWindow = onScreen ? focused.frameInWindow() : std::nullopt;
        return inWindow && samePlace(onScreen->x - inWindow->x, top->x) && samePlace(onScreen->y - inWindow->y, top->y);
    }

    // Where the window's positions start on the root, in device pixels: the window's place on the server
    // and, within it, the margin GTK 4 keeps around its top-level for a shadow and a resize border, alike
    // on every side.
    std::optional<platform::DevicePoint> windowOrigin(const platform::AccessibleElement& owner) {
        const auto& place = m_desktop.windowGeometry;
        if (!place)
            return std::nullopt;
        platform::DevicePoint origin{place->x, place->y};
        if (const auto top = owner.windowFrame()) {
            const double s = scale(owner);
            origin.x += std::max(0.0, (place->width - top->width * s) / 2);
            origin.y += std::max(0.0, (place->height - top->height * s) / 2);
        }
        return origin;
    }

    // A rectangle the application gave, counted from the window's corner when inWindow.
    std::optional<BottomLeftRect> validated(const ApplicationRect& rect, const platform::AccessibleElement& owner,
                                            bool inWindow) {
        const double s = scale(owner);
        if (!inWindow)
            return validatedScreenRect(rect, s, m_desktop.screens);
        const auto origin = windowOrigin(owner);
        if (!origin)
            return std::nullopt;
        return validatedScreenRect(ApplicationRect{rect.x + origin->x / s, rect.y + origin->y / s, rect.width,
                                                   rect.height},
                                   s, m_desktop.screens);
    }

    std::optional<BottomLeftRect> frameOf(const platform::AccessibleElement& element,
                                          const platform::AccessibleElement& focused) {
        const bool inWindow = fromWindow(focused);
        const auto frame = inWindow ? element.frameInWindow() : element.frame();
        return frame ? validated(*frame, focused, inWindow) : std::nullopt;
    }

    // Nullopt for a box outside the element's frame: Kate's terminal part counts its characters' boxes
    // from itself, which puts them nowhere near where it shows.
    std::optional<BottomLeftRect> characterBounds(const platform::AccessibleElement& element, int offset,
                                                  const platform::AccessibleElement& focused) {
        const platform::TextRange character{offset, offset + 1};
        const bool inWindow = fromWindow(focused);
        auto bounds = inWindow ? element.boundsForRangeInWindow(character) : element.boundsForRange(character);
        // Kate's editor gives its characters the line's top and no height: a line of the usual height.
        if (bounds && bounds->height == 0 && bounds->width > 0)
            bounds->height = kLineWithoutHeight;
        const auto box = bounds ? validated(*bounds, focused, inWindow) : std::nullopt;
        if (!box)
            return std::nullopt;
        const auto frame = frameOf(element, focused);
        if (frame && !box->intersects(BottomLeftRect{frame->x - kSamePlace, frame->y - kSamePlace,
                                                     frame->width + 2 * kSamePlace, frame->height + 2 * kSamePlace}))
            return std::nullopt;
        return box;
    }

    // The last character of a line the selection runs on from, or the one before it where the last has
    // no box or shows on another line (Chromium reports the space that ends a wrapped line as a
    // pixel-wide box at the end of its paragraph's last line); nullopt when neither shows on the line.
    // first: the box of a character on that line; after: the offset the line is not looked at before.
    std::optional<BottomLeftRect> lineEndBounds(const platform::AccessibleElement& element, int lineEnd, int after,
                                                const std::optional<BottomLeftRect>& first,
                                                const platform::AccessibleElement& focused) {
        const auto onTheLine = [&first](const std::optional<BottomLeftRect>& box) {
            return box && (!first || onLineOf(*box, *first));
        };
        auto box = characterBounds(element, lineEnd - 1, focused);
        if (!onTheLine(box) && lineEnd - 2 > after)
            box = characterBounds(element, lineEnd - 2, focused);
        return onTheLine(box) ? box : std::nullopt;
    }

    // The first character of a line the selection starts within, where it shows on that line.
    std::optional<BottomLeftRect> lineStartBounds(const platform::AccessibleElement& element, int lineStart,
                                                  const std::optional<BottomLeftRect>& first,
                                                  const platform::AccessibleElement& focused) {
        auto box = characterBounds(element, lineStart, focused);
        return box && (!first || onLineOf(*box, *first)) ? box : std::nullopt;
    }

    std::optional<BottomLeftRect> boundsForSelectedTextRange(const platform::AccessibleElement& element,
                                                             const platform::AccessibleElement& focused) {
        auto range = element.selectedTextRange();
        if (!range || range->length() < 1)
            return std::nullopt;
        // A selection that is one embedded object alone (a web page's paragraph) is the selection in it.
        std::unique_ptr<platform::AccessibleElement> inner;
        const platform::AccessibleElement* holder = &element;
        for (int depth = 0; depth < kMaxEmbeddingDepth && range->length() == 1; ++depth) {
            auto next = selectedInside(*holder, range->start, *range);
            if (!next)
                break;
            inner = std::move(next);
            holder = inner.get();
        }
        const SelectionEnd start = selectionEnd(*holder, *range, true);
        const SelectionEnd end = selectionEnd(*holder, *range, false);
        if (start.owned || end.owned)
            return boundsAcrossElements(start, end, focused);
        // A web page's paragraph holds no more than a paragraph: its lines are quick to find.
        return boundsWithin(*holder, *range, focused, holder != &element);
    }

    // Of a selection whose ends lie in different elements (two paragraphs, or a paragraph and a link
    // in it): the ends, and the rest of the first line where the end is on a lower line.
    std::optional<BottomLeftRect> boundsAcrossElements(const SelectionEnd& start, const SelectionEnd& end,
                                                       const platform::AccessibleElement& focused) {
        std::optional<BottomLeftRect> bounds;
        const auto unite = [&bounds](const std::optional<BottomLeftRect>& box) {
            if (box)
                bounds = bounds ? bounds->united(*box) : *box;
        };
        const auto first = characterBounds(*start.element, start.offset, focused);
        const auto last = characterBounds(*end.element, end.offset, focused);
        unite(first);
        unite(last);
        // Bottom-left: a lower line has a lower middle than the first line's bottom.
        if (!first || !last || last->y + last->height / 2 >= first->y)
            return bounds;
        const auto firstLine = start.element->lineAt(start.offset);
        if (!firstLine)
            return bounds;
        const int lineEnd = std::min(firstLine->end, start.range.end);
        unite(lineEndBounds(*start.element, lineEnd, start.offset, first, focused));
        if (firstLine->start < start.offset)
            unite(lineStartBounds(*start.element, firstLine->start, first, focused));
        return bounds;
    }

    // inAParagraph: element is one paragraph of a page, whose every line is asked for.
    std::optional<BottomLeftRect> boundsWithin(const platform::AccessibleElement& element, platform::TextRange range,
                                               const platform::AccessibleElement& focused, bool inAParagraph) {
        // The extents of a whole range cost the application time in its length (seconds for a long
        // document): single characters cost the same for any length. Those at the ends span the selection
        // when both are on screen; a selection scrolled partly out of view keeps the end still showing.
        std::optional<BottomLeftRect> bounds;
        const auto unite = [&bounds](const std::optional<BottomLeftRect>& box) {
            if (box)
                bounds = bounds ? bounds->united(*box) : *box;
        };
        const auto first = characterBounds(element, range.start, focused);
        unite(first);
        if (range.length() < 2)
            return bounds;
        // A selection that takes in the break ending its last line: the break may have no extents.
        auto last = characterBounds(element, range.end - 1, focused);
        if (!last && range.end - 2 > range.start)
            last = characterBounds(element, range.end - 2, focused);
        unite(last);
        // Over several lines, the first runs on to its end and the last starts at the text's edge, where
        // the first line starts: either may be wider than the ends show. Only the first line is asked for
        // in a text of any length: an application may take time in the offset to find a line (Chromium,
        // over half a second at the end of 200 KB); in a page's paragraph, a line between may run
        // further. A line break at the end of a line may have no extents of its own.
        const auto firstLine = element.lineAt(range.start);
        if (!firstLine || firstLine->end >= range.end)
            return bounds;
        unite(lineEndBounds(element, firstLine->end, range.start, first, focused));
        if (firstLine->start < range.start)
            unite(lineStartBounds(element, firstLine->start, first, focused));
        if (inAParagraph) {
            platform::TextRange line = *firstLine;
            for (int walked = 0; walked < kMaxParagraphLines; ++walked) {
                const auto next = element.lineAt(line.end);
                if (!next || next->start < line.end || next->end >= range.end)
                    break;
                const auto start = characterBounds(element, next->start, focused);
                unite(start);
                unite(lineEndBounds(element, next->end, next->start, start, focused));
                line = *next;
            }
        }
        // Qt 5's plain text views report every character at the first line's height: the lines the
        // selection covers are counted then, as far down as the text shows, and the anchor made that tall.
        if (bounds && first && last && last->y >= first->y)
            bounds = downOverTheLines(element, range, *firstLine, *bounds, *first, focused);
        return bounds;
    }

    BottomLeftRect downOverTheLines(const platform::AccessibleElement& element, platform::TextRange range,
                                    platform::TextRange firstLine, BottomLeftRect bounds,
                                    const BottomLeftRect& first, const platform::AccessibleElement& focused) {
        const auto frame = frameOf(element, focused);
        const double top = first.maxY();
        const double lowest = frame ? std::max(frame->y, top - kMaxCountedLines * first.height)
                                    : top - kMaxCountedLines * first.height;
        double bottom = first.y;
        for (platform::TextRange line = firstLine; line.end < range.end && bottom > lowest;) {
            // Qt's lines leave out the break that ends them.
            auto next = element.lineAt(line.end);
            if (!next && line.end + 1 < range.end)
                next = element.lineAt(line.end + 1);
            if (!next || next->start < line.end)
                break;
            bottom -= first.height;
            line = *next;
        }
        bottom = std::max(bottom, lowest);
        if (bottom < bounds.y) {
            bounds.height = bounds.maxY() - bottom;
            bounds.y = bottom;
        }
        return bounds;
    }

    platform::Accessibility& m_accessibility;
    Desktop m_desktop;
    std::optional<bool> m_trusted;
    bool m_searched = false;
    std::unique_ptr<platform::AccessibleElement> m_element;
    std::optional<std::optional<platform::WindowText>> m_windowText;
    std::optional<double> m_scale;
    std::optional<bool> m_fromWindow;
    std::optional<QString> m_captured;
};

AccessibilityReading::AccessibilityReading(platform::Accessibility& accessibility, Desktop desktop)
    : m_reads(std::make_unique<Reads>(accessibility, std::move(desktop))) {}

AccessibilityReading::~AccessibilityReading() = default;

void AccessibilityReading::refresh() { m_reads->refresh(); }

void AccessibilityReading::setWindowGeometry(const std::optional<DeviceRect>& geometry) {
    m_reads->setWindowGeometry(geometry);
}

void AccessibilityReading::setCapturedText(const std::optional<QString>& text) { m_reads->setCapturedText(text); }

AccessibilityReading::Snapshot AccessibilityReading::snapshot(Kind what) { return m_reads->snapshot(what); }

std::optional<BottomLeftRect> AccessibilityReading::validatedScreenRect(const ApplicationRect& rect,
                                                                       double sourceScale,
                                                                       const std::vector<platform::Screen>& screens) {
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) ||
        !std::isfinite(rect.height) || !(rect.width > 0) || !(rect.height > 0))
        return std::nullopt;
    if (screens.empty())
        return std::nullopt;
    const DeviceRect device{rect.x * sourceScale, rect.y * sourceScale, rect.width * sourceScale,
                            rect.height * sourceScale};
    const BottomLeftRect converted = platform::fromDevice(device, screens);
    // Corners on two screens that leave a gap between them in points can cross over.
    if (!(converted.width > 0) || !(converted.height > 0))
        return std::nullopt;
    for (const auto& screen : screens) {
        if (converted.intersects(screen.frame))
            return converted;
    }
    return std::nullopt;
}

double AccessibilityReading::sourceScale(const std::optional<ApplicationRect>& onBus,
                                         const std::optional<DeviceRect>& onServer) {
    // The width: a title bar that one side counts changes the height far more.
    if (!onBus || !onServer || !(onBus->width > 0) || !(onServer->width > 0))
        return 1;
    const double ratio = std::round(onServer->width / onBus->width / kScaleStep) * kScaleStep;
    return ratio >= 1 && ratio <= kMaxSourceScale ? ratio : 1;
}

QString AccessibilityReading::capturedEnds(const QString& captured) {
    // As the comparison reads it: with line feeds, blanks around it left out. Only the ends are
    // looked at, so that a whole book is never copied.
    qsizetype first = 0;
    qsizetype last = captured.size();
    while (first < last && captured[first].isSpace())
        ++first;
    while (last > first && captured[last - 1].isSpace())
        --last;
    // Each character is at most two units, and a line end two that read as one.
    constexpr qsizetype kUnitsAtAnEnd = 2 * kComparedAtCaret + 2;
    if (last - first <= 2 * kUnitsAtAnEnd)
        return withLineFeeds(captured.mid(first, last - first));
    const QList<uint> head = withLineFeeds(captured.mid(first, kUnitsAtAnEnd)).toUcs4();
    const QList<uint> tail = withLineFeeds(captured.mid(last - kUnitsAtAnEnd, kUnitsAtAnEnd)).toUcs4();
    const auto fromCharacters = [](const QList<uint>& part) {
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(part.constData()), part.size());
    };
    return fromCharacters(head.first(kComparedAtCaret)) + fromCharacters(tail.last(kComparedAtCaret));
}

bool AccessibilityReading::isChromiumBased(const QString& procRoot, qint64 processId) {
    return chromiumBased(procRoot, processId);
}

} // namespace vontel
