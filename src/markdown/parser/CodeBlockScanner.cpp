#include "markdown/parser/CodeBlockScanner.h"

#include "markdown/parser/MarkdownLines.h"
#include "markdown/parser/MarkdownNode.h"

#include <cmark-gfm.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace vontel::markdown {

namespace {

constexpr qsizetype kCodeIndent = 4;
constexpr qsizetype kMaxOrderedDigits = 9;
constexpr qsizetype kMaxItemPadding = 4;

struct Unsure {};

enum class Leaf { none, paragraph, table, fenced, indented };

struct Container {
    bool quote;
    qsizetype contentIndent;  // list items: the columns a continuation line needs
    bool hasContent = false;
    // A child that cannot vanish: a paragraph of link definitions alone leaves nothing behind.
    bool hasLastingContent = false;
};

class Scanner {
public:
    explicit Scanner(QStringView text) : m_text(text) {}

    // Scans from `from`, a fresh start, to the first later fresh start that `stop` accepts, or to
    // the end of the text.
    CodeBlockScanner::Scan run(qsizetype from, const std::function<bool(qsizetype)>& stop) {
        CodeBlockScanner::Scan scan;
        scan.end = m_text.size();
        LineEndFinder<QStringView> lineEnds(m_text);
        for (qsizetype start = from; start < m_text.size() || m_text.isEmpty();) {
            const qsizetype end = lineEnds.lineEnd(start);
            line(start, end);
            if (end >= m_text.size())
                break;
            const qsizetype next = MarkdownLines::nextLineStart(m_text, end);
            // A blank line that leaves nothing open: what follows reads the same whatever came before.
            if (next < m_text.size() && m_open.empty() && m_leaf == Leaf::none && restIsBlank(start)) {
                if (stop && stop(next)) {
                    scan.end = next;
                    break;
                }
                scan.freshStarts.push_back(next);
            }
            start = next;
        }
        closeLeaf();
        scan.blocks = std::move(m_blocks);
        return scan;
    }

private:
    QChar at(qsizetype i) const { return i < m_lineEnd ? m_text[i] : QChar(u'\n'); }

    // Spaces from `from`; a tab before the first other character is beyond this scan. A line is
    // read forwards, one container after another: the end of the spaces last counted is kept, so
    // that a line of a thousand containers costs no thousand readings of its rest.
    qsizetype indentAt(qsizetype from) {
        if (from < m_spacesFrom || from > m_spacesEnd) {
            m_spacesFrom = from;
            m_spacesEnd = from;
            while (m_spacesEnd < m_lineEnd && m_text[m_spacesEnd] == u' ')
                ++m_spacesEnd;
        }
        if (m_spacesEnd < m_lineEnd && m_text[m_spacesEnd] == u'\t')
            throw Unsure{};  // also on a blank line: an item's columns would count it
        return m_spacesEnd - from;
    }

    bool restIsBlank(qsizetype from) const { return from >= m_contentEnd; }

    // Sets the line that the reading helpers look at.
    void enterLine(qsizetype start, qsizetype end) {
        m_lineEnd = end;
        m_contentEnd = end;
        while (m_contentEnd > start && (m_text[m_contentEnd - 1] == u' ' || m_text[m_contentEnd - 1] == u'\t'))
            --m_contentEnd;
        m_spacesFrom = m_spacesEnd = -1;
    }

    qsizetype runOf(qsizetype from, QChar c) const {
        qsizetype i = from;
        while (i < m_lineEnd && m_text[i] == c)
            ++i;
        return i - from;
    }

    void closeLeaf() {
        if (m_leaf == Leaf::fenced || m_leaf == Leaf::indented)
            m_blocks.push_back({m_codeStart, m_codeEnd});
        m_leaf = Leaf::none;
    }

    // Closes the leaf and every container from `depth` on.
    void closeFrom(size_t depth) {
        closeLeaf();
        m_open.resize(std::min(depth, m_open.size()));
        m_lasting = std::min(m_lasting, m_open.size());
    }

