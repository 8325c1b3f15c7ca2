#include "markdown/parser/SmartQuoteLimit.h"

#include "markdown/parser/MarkdownLines.h"
#include "markdown/parser/QuoteWalk.h"
#include "markdown/parser/ReferenceDefinitions.h"

#include <cmark-gfm.h>

#include <QChar>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace vontel::markdown {

namespace {

using Item = QuoteWalk::Item;
using Role = QuoteWalk::Role;

// One paragraph, heading or table cell of a parse without smart punctuation: its items are a
// range of the reading's.
struct Container {
    cmark_node* node = nullptr;
    MarkdownNodeKind kind = MarkdownNodeKind::other;
    std::uint32_t firstItem = 0;
    std::uint32_t endItem = 0;
    int firstLine = INT_MAX;
    int lastLine = 0;
    // Where its text starts on its first line (from 1), inside how many block quotes, and whether
    // it may open with reference definitions (a paragraph's text, also under a setext line).
    int firstColumn = 1;
    int quoteDepth = 0;
    bool mayOpenWithDefinitions = false;
    // Whether smart punctuation would show any of its text otherwise than as typed.
    bool punctuated = false;
};

bool isInlineContainer(cmark_node* node) {
    const MarkdownNodeKind kind = MarkdownNode::kindOf(node);
    return kind == MarkdownNodeKind::paragraph || kind == MarkdownNodeKind::heading ||
           kind == MarkdownNodeKind::tableCell;
}

// Their inline content is stepped over: a hostile block has a node for every few characters.
std::vector<cmark_node*> inlineContainers(cmark_node* root) {
    std::vector<cmark_node*> out;
    cmark_iter* iter = cmark_iter_new(root);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter);
        if (event == CMARK_EVENT_ENTER && isInlineContainer(node)) {
            out.push_back(node);
            cmark_iter_reset(iter, node, CMARK_EVENT_EXIT);
        }
    }
    cmark_iter_free(iter);
    return out;
}

// The code point that starts at `at`, and where the next one starts. Literals are UTF-8 as
// cmark-gfm checked it; a stray byte stands for itself as a replacement character.
char32_t decodeUtf8(const unsigned char* bytes, size_t size, size_t& at) {
    const unsigned char lead = bytes[at];
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || at + size_t(length) > size) {
        ++at;
        return QChar::ReplacementCharacter;
    }
    char32_t c = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const unsigned char next = bytes[at + size_t(k)];
        if ((next & 0xC0) != 0x80) {
            ++at;
            return QChar::ReplacementCharacter;
        }
        c = (c << 6) | (next & 0x3F);
    }
    at += size_t(length);
    return c;
}

// Every container of a text, read in one walk over its tree: a hostile block has a node for every
// few characters, and each pass over them costs more in memory traffic than in work.
struct Reading {
    std::vector<Container> containers;
    std::vector<Item> items;
};

void appendText(Reading& reading, Container& container, cmark_node* node) {
    const char* literal = cmark_node_get_literal(node);
    const auto* bytes = reinterpret_cast<const unsigned char*>(literal == nullptr ? "" : literal);
    const size_t size = std::strlen(reinterpret_cast<const char*>(bytes));
    char32_t previous = 0;
    int sameAsPrevious = 0;
    for (size_t at = 0; at < size;) {
        const char32_t c = decodeUtf8(bytes, size, at);
        sameAsPrevious = c == previous ? sameAsPrevious + 1 : 0;
        Role role = Role::character;
        if (QuoteWalk::isQuote(c)) {
            role = Role::quote;
            container.punctuated = true;
        } else if (QuoteWalk::isRunCharacter(c) && sameAsPrevious == 0) {
            role = Role::run;
        } else if ((c == U'-' && sameAsPrevious >= 1) || (c == U'.' && sameAsPrevious >= 2)) {
            container.punctuated = true;  // a dash or an ellipsis
        }
        reading.items.push_back({c, role});
        previous = c;
    }
}

// The table extension gives the head row the lines of the whole paragraph it came from, and the
// lines before the head (a paragraph of their own) none: the delimiter row is known to follow
// the head, and body rows have their own lines.
int headLine(cmark_node* table) {
    cmark_node* head = cmark_node_first_child(table);
    cmark_node* firstBody = head == nullptr ? nullptr : cmark_node_next(head);
    return firstBody != nullptr ? cmark_node_get_start_line(firstBody) - 2 : cmark_node_get_end_line(table) - 1;
}

void placeNextToTables(Container& container) {
    cmark_node* node = container.node;
    if (MarkdownNode::kindOf(node) == MarkdownNodeKind::tableCell) {
        cmark_node* row = cmark_node_parent(node);
        cmark_node* table = row == nullptr ? nullptr : cmark_node_parent(row);
        if (table == nullptr)
            return;
        const int line = cmark_node_first_child(table) == row ? headLine(table) : cmark_node_get_start_line(row);
        container.firstLine = container.lastLine = line;
    } else if (cmark_node* next = cmark_node_next(node);
               next != nullptr && MarkdownNode::kindOf(next) == MarkdownNodeKind::table &&
               MarkdownNode::kindOf(node) == MarkdownNodeKind::paragraph && cmark_node_get_start_line(node) == 0) {
        container.firstLine = cmark_node_get_start_line(next);
        container.lastLine = headLine(next) - 1;
        container.firstColumn = cmark_node_get_start_column(next);
    }
}

// The strike-through extension's node type, learned from the first such node.
class StrikethroughType {
public:
    bool matches(cmark_node* node, cmark_node_type type) {
        if (type == m_type)
            return true;
        if (m_type != CMARK_NODE_NONE || MarkdownNode::kindOf(node) != MarkdownNodeKind::strikethrough)
            return false;
        m_type = type;
        return true;
    }

private:
    cmark_node_type m_type = CMARK_NODE_NONE;
};

bool holdsLiteral(cmark_node_type type) {
    return type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE || type == CMARK_NODE_HTML_INLINE ||
           type == CMARK_NODE_CODE_BLOCK || type == CMARK_NODE_HTML_BLOCK;
}

void startContainer(Reading& out, Container& container, cmark_node* node) {
    container.node = node;
    container.kind = MarkdownNode::kindOf(node);
    container.firstItem = std::uint32_t(out.items.size());
    // Its inline nodes do not cover all its lines: the text after a backslash line break, or
    // after a link or definition that goes on past a line end, is placed on the earlier line.
    // The table extension leaves a paragraph before a table no lines, and a setext heading ends
    // on the line after its underline unless the text ends.
    const MarkdownNodeKind kind = MarkdownNode::kindOf(node);
    if (const int line = cmark_node_get_start_line(node); line > 0 && kind != MarkdownNodeKind::tableCell) {
        const int end = cmark_node_get_end_line(node);
        container.firstLine = line;
        container.lastLine = kind == MarkdownNodeKind::heading && end > line ? end - 1 : end;
        container.firstColumn = cmark_node_get_start_column(node);
    }
    container.mayOpenWithDefinitions = kind == MarkdownNodeKind::paragraph || kind == MarkdownNodeKind::heading;
    for (cmark_node* parent = cmark_node_parent(node); parent != nullptr; parent = cmark_node_parent(parent))
        container.quoteDepth += cmark_node_get_type(parent) == CMARK_NODE_BLOCK_QUOTE ? 1 : 0;
}