    // Every container but the innermost gets lasting content; those below m_lasting have it
    // already, so a deep line costs each container one visit.
    void addChild(bool mayVanish = false) {
        if (m_open.empty())
            return;
        for (size_t i = std::min(m_lasting, m_open.size()); i + 1 < m_open.size(); ++i)
            m_open[i].hasContent = m_open[i].hasLastingContent = true;
        Container& innermost = m_open.back();
        innermost.hasContent = true;
        innermost.hasLastingContent = innermost.hasLastingContent || !mayVanish;
        m_lasting = innermost.hasLastingContent ? m_open.size() : m_open.size() - 1;
    }

    bool isClosingFence(qsizetype p) const {
        if (runOf(p, m_fenceChar) < m_fenceLength)
            return false;
        return restIsBlank(p + runOf(p, m_fenceChar));
    }

    bool isAtxHeading(qsizetype p) const {
        const qsizetype hashes = runOf(p, QChar(u'#'));
        const QChar after = at(p + hashes);
        return hashes >= 1 && hashes <= 6 && (after == u' ' || after == u'\t' || MarkdownLines::isLineEnd(after));
    }

    // The fence's length, or 0 when no fence opens at p.
    qsizetype fenceOpening(qsizetype p) const {
        const QChar c = at(p);
        if (c != u'`' && c != u'~')
            return 0;
        const qsizetype length = runOf(p, c);
        if (length < 3)
            return 0;
        if (c == u'`') {
            for (qsizetype i = p + length; i < m_lineEnd; ++i) {
                if (m_text[i] == u'`')
                    return 0;
            }
        }
        return length;
    }

    bool isSetextLine(qsizetype p) const {
        const QChar c = at(p);
        if (c != u'=' && c != u'-')
            return false;
        return restIsBlank(p + runOf(p, c));
    }

    bool isThematicBreak(qsizetype p) const {
        const QChar c = at(p);
        if (c != u'*' && c != u'-' && c != u'_')
            return false;
        qsizetype count = 0;
        for (qsizetype i = p; i < m_lineEnd; ++i) {
            if (m_text[i] == c)
                ++count;
            else if (m_text[i] != u' ' && m_text[i] != u'\t')
                return false;
        }
        return count >= 3;
    }

    // The columns of a table delimiter row at p; 0 for any other line. The table extension takes
    // vertical tabs and form feeds for white space there too.
    qsizetype delimiterColumns(qsizetype p) const {
        qsizetype i = p;
        const auto spaces = [&] {
            while (i < m_lineEnd && isCellSpace(m_text[i]))
                ++i;
        };
        if (at(i) == u'|')
            ++i;
        qsizetype columns = 0;
        for (;;) {
            spaces();
            const bool colon = at(i) == u':';
            if (colon)
                ++i;
            const qsizetype dashes = runOf(i, QChar(u'-'));
            if (dashes == 0 && colon)
                return 0;  // a cell of a lone colon: no delimiter row
            if (dashes == 0)
                break;
            i += dashes;
            if (at(i) == u':')
                ++i;
            spaces();
            ++columns;
            if (at(i) != u'|')
                break;
            ++i;
            spaces();
            if (i >= m_lineEnd)
                break;
        }
        spaces();
        return i >= m_lineEnd ? columns : 0;
    }

    // The table extension's white space between cells, which vertical tabs and form feeds are too.
    static bool isCellSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f'; }

    // The cells of a table head line: split at pipes no backslash escapes, the outer pipes optional.
    // The paragraph holds its line from the first character after the indentation, but a lazy line
    // as it stands after the containers it continues, and a pipe after the spaces it keeps follows
    // a cell of white space. What follows the last pipe may be any cell space.
    qsizetype headCells(QStringView line, bool lazy) const {
        qsizetype first = 0;
        qsizetype last = line.size();
        while (!lazy && first < last && (line[first] == u' ' || line[first] == u'\t'))
            ++first;
        while (last > first && isCellSpace(line[last - 1]))
            --last;
        qsizetype cells = 1;
        qsizetype slashes = 0;
        for (qsizetype i = first; i < last; ++i) {
            if (line[i] == u'|' && slashes % 2 == 0) {
                // The opening pipe and an unescaped closing pipe start no cell.
                if (i != first && i != last - 1)
                    ++cells;
                else if (i == first && i == last - 1)
                    return 0;
            }
            slashes = line[i] == u'\\' ? slashes + 1 : 0;
        }
        return cells;
    }

    // A lone pipe is a row of no cells: it ends a table and starts a paragraph.
    bool isCelllessRow(qsizetype p) const {
        qsizetype i = p;
        while (i < m_lineEnd && (m_text[i] == u' ' || m_text[i] == u'\t'))
            ++i;
        if (at(i) != u'|')
            return false;
        for (++i; i < m_lineEnd; ++i) {
            if (!isCellSpace(m_text[i]))
                return false;
        }
        return true;
    }

    // Whether a link definition may start at the '[' at p: its label closes with "]:", or later.
    bool mayOpenDefinition(qsizetype p) const {
        for (qsizetype i = p + 1; i < m_lineEnd; ++i) {
            if (m_text[i] == u'\\')
                ++i;
            else if (m_text[i] == u']')
                return at(i + 1) == u':';
        }
        return true;
    }

    // A task marker with nothing after it leaves its item empty, which the scan does not follow.
    bool isBareTaskMarker(qsizetype p) const {
        const QChar state = at(p + 1);
        return at(p) == u'[' && (state == u' ' || state == u'x' || state == u'X') && at(p + 2) == u']' &&
               restIsBlank(p + 3);
    }

    struct ListMarker {
        qsizetype width = 0;  // 0: none
        bool ordered = false;
        bool startsAtOne = false;
    };

    ListMarker listMarker(qsizetype p) const {
        ListMarker marker;
        const QChar c = at(p);
        if (c == u'-' || c == u'+' || c == u'*') {
            marker.width = 1;
        } else {
            const qsizetype digits = [&] {
                qsizetype i = p;
                while (i < m_lineEnd && m_text[i] >= u'0' && m_text[i] <= u'9')
                    ++i;
                return i - p;
            }();
            if (digits == 0 || digits > kMaxOrderedDigits || (at(p + digits) != u'.' && at(p + digits) != u')'))
                return {};
            marker.width = digits + 1;
            marker.ordered = true;
            marker.startsAtOne = m_text.sliced(p, digits).toInt() == 1;
        }
        const QChar after = at(p + marker.width);
        if (after != u' ' && after != u'\t' && !MarkdownLines::isLineEnd(after))
            return {};
        return marker;
    }