// Reads every paragraph, heading and table cell of the tree for smart punctuation, and asks for
// every node's string on the way (MarkdownTree::Literals::askedByCaller): run in the tree's arena.
Reading readAll(cmark_node* root, qsizetype textBytes) {
    Reading out;
    // Every item stands for at least one byte of the text (an entity may stand for two
    // characters, but takes four bytes or more), so this is room for all of them, made once.
    out.items.reserve(size_t(textBytes) + 1);
    StrikethroughType strikethrough;
    Container* container = nullptr;
    cmark_iter* iter = cmark_iter_new(root);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* current = cmark_iter_get_node(iter);
        const bool enter = event == CMARK_EVENT_ENTER;
        const cmark_node_type type = cmark_node_get_type(current);
        if (enter && type != CMARK_NODE_TEXT && holdsLiteral(type))
            cmark_node_get_literal(current);
        if (container == nullptr) {
            if (enter && isInlineContainer(current))
                startContainer(out, *(container = &out.containers.emplace_back()), current);
            continue;
        }
        if (current == container->node) {
            container->endItem = std::uint32_t(out.items.size());
            placeNextToTables(*container);
            container = nullptr;
            continue;
        }
        if (const int line = cmark_node_get_start_line(current); line > 0) {
            container->firstLine = std::min(container->firstLine, line);
            container->lastLine = std::max(container->lastLine, std::max(line, cmark_node_get_end_line(current)));
        }
        std::vector<Item>& items = out.items;
        switch (type) {
        case CMARK_NODE_TEXT: appendText(out, *container, current); break;
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK: items.push_back({QuoteWalk::kLineEnd, Role::character}); break;
        case CMARK_NODE_CODE: items.push_back({QuoteWalk::kCodeMark, Role::character}); break;
        case CMARK_NODE_EMPH:
        case CMARK_NODE_STRONG:
            items.push_back({QuoteWalk::kEmphasisMark, enter ? Role::enterEmphasis : Role::exitEmphasis});
            break;
        case CMARK_NODE_LINK:
        case CMARK_NODE_IMAGE:
            items.push_back(enter ? Item{QuoteWalk::kLinkOpen, Role::enterLink} : Item{QuoteWalk::kLinkClose, Role::exitLink});
            break;
        default:
            if (strikethrough.matches(current, type))
                items.push_back({QuoteWalk::kSkipped, enter ? Role::enterEmphasis : Role::exitEmphasis});
            else
                items.push_back({QuoteWalk::kTagMark, Role::character});
            break;
        }
    }
    cmark_iter_free(iter);
    return out;
}

std::span<const Item> itemsOf(const Reading& reading, const Container& container) {
    return {reading.items.data() + container.firstItem, size_t(container.endItem - container.firstItem)};
}

bool isAsciiPunctuation(char c) {
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

// The end of the entity at `at` (its '&'), or -1: a name or a number between '&' and ';'.
qsizetype entityEnd(QByteArrayView text, qsizetype at) {
    constexpr qsizetype kLongestName = 32;
    constexpr qsizetype kLongestNumber = 8;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto isHex = [&](char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    const auto isAlnum = [&](char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    qsizetype i = at + 1;
    const auto run = [&](auto&& accepts, qsizetype longest) {
        const qsizetype from = i;
        while (i < text.size() && i - from < longest && accepts(text[i]))
            ++i;
        return i > from;
    };
    bool found = false;
    if (i < text.size() && text[i] == '#') {
        ++i;
        const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        i += hex ? 1 : 0;
        found = hex ? run(isHex, kLongestNumber) : run(isDigit, kLongestNumber);
    } else {
        found = run(isAlnum, kLongestName);
    }
    return found && i < text.size() && text[i] == ';' ? i + 1 : -1;
}

// Whether the entity [at, end) stands for a quote.
bool isQuoteEntity(QByteArrayView entity) {
    static constexpr QByteArrayView kNames[] = {"&quot;", "&QUOT;", "&apos;"};
    if (std::find(std::begin(kNames), std::end(kNames), entity) != std::end(kNames))
        return true;
    if (entity.size() < 4 || entity[1] != '#')
        return false;
    const bool hex = entity[2] == 'x' || entity[2] == 'X';
    bool ok = false;
    const int value = QByteArrayView(entity).sliced(hex ? 3 : 2).chopped(1).toInt(&ok, hex ? 16 : 10);
    return ok && (value == '\'' || value == '"');
}

// The text as it is read for the cost of its quotes: every escaped quote, emphasis character or
// tilde, every entity and every backslash line break becomes punctuation that is no delimiter.
// In cmark-gfm's smart parse none of them is a delimiter, but the parse without smart
// punctuation shows the character itself, or a line end where cmark-gfm judges a delimiter's
// neighbour by the backslash. As long as the text, so that its lines and blocks stay in place.
struct Neutralised {
    QByteArray text;
    // Where it took a quote away (an escaped one, or an entity for one).
    std::vector<qsizetype> quotes;
};

Neutralised neutralised(const QByteArray& utf8) {
    constexpr char kNeutral = '%';
    Neutralised out{utf8, {}};
    const QByteArrayView text(utf8);
    char* written = nullptr;
    const auto write = [&](qsizetype at, char c) {
        if (written == nullptr)
            written = out.text.data();
        written[at] = c;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            const qsizetype end = entityEnd(text, i);
            if (end < 0)
                continue;
            if (isQuoteEntity(text.sliced(i, end - i)))
                out.quotes.push_back(i);
            for (qsizetype k = i; k < end; ++k)
                write(k, kNeutral);
            i = end - 1;
        } else if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == '\'' || next == '"')
                out.quotes.push_back(i);
            if (next == '\'' || next == '"' || next == '*' || next == '_' || next == '~')
                write(++i, kNeutral);
            else if (next == '\n' || next == '\r')
                write(i, kNeutral);
            else if (isAsciiPunctuation(next))
                ++i;
        }
    }
    return out;
}