    void line(qsizetype start, qsizetype end) {
        enterLine(start, end);
        qsizetype pos = start;

        // Which open containers this line continues.
        size_t matched = 0;
        for (; matched < m_open.size(); ++matched) {
            Container& container = m_open[matched];
            const bool restBlank = restIsBlank(pos);
            const qsizetype indent = indentAt(pos);
            if (!container.quote) {
                // An item whose first line held only its marker ends at a blank line.
                if (indent >= container.contentIndent)
                    pos += container.contentIndent;
                else if (!restBlank || !container.hasContent)
                    break;
                else if (!container.hasLastingContent)
                    throw Unsure{};
                continue;
            }
            if (restBlank)
                break;
            {
                if (indent >= kCodeIndent || at(pos + indent) != u'>')
                    break;
                pos += indent + 1;
                if (at(pos) == u'\t')
                    throw Unsure{};
                if (at(pos) == u' ')
                    ++pos;
            }
        }
        const bool allMatched = matched == m_open.size();
        const bool blank = restIsBlank(pos);

        if (allMatched && m_leaf == Leaf::fenced) {
            if (blank) {
                m_codeEnd = end;
                return;
            }
            qsizetype i = pos;
            bool tab = false;
            while (i < end && (m_text[i] == u' ' || m_text[i] == u'\t')) {
                tab = tab || m_text[i] == u'\t';
                ++i;
            }
            if (tab && at(i) == m_fenceChar)
                throw Unsure{};
            if (i - pos < kCodeIndent && isClosingFence(i)) {
                m_codeEnd = end;
                closeLeaf();
                return;
            }
            m_codeEnd = end;
            return;
        }
        if (allMatched && m_leaf == Leaf::indented) {
            if (blank)
                return;
            if (indentAt(pos) >= kCodeIndent) {
                m_codeEnd = end;
                return;
            }
            closeLeaf();
        }
        if (m_leaf == Leaf::fenced || m_leaf == Leaf::indented)
            closeFrom(matched);  // code takes no lazy lines
        if (allMatched && blank && (m_leaf == Leaf::paragraph || m_leaf == Leaf::table)) {
            closeLeaf();
            return;
        }

        // New blocks that start on this line.
        bool tipIsParagraph = m_leaf == Leaf::paragraph;
        bool containerIsParagraph = allMatched && tipIsParagraph;
        bool opened = false;
        const auto open = [&] {
            if (!opened) {
                closeFrom(matched);
                opened = true;
            } else {
                closeLeaf();
            }
            containerIsParagraph = false;
            tipIsParagraph = false;
        };
        while (!restIsBlank(pos)) {
            const qsizetype indent = indentAt(pos);
            const qsizetype p = pos + indent;
            if (indent >= kCodeIndent) {
                if (tipIsParagraph)
                    break;
                open();
                addChild();
                m_leaf = Leaf::indented;
                m_codeStart = start;
                m_codeEnd = end;
                return;
            }
            const QChar c = at(p);
            if (c == u'>') {
                open();
                addChild();
                m_open.push_back({true, 0});
                pos = p + 1;
                if (at(pos) == u'\t')
                    throw Unsure{};
                if (at(pos) == u' ')
                    ++pos;
                continue;
            }
            if (isAtxHeading(p)) {
                open();
                addChild();
                return;
            }
            if (const qsizetype length = fenceOpening(p); length > 0) {
                open();
                addChild();
                m_leaf = Leaf::fenced;
                m_fenceChar = c;
                m_fenceLength = length;
                m_codeStart = start;
                m_codeEnd = end;
                return;
            }
            if (c == u'<')
                throw Unsure{};
            if (containerIsParagraph && isSetextLine(p)) {
                if (m_paragraphOpensWithBracket)
                    throw Unsure{};
                m_leaf = Leaf::none;
                return;
            }
            if (isThematicBreak(p)) {
                open();
                addChild();
                return;
            }
            const ListMarker marker = listMarker(p);
            if (containerIsParagraph) {
                if (const qsizetype columns = delimiterColumns(p);
                    columns > 0 && columns == headCells(m_lastParagraphLine, m_lastParagraphLineLazy)) {
                    if (marker.width > 0)
                        throw Unsure{};
                    m_leaf = Leaf::table;
                    return;
                }
            }
            if (marker.width == 0)
                break;
            const qsizetype afterMarker = p + marker.width;
            const bool emptyItem = restIsBlank(afterMarker);
            if (containerIsParagraph && (emptyItem || (marker.ordered && !marker.startsAtOne)))
                break;
            qsizetype padding = 1;
            if (!emptyItem) {
                const qsizetype spaces = indentAt(afterMarker);
                padding = spaces > kMaxItemPadding ? 1 : spaces;
            }
            if (!emptyItem && isBareTaskMarker(afterMarker + padding))
                throw Unsure{};
            open();
            addChild();
            m_open.push_back({false, indent + marker.width + padding});
            pos = emptyItem ? end : afterMarker + padding;
        }

        if (restIsBlank(pos)) {
            if (!opened)
                closeFrom(matched);
            return;
        }
        m_lastParagraphLineLazy = !opened && !allMatched && m_leaf == Leaf::paragraph;
        if (m_lastParagraphLineLazy) {
            m_lastParagraphLine = m_text.sliced(pos, end - pos);
            return;
        }
        if (!opened && !allMatched)
            closeFrom(matched);
        if (m_leaf == Leaf::paragraph || (m_leaf == Leaf::table && !isCelllessRow(pos))) {
            m_lastParagraphLine = m_text.sliced(pos, end - pos);
            return;
        }
        m_leaf = Leaf::paragraph;
        m_paragraphOpensWithBracket = at(pos + indentAt(pos)) == u'[';
        addChild(m_paragraphOpensWithBracket && mayOpenDefinition(pos + indentAt(pos)));
        m_lastParagraphLine = m_text.sliced(pos, end - pos);
    }

    QStringView m_text;
    qsizetype m_lineEnd = 0;
    qsizetype m_contentEnd = 0;  // after the line's last character that is no space or tab
    qsizetype m_spacesFrom = -1;
    qsizetype m_spacesEnd = -1;
    std::vector<Container> m_open;
    size_t m_lasting = 0;
    Leaf m_leaf = Leaf::none;
    QChar m_fenceChar;
    qsizetype m_fenceLength = 0;
    qsizetype m_codeStart = 0;
    qsizetype m_codeEnd = 0;
    bool m_paragraphOpensWithBracket = false;
    QStringView m_lastParagraphLine;
    bool m_lastParagraphLineLazy = false;
    std::vector<CodeBlockScanner::Lines> m_blocks;
};

}  // namespace

std::optional<std::vector<CodeBlockScanner::Lines>> CodeBlockScanner::scan(QStringView text) {
    if (std::optional<Scan> scanned = scanFrom(text, 0, {}))
        return std::move(scanned->blocks);
    return std::nullopt;
}

std::optional<CodeBlockScanner::Scan> CodeBlockScanner::scanFrom(QStringView text, qsizetype from,
                                                                 const std::function<bool(qsizetype)>& stop) {
    try {
        return Scanner(text).run(from, stop);
    } catch (const Unsure&) {
        return std::nullopt;
    }
}

std::vector<CodeBlockScanner::Lines> CodeBlockScanner::find(const QString& text) {
    if (std::optional<std::vector<Lines>> scanned = scan(text))
        return std::move(*scanned);
    return parsed(text);
}

std::vector<CodeBlockScanner::Lines> CodeBlockScanner::parsed(const QString& text) {
    const QStringView view(text);
    std::vector<qsizetype> lineStarts;
    for (qsizetype start = 0;;) {
        lineStarts.push_back(start);
        const qsizetype end = MarkdownLines::lineEnd(view, start);
        if (end >= text.size())
            break;
        start = MarkdownLines::nextLineStart(view, end);
    }
    const auto lineStart = [&](int line) {
        return lineStarts[std::clamp<size_t>(size_t(std::max(line, 1)) - 1, 0, lineStarts.size() - 1)];
    };
    // Whether the line could close a fence of `length` characters `c`, behind any container marks.
    const auto closesFence = [&](int line, QChar c, int length) {
        qsizetype i = lineStart(line);
        const qsizetype end = MarkdownLines::lineEnd(view, i);
        while (i < end && (view[i] == u' ' || view[i] == u'\t' || view[i] == u'>'))
            ++i;
        qsizetype run = 0;
        while (i < end && view[i] == c) {
            ++run;
            ++i;
        }
        while (i < end && (view[i] == u' ' || view[i] == u'\t'))
            ++i;
        return run >= length && i == end;
    };

    struct Found {
        int start;
        int end;
    };
    std::vector<Found> found;
    // Only the blocks matter here: smart punctuation would cost without changing them.
    const MarkdownNode document =
        MarkdownTree::parseAsIs(text.toUtf8(), TreeMemory::arena, MarkdownTree::Punctuation::asWritten);
    cmark_iter* iter = cmark_iter_new(document.raw());
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter);
        if (event != CMARK_EVENT_ENTER || cmark_node_get_type(node) != CMARK_NODE_CODE_BLOCK)
            continue;
        const int start = cmark_node_get_start_line(node);
        int end = cmark_node_get_end_line(node);
        // A fence closed by the end of its container ends, for cmark-gfm, on the line after its
        // last: that line belongs to the block only when it is the closing fence.
        int length = 0;
        int offset = 0;
        char fence = 0;
        if (cmark_node_get_fenced(node, &length, &offset, &fence) != 0) {
            const char* literal = cmark_node_get_literal(node);
            const int contentLines = literal == nullptr ? 0 : int(std::count(literal, literal + std::strlen(literal), '\n'));
            if (end > start + contentLines && !closesFence(end, QChar::fromLatin1(fence), length))
                end = start + contentLines;
        }
        found.push_back({start, end});
    }
    cmark_iter_free(iter);

    std::vector<Lines> ranges;
    for (size_t i = 0; i < found.size(); ++i) {
        int end = found[i].end;
        // A line that opens the next block did not close this one.
        if (i + 1 < found.size() && found[i + 1].start <= end)
            end = std::max(found[i].start, found[i + 1].start - 1);
        const qsizetype from = lineStart(found[i].start);
        const qsizetype to = MarkdownLines::lineEnd(view, lineStart(end));
        if (!ranges.empty() && from < ranges.back().end)
            continue;
        ranges.push_back({from, std::max(from, to)});
    }
    return ranges;
}

}  // namespace vontel::markdown