// The text's lines as cmark-gfm splits them, numbered from 1 as it numbers them.
class Lines {
public:
    explicit Lines(const QByteArray& utf8) : m_text(utf8) {
        const QByteArrayView view(m_text);
        LineEndFinder<QByteArrayView> lineEnds(view);
        for (qsizetype start = 0;;) {
            const qsizetype end = lineEnds.lineEnd(start);
            m_lines.push_back({start, end});
            if (end >= view.size())
                break;
            start = MarkdownLines::nextLineStart(view, end);
        }
    }

    int count() const { return int(m_lines.size()); }
    qsizetype start(int number) const { return m_lines[size_t(std::clamp(number, 1, count()) - 1)].start; }
    qsizetype end(int number) const { return m_lines[size_t(std::clamp(number, 1, count()) - 1)].end; }

    QByteArrayView line(int number) const {
        const Line& line = m_lines[size_t(std::clamp(number, 1, count()) - 1)];
        return QByteArrayView(m_text).sliced(line.start, line.end - line.start);
    }

    // The text with a backslash before every quote that none escapes yet on the lines marked with
    // the byte they are escaped from (-1 for none).
    QByteArray escapingQuotes(const std::vector<qsizetype>& escapedFrom) const {
        QByteArray out;
        out.reserve(m_text.size() + m_text.size() / 8);
        const QByteArrayView view(m_text);
        qsizetype copied = 0;
        for (int number = 1; number <= count(); ++number) {
            if (escapedFrom[size_t(number)] < 0)
                continue;
            const Line& line = m_lines[size_t(number - 1)];
            const qsizetype from = line.start + std::min(escapedFrom[size_t(number)], line.end - line.start);
            qsizetype slashes = 0;
            for (qsizetype i = from; i > line.start && view[i - 1] == '\\'; --i)
                ++slashes;
            out += view.sliced(copied, from - copied);
            for (qsizetype i = from; i < line.end; ++i) {
                const char c = view[i];
                if ((c == '\'' || c == '"') && slashes % 2 == 0)
                    out += '\\';
                out += c;
                slashes = c == '\\' ? slashes + 1 : 0;
            }
            copied = line.end;
        }
        out += view.sliced(copied);
        return out;
    }

private:
    struct Line {
        qsizetype start;
        qsizetype end;
    };
    QByteArray m_text;
    std::vector<Line> m_lines;
};

// Where a line's text starts behind the marks of the block quotes around it (a lazy line has
// fewer) and its indentation.
qsizetype afterMarks(QByteArrayView line, int quoteDepth) {
    constexpr int kMostIndent = 3;
    qsizetype i = 0;
    for (int depth = 0; depth < quoteDepth; ++depth) {
        qsizetype mark = i;
        while (mark < line.size() && mark - i < kMostIndent && line[mark] == ' ')
            ++mark;
        if (mark >= line.size() || line[mark] != '>')
            break;
        i = mark + 1;
    }
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return i;
}

// The quotes a block's leading reference definitions may hold and keep without a second look:
// far more than any real definition's, and at most as many as the steps the budget allows a
// block for each character. Past them, the text as it would be parsed is read again.
constexpr qint64 kMostQuotesInDefinitions = 64;

// A place in the text: a line (from 1) and a byte of it.
struct Place {
    int line;
    qsizetype column;
};

// What a block's leading reference definitions fill: the lines they take up, and the text they
// read, which goes on past their end where one read a title too far.
struct Definitions {
    Place end;
    Place read;
};

Definitions definitionsOf(const Lines& lines, const Container& container) {
    const Place start{container.firstLine, 0};
    if (!container.mayOpenWithDefinitions || container.firstLine > container.lastLine)
        return {start, start};
    const QByteArrayView first = lines.line(container.firstLine);
    const qsizetype from = std::clamp<qsizetype>(container.firstColumn - 1, 0, first.size());
    if (from >= first.size() || first[from] != '[')
        return {start, start};
    QByteArray text;
    // For each line: where its text starts in it, and where it ends in `text`.
    std::vector<qsizetype> starts;
    std::vector<qsizetype> ends;
    for (int number = container.firstLine; number <= std::min(container.lastLine, lines.count()); ++number) {
        const QByteArrayView line = lines.line(number);
        starts.push_back(number == container.firstLine ? from : afterMarks(line, container.quoteDepth));
        text += line.sliced(starts.back());
        text += '\n';
        ends.push_back(text.size());
    }
    const auto place = [&](qsizetype at) -> Place {
        const size_t filled = size_t(std::upper_bound(ends.begin(), ends.end(), at) - ends.begin());
        if (filled >= ends.size())
            return {container.lastLine + 1, 0};
        const qsizetype lineStart = filled == 0 ? 0 : ends[filled - 1];
        return {container.firstLine + int(filled), at == lineStart ? 0 : starts[filled] + at - lineStart};
    };
    const ReferenceDefinitions::Reach reach = ReferenceDefinitions::leading(text);
    return {place(reach.definitions), place(reach.read)};
}

qint64 quotesBefore(const Lines& lines, int firstLine, Place end) {
    qint64 quotes = 0;
    for (int number = firstLine; number <= std::min(end.line, lines.count()); ++number) {
        const QByteArrayView line = lines.line(number);
        for (const char c : number == end.line ? line.first(std::min(end.column, line.size())) : line)
            quotes += c == '\'' || c == '"' ? 1 : 0;
    }
    return quotes;
}

std::vector<QByteArray> leafBlockTexts(cmark_node* root) {
    std::vector<QByteArray> out;
    cmark_iter* iter = cmark_iter_new(root);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter);
        const cmark_node_type type = cmark_node_get_type(node);
        if (event == CMARK_EVENT_ENTER && (type == CMARK_NODE_CODE_BLOCK || type == CMARK_NODE_HTML_BLOCK))
            out.emplace_back(cmark_node_get_literal(node));
    }
    cmark_iter_free(iter);
    return out;
}

qsizetype quotesIn(const Reading& reading, const Container& container) {
    const std::span<const Item> items = itemsOf(reading, container);
    return std::count_if(items.begin(), items.end(), [](const Item& item) { return item.role == Role::quote; });
}

// Whether a block of the text as typed is the block read on the neutralised text: in the same
// place, with the same quotes but for those the neutralising took away.
bool readsTheSame(const Reading& neutral, const Container& neutralBlock, const Reading& typed,
                  const Container& typedBlock, const std::vector<qsizetype>& takenAway, const Lines& lines) {
    if (neutralBlock.kind != typedBlock.kind ||
        neutralBlock.firstLine != typedBlock.firstLine || neutralBlock.lastLine != typedBlock.lastLine)
        return false;
    const qsizetype from = lines.start(typedBlock.firstLine);
    const qsizetype to = lines.end(typedBlock.lastLine);
    const qsizetype taken = std::lower_bound(takenAway.begin(), takenAway.end(), to) -
                            std::lower_bound(takenAway.begin(), takenAway.end(), from);
    return quotesIn(neutral, neutralBlock) + taken == quotesIn(typed, typedBlock);
}

// Whether smart punctuation may cost some block more than its budget: each closing quote walks at
// most over the block's quotes and emphasis runs, and a block has an item for each of its quotes.
// Judged stretch by stretch between blank lines, each by its own text, so that a block's fate
// does not hang on the text around it; an entity may stand for a quote. Counted eight units a
// step first over the whole text: every text passes here.
bool mayPassBudget(const QString& text, const SmartQuoteLimit::Budget& budget) {
    const QStringView view(text);
    const auto mayPass = [&](qsizetype from, qsizetype to) {
        const auto count = [&](char c) { return qint64(ForwardFinder<QStringView>(view, c).countIn(from, to)); };
        const qint64 quotes = count('\'') + count('"') + count('&');
        if (quotes == 0)
            return false;
        return quotes * (quotes + count('*') + count('_') + count('~')) > budget.floor + budget.perCharacter * quotes;
    };
    return mayPass(0, text.size()) && anyStretch(view, mayPass);
}

// A parse without smart punctuation and its reading.
struct Read {
    MarkdownNode tree;
    Reading reading;
};

Read readWithoutSmartPunctuation(const QByteArray& utf8, TreeMemory memory) {
    Read out{MarkdownTree::parseAsIs(utf8, memory, MarkdownTree::Punctuation::asWritten,
                                     MarkdownTree::Literals::askedByCaller),
             {}};
    out.tree.editInArena([&] { out.reading = readAll(out.tree.raw(), utf8.size()); });
    return out;
}

// Whether every block of the text, its escaped quotes no delimiters, walks within its budget.
bool withinBudget(const QByteArray& utf8, const SmartQuoteLimit::Budget& budget, TreeMemory memory) {
    const Read read = readWithoutSmartPunctuation(neutralised(utf8).text, memory);
    for (const Container& container : read.reading.containers) {
        const std::span<const Item> items = itemsOf(read.reading, container);
        if (QuoteWalk::steps(items) > budget.of(qint64(items.size())))
            return false;
    }
    return true;
}

}  // namespace

MarkdownNode SmartQuoteLimit::parse(const QString& text, TreeMemory memory) {
    return parse(text, Budget{}, memory);
}

MarkdownNode SmartQuoteLimit::parse(const QString& text, Budget budget, TreeMemory memory) {
    const QByteArray utf8 = text.toUtf8();
    if (!mayPassBudget(text, budget))
        return MarkdownTree::parseAsIs(utf8, memory);

    // Each block's walk, read on the text with its escapes and entities made no delimiters.
    const Neutralised neutral = neutralised(utf8);
    Read read = readWithoutSmartPunctuation(neutral.text, memory);
    std::vector<bool> over(read.reading.containers.size());
    for (size_t i = 0; i < over.size(); ++i) {
        const std::span<const Item> items = itemsOf(read.reading, read.reading.containers[i]);
        over[i] = QuoteWalk::steps(items) > budget.of(qint64(items.size()));
    }
    const Lines lines(utf8);
    if (!neutral.text.isSharedWith(utf8)) {
        // The text as typed, whose blocks are shown. What escapes and entities stand for can
        // move blocks or text (an escaped quote in a tag or in a definition's title): then a block
        // whose quotes the two readings do not tell apart by them alone is judged by the most
        // its walks can take. (The neutralised reading's nodes go with its tree.)
        const Reading neutralReading = std::move(read.reading);
        read = Read();
        read = readWithoutSmartPunctuation(utf8, memory);
        const std::vector<Container>& typed = read.reading.containers;
        const bool sameBlocks = typed.size() == neutralReading.containers.size();
        over.resize(typed.size());
        for (size_t i = 0; i < typed.size(); ++i) {
            const std::span<const Item> items = itemsOf(read.reading, typed[i]);
            const bool agree = sameBlocks && readsTheSame(neutralReading, neutralReading.containers[i],
                                                          read.reading, typed[i], neutral.quotes, lines);
            if (!agree)
                over[i] = QuoteWalk::mostSteps(items) > budget.of(qint64(items.size()));
        }
    }
    if (std::none_of(over.begin(), over.end(), [](bool b) { return b; })) {
        // One tree at a time: this one has said all it had to.
        read = Read();
        return MarkdownTree::parseAsIs(utf8, memory);
    }
    const std::vector<Container>& containers = read.reading.containers;

    // A block over its budget gets its quotes escaped for cmark-gfm's smart parse, all but those
    // of the reference definitions it opens with, which stay definitions for every block. A title
    // read past a definition's end into a hostile text loses what it read there. A quote left as
    // it is walks over a block's delimiters at most once, so the few quotes of real definitions
    // cost little even where cmark-gfm would read them otherwise; definitions that hold more than
    // any real one are left as they are only where the text so escaped is read again and found
    // within the budget (cmark-gfm took them as definitions, not text), and escaped otherwise.
    const auto escaping = [&](bool trustDefinitions, bool* trusted) {
        std::vector<qsizetype> escapedFrom(size_t(lines.count()) + 1, -1);
        for (size_t i = 0; i < containers.size(); ++i) {
            if (!over[i])
                continue;
            const Container& container = containers[i];
            const Definitions definitions = definitionsOf(lines, container);
            const auto fewQuotesBefore = [&](Place end) {
                return quotesBefore(lines, container.firstLine, end) <= kMostQuotesInDefinitions;
            };
            Place from{container.firstLine, 0};
            if (fewQuotesBefore(definitions.read)) {
                from = definitions.read;
            } else if (trustDefinitions) {
                from = definitions.read;
                *trusted = true;
            } else if (fewQuotesBefore(definitions.end)) {
                from = definitions.end;
            }
            for (int line = std::max(from.line, 1); line <= std::min(container.lastLine, lines.count()); ++line)
                escapedFrom[size_t(line)] = line == from.line ? from.column : 0;
        }
        return escapedFrom;
    };
    bool trusted = false;
    std::vector<qsizetype> escapedFrom = escaping(true, &trusted);
    if (trusted && !withinBudget(lines.escapingQuotes(escapedFrom), budget, memory))
        escapedFrom = escaping(false, &trusted);
    const auto onEscapedLine = [&](const Container& container) {
        for (int line = std::max(container.firstLine, 1); line <= std::min(container.lastLine, lines.count()); ++line) {
            if (escapedFrom[size_t(line)] >= 0)
                return true;
        }
        return false;
    };
    // Where smart punctuation changes nothing in the blocks left to cmark-gfm, the parse without
    // it is the answer.
    if (std::none_of(containers.begin(), containers.end(), [&](const Container& container) {
            return container.punctuated && !onEscapedLine(container);
        }))
        return read.tree;

    // Escaped quotes change no block, so the smart parse has the same containers in the same
    // order, and those on escaped lines (a table row goes whole) take their text as typed.
    MarkdownNode smart = MarkdownTree::parseAsIs(lines.escapingQuotes(escapedFrom), memory);
    const std::vector<cmark_node*> targets = inlineContainers(smart.raw());
    // Should an escaped line have held other blocks, the text as typed is the answer throughout.
    if (targets.size() != containers.size() || leafBlockTexts(smart.raw()) != leafBlockTexts(read.tree.raw()))
        return read.tree;
    for (size_t i = 0; i < containers.size(); ++i) {
        if (onEscapedLine(containers[i]))
            smart.handle(targets[i]).takeChildrenOf(read.tree.handle(containers[i].node));
    }
    return smart;
}

}  // namespace vontel::markdown


