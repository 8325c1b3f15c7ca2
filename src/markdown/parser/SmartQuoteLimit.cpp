#include "markdown/parser/SmartQuoteLimit.h"

#include "markdown/parser/MarkdownLines.h"

#include <cmark-gfm.h>

#include <QChar>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cctype>
#include <cstdint>
#include <vector>

namespace vontel::markdown {

namespace {

// What cmark-gfm's inline parser meets next to a text where markup stands: all of them
// punctuation, and a closing bracket or parenthesis after a link, which keeps a quote from opening.
constexpr char32_t kLineEnd = U'\n';
constexpr char32_t kEmphasisMark = U'*';
constexpr char32_t kLinkOpen = U'[';
constexpr char32_t kLinkClose = U')';
constexpr char32_t kCodeMark = U'`';
constexpr char32_t kTagMark = U'>';
// The strike-through extension has the inline parser look past tildes for a delimiter's neighbours.
constexpr char32_t kSkipped = U'~';

constexpr char16_t kLeftSingle = u'\u2018';
constexpr char16_t kRightSingle = u'\u2019';
constexpr char16_t kLeftDouble = u'\u201C';
constexpr char16_t kRightDouble = u'\u201D';

// cmark-gfm's classes of characters.
bool isSpace(char32_t c) {
    return c == 9 || c == 10 || c == 12 || c == 13 || c == 32 || c == 160 || c == 5760 || (c >= 8192 && c <= 8202) ||
           c == 8239 || c == 8287 || c == 12288;
}

bool isPunctuation(char32_t c) {
    if (c < 128)
        return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
    return QChar::isPunct(c);
}

bool isQuote(char32_t c) {
    return c == U'\'' || c == U'"';
}

bool isRunCharacter(char32_t c) {
    return c == U'*' || c == U'_' || c == U'~';
}

struct Flanking {
    bool left;
    bool right;
};

Flanking flanking(char32_t before, char32_t after) {
    return {!isSpace(after) && (!isPunctuation(after) || isSpace(before) || isPunctuation(before)),
            !isSpace(before) && (!isPunctuation(before) || isSpace(after) || isPunctuation(after))};
}

enum class Role : std::uint8_t { character, quote, run, enterEmphasis, exitEmphasis, enterLink, exitLink };

// One for each character of a hostile block: kept small.
struct Item {
    char32_t c;
    Role role;
    char16_t shown = 0; // a quote as smart punctuation shows it
    int text = -1;      // the text node it is in
    int at = 0;         // its place in that node's literal
};

struct Text {
    cmark_node* node;
    bool asWritten;
    // Runs of hyphens or periods that smart punctuation turns into dashes or ellipses.
    bool dashesOrEllipses;
};

// One paragraph, heading or table cell of the parse without smart punctuation.
struct Container {
    cmark_node* node = nullptr;
    std::vector<Text> texts;
    std::vector<Item> items;
    int firstLine = INT_MAX;
    int lastLine = 0;
    // Escapes or entities in its lines: its text no longer says which quotes were written as such.
    bool uncertain = false;
    qint64 quotes = 0;
    qint64 runs = 0;
};

bool isInlineContainer(cmark_node* node) {
    const MarkdownNodeKind kind = MarkdownNode::kindOf(node);
    return kind == MarkdownNodeKind::paragraph || kind == MarkdownNodeKind::heading ||
           kind == MarkdownNodeKind::tableCell;
}

std::vector<cmark_node*> inlineContainers(cmark_node* root) {
    std::vector<cmark_node*> out;
    cmark_iter* iter = cmark_iter_new(root);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter);
        if (event == CMARK_EVENT_ENTER && isInlineContainer(node))
            out.push_back(node);
    }
    cmark_iter_free(iter);
    return out;
}

// A link written as <address>: its text is the address, which smart punctuation leaves alone.
bool isAutolink(cmark_node* link) {
    cmark_node* child = cmark_node_first_child(link);
    if (cmark_node_get_type(link) != CMARK_NODE_LINK || child == nullptr || cmark_node_next(child) != nullptr ||
        cmark_node_get_type(child) != CMARK_NODE_TEXT)
        return false;
    const QByteArray url(cmark_node_get_url(link));
    const QByteArray text(cmark_node_get_literal(child));
    return url == text || url == "mailto:" + text;
}

void appendText(Container& container, cmark_node* node, bool asWritten) {
    const int index = int(container.texts.size());
    const QString literal = QString::fromUtf8(cmark_node_get_literal(node));
    container.texts.push_back(
        {node, asWritten, literal.contains(QLatin1String("--")) || literal.contains(QLatin1String("..."))});
    for (int i = 0; i < int(literal.size()); ++i) {
        char32_t c = literal[i].unicode();
        const int at = i;
        if (QChar::isHighSurrogate(c) && i + 1 < literal.size() && literal[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(literal[i], literal[i + 1]);
            ++i;
        }
        Role role = Role::character;
        if (isQuote(c)) {
            role = Role::quote;
            ++container.quotes;
        } else if (isRunCharacter(c) && (at == 0 || literal[at - 1] != literal[at])) {
            role = Role::run;
            ++container.runs;
        }
        container.items.push_back({c, role, 0, index, at});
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
               MarkdownNode::kindOf(node) == MarkdownNodeKind::paragraph) {
        container.firstLine = cmark_node_get_start_line(next);
        container.lastLine = headLine(next) - 1;
    }
}

// Room for a container's items and texts, made once: a hostile block has an item for nearly every
// character, and vectors that double on the way there held half as much again at their last step.
void reserveFor(Container& container, cmark_node* node) {
    size_t items = 0;
    size_t texts = 0;
    cmark_iter* iter = cmark_iter_new(node);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* current = cmark_iter_get_node(iter);
        if (cmark_node_get_type(current) == CMARK_NODE_TEXT) {
            items += std::strlen(cmark_node_get_literal(current));
            ++texts;
        } else {
            ++items;
        }
    }
    cmark_iter_free(iter);
    container.items.reserve(items);
    container.texts.reserve(texts);
}

Container read(cmark_node* node) {
    Container out;
    out.node = node;
    reserveFor(out, node);
    cmark_iter* iter = cmark_iter_new(node);
    cmark_node* autolink = nullptr;
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* current = cmark_iter_get_node(iter);
        if (current == node)
            continue;
        if (const int line = cmark_node_get_start_line(current); line > 0) {
            out.firstLine = std::min(out.firstLine, line);
            out.lastLine = std::max(out.lastLine, std::max(line, cmark_node_get_end_line(current)));
        }
        const bool enter = event == CMARK_EVENT_ENTER;
        switch (cmark_node_get_type(current)) {
        case CMARK_NODE_TEXT: appendText(out, current, cmark_node_parent(current) == autolink); break;
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK: out.items.push_back({kLineEnd, Role::character}); break;
        case CMARK_NODE_CODE: out.items.push_back({kCodeMark, Role::character}); break;
        case CMARK_NODE_EMPH:
        case CMARK_NODE_STRONG:
            out.items.push_back({kEmphasisMark, enter ? Role::enterEmphasis : Role::exitEmphasis});
            break;
        case CMARK_NODE_LINK:
        case CMARK_NODE_IMAGE:
            // An address between angle brackets looks like a link whose text is its address; its
            // quotes are counted like those of a link (a shortcut reference may look the same),
            // but left as written.
            if (enter && isAutolink(current))
                autolink = current;
            if (current == autolink)
                out.items.push_back({kTagMark, enter ? Role::enterLink : Role::exitLink});
            else
                out.items.push_back(enter ? Item{kLinkOpen, Role::enterLink} : Item{kLinkClose, Role::exitLink});
            if (!enter && current == autolink)
                autolink = nullptr;
            break;
        default:
            if (MarkdownNode::kindOf(current) == MarkdownNodeKind::strikethrough)
                out.items.push_back({kSkipped, enter ? Role::enterEmphasis : Role::exitEmphasis});
            else
                out.items.push_back({kTagMark, Role::character});
            break;
        }
    }
    cmark_iter_free(iter);
    placeNextToTables(out);
    return out;
}

bool isDelimiterByte(char c) {
    return c == '\'' || c == '"' || c == '*' || c == '_' || c == '~';
}

// What smart punctuation reads apart from quotes: runs of hyphens and periods.
bool isRunByte(char c) {
    return c == '-' || c == '.';
}

// The entity at `at` (its '&'), if it is one: where it ends and whether it can stand for a
// character that smart punctuation or emphasis reads.
struct Entity {
    qsizetype end = -1;
    bool read = false;
};

Entity entityAt(QByteArrayView line, qsizetype at) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    const auto isAlnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    qsizetype i = at + 1;
    if (i < line.size() && line[i] == '#') {
        ++i;
        const bool hex = i < line.size() && (line[i] == 'x' || line[i] == 'X');
        i += hex ? 1 : 0;
        const qsizetype digits = i;
        quint32 value = 0;
        while (i < line.size() && (hex ? isHex(line[i]) : isDigit(line[i])) && i - digits < 8) {
            const char d = line[i];
            value = value * (hex ? 16 : 10) + quint32(isDigit(d) ? d - '0' : std::tolower(d) - 'a' + 10);
            ++i;
        }
        if (i == digits || i >= line.size() || line[i] != ';')
            return {};
        return {i + 1, value < 128 && (isDelimiterByte(char(value)) || isRunByte(char(value)))};
    }
    const qsizetype name = i;
    while (i < line.size() && isAlnum(line[i]))
        ++i;
    if (i == name || i >= line.size() || line[i] != ';')
        return {};
    static const QByteArrayView kReadNames[] = {"quot", "QUOT", "apos", "ast", "midast", "lowbar", "UnderBar", "period"};
    const QByteArrayView entityName = line.sliced(name, i - name);
    return {i + 1, std::find(std::begin(kReadNames), std::end(kReadNames), entityName) != std::end(kReadNames)};
}

// Whether the parse without smart punctuation can misread this line's smart punctuation. That
// parse merges escaped characters and entities into the text around them, where an escaped
// quote, hyphen or period reads as if written plainly; and cmark-gfm reads a delimiter's
// neighbours off the line as written, while the merged text shows an entity as the character it
// stands for and a backslash line break as a line end. Escapes of anything else read as the
// character itself, which is also what its neighbours see.
bool holdsUncertainPunctuation(QByteArrayView line) {
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\') {
            if (i + 1 == line.size())
                return i > 0 && isDelimiterByte(line[i - 1]);
            const char next = line[i + 1];
            if (next == '\'' || next == '"')
                return true;
            const auto at = [&](qsizetype k) { return k < line.size() ? line[k] : '\n'; };
            if (isRunByte(next) && ((i > 0 && line[i - 1] == next) || at(i + 2) == next ||
                                    (at(i + 2) == '\\' && at(i + 3) == next)))
                return true;
            if (std::ispunct(static_cast<unsigned char>(next)))
                ++i;
        } else if (c == '&') {
            const Entity entity = entityAt(line, i);
            if (entity.end < 0)
                continue;
            if (entity.read || (i > 0 && isDelimiterByte(line[i - 1])) ||
                (entity.end < line.size() && isDelimiterByte(line[entity.end])))
                return true;
            i = entity.end - 1;
        }
    }
    return false;
}

// The text's lines as cmark-gfm splits them, and which of them hold smart punctuation that its
// parse without smart punctuation may misread.
class Source {
public:
    explicit Source(const QByteArray& utf8) : m_text(utf8) {
        const QByteArrayView view(m_text);
        m_uncertainBefore.push_back(0);
        for (qsizetype start = 0;;) {
            m_lineStarts.push_back(start);
            const qsizetype end = MarkdownLines::lineEnd(view, start);
            const bool uncertain = holdsUncertainPunctuation(view.sliced(start, end - start));
            m_uncertainBefore.push_back(m_uncertainBefore.back() + (uncertain ? 1 : 0));
            if (end >= view.size())
                break;
            start = MarkdownLines::nextLineStart(view, end);
        }
    }

    qsizetype lineCount() const { return qsizetype(m_lineStarts.size()); }

    // Lines count from 1, as cmark-gfm numbers them.
    bool anyUncertain(int first, int last) const {
        if (first > last)
            return false;
        const qsizetype from = std::clamp<qsizetype>(first - 1, 0, lineCount());
        const qsizetype to = std::clamp<qsizetype>(last, 0, lineCount());
        return m_uncertainBefore[size_t(to)] > m_uncertainBefore[size_t(from)];
    }

    // The text with a backslash before every quote on the marked lines that none escapes yet.
    QByteArray escapingQuotes(const std::vector<bool>& lines) const {
        QByteArray out;
        out.reserve(m_text.size() + m_text.size() / 8);
        const QByteArrayView view(m_text);
        for (qsizetype line = 0; line < lineCount(); ++line) {
            const qsizetype start = m_lineStarts[size_t(line)];
            const qsizetype next = line + 1 < lineCount() ? m_lineStarts[size_t(line + 1)] : view.size();
            if (!lines[size_t(line)]) {
                out += view.sliced(start, next - start);
                continue;
            }
            qsizetype slashes = 0;
            for (qsizetype i = start; i < next; ++i) {
                const char c = view[i];
                if ((c == '\'' || c == '"') && slashes % 2 == 0)
                    out += '\\';
                out += c;
                slashes = c == '\\' ? slashes + 1 : 0;
            }
        }
        return out;
    }

private:
    QByteArray m_text;
    std::vector<qsizetype> m_lineStarts;
    std::vector<qsizetype> m_uncertainBefore;
};

// Pairs the container's quotes the way cmark-gfm's smart punctuation does and counts the steps
// its walks back over the open delimiters take. Every delimiter here is one cmark-gfm also
// keeps: quotes and the runs of emphasis characters that can open, with the delimiters inside an
// emphasis dropped when it closes and those inside a link when the link closes.
qint64 resolve(Container& container) {
    struct Delimiter {
        std::uint32_t item;
    };
    std::vector<Delimiter> stack;
    std::vector<std::uint32_t> openers[2];
    size_t openersBottom[2] = {0, 0};
    std::vector<size_t> emphases;
    struct Link {
        size_t bottom;
        size_t openersBottom[2];
    };
    std::vector<Link> links;
    qint64 steps = 0;

    const auto cut = [&](size_t size) {
        stack.resize(std::min(size, stack.size()));
        for (int q = 0; q < 2; ++q) {
            while (!openers[q].empty() && openers[q].back() >= stack.size())
                openers[q].pop_back();
            openersBottom[q] = std::min(openersBottom[q], stack.size());
        }
    };

    std::vector<Item>& items = container.items;
    std::vector<char32_t> afterItem(items.size() + 1, kLineEnd);
    for (size_t k = items.size(); k > 0; --k)
        afterItem[k - 1] = items[k - 1].c == kSkipped ? afterItem[k] : items[k - 1].c;
    char32_t before = kLineEnd;
    for (size_t k = 0; k < items.size(); before = items[k].c == kSkipped ? before : items[k].c, ++k) {
        Item& item = items[k];
        const char32_t after = afterItem[k + 1];
        switch (item.role) {
        case Role::character: break;
        case Role::quote: {
            const int q = item.c == U'"' ? 1 : 0;
            const Flanking f = flanking(before, after);
            const bool canOpen = f.left && !f.right && before != U']' && before != U')';
            const bool canClose = f.right;
            item.shown = q == 0 ? kRightSingle : (canClose ? kRightDouble : kLeftDouble);
            if (canClose) {
                const size_t lowest = std::max(links.empty() ? size_t(0) : links.back().bottom, openersBottom[q]);
                if (!openers[q].empty() && openers[q].back() >= lowest) {
                    const size_t opener = openers[q].back();
                    steps += qint64(stack.size() - opener);
                    if (q == 0)
                        items[stack[opener].item].shown = kLeftSingle;
                    stack.push_back({std::uint32_t(k)});
                } else {
                    steps += qint64(stack.size() - std::min(lowest, stack.size()));
                    openersBottom[q] = stack.size();
                }
            } else if (canOpen) {
                openers[q].push_back(std::uint32_t(stack.size()));
                stack.push_back({std::uint32_t(k)});
            }
            break;
        }
        case Role::run: {
            const Flanking f = flanking(before, after);
            if (item.c == U'_' ? f.left && (!f.right || isPunctuation(before)) : f.left)
                stack.push_back({std::uint32_t(k)});
            break;
        }
        case Role::enterEmphasis:
            emphases.push_back(stack.size());
            stack.push_back({std::uint32_t(k)});
            break;
        case Role::exitEmphasis:
            if (!emphases.empty()) {
                cut(emphases.back());
                emphases.pop_back();
            }
            break;
        case Role::enterLink:
            links.push_back({stack.size(), {openersBottom[0], openersBottom[1]}});
            openersBottom[0] = openersBottom[1] = stack.size();
            break;
        case Role::exitLink:
            if (!links.empty()) {
                cut(links.back().bottom);
                openersBottom[0] = std::min(links.back().openersBottom[0], stack.size());
                openersBottom[1] = std::min(links.back().openersBottom[1], stack.size());
                links.pop_back();
            }
            break;
        }
    }
    return steps;
}

// Dashes and ellipses as cmark-gfm's smart punctuation makes them from runs of hyphens and periods.
QString withDashesAndEllipses(const QString& text) {
    if (!text.contains(QLatin1String("--")) && !text.contains(QLatin1String("..")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        qsizetype run = 1;
        while ((c == u'-' || c == u'.') && i + run < text.size() && text[i + run] == c)
            ++run;
        if (c == u'-' && run > 1) {
            qsizetype em = 0;
            qsizetype en = 0;
            if (run % 3 == 0) {
                em = run / 3;
            } else if (run % 2 == 0) {
                en = run / 2;
            } else if (run % 3 == 2) {
                en = 1;
                em = (run - 2) / 3;
            } else {
                en = 2;
                em = (run - 4) / 3;
            }
            out += QString(em, QChar(u'\u2014')) + QString(en, QChar(u'\u2013'));
        } else if (c == u'.' && run > 1) {
            out += QString(run / 3, QChar(u'\u2026')) + QString(run % 3, QLatin1Char('.'));
        } else {
            out += QStringView(text).sliced(i, run);
        }
        i += run;
    }
    return out;
}

// Writes the container's smart punctuation into the text nodes it changes. A text's items
// follow one another.
void curl(const Container& container) {
    const std::vector<Item>& items = container.items;
    for (size_t first = 0; first < items.size();) {
        size_t end = first + 1;
        while (end < items.size() && items[end].text == items[first].text)
            ++end;
        if (items[first].text >= 0) {
            const Text& text = container.texts[size_t(items[first].text)];
            const bool quotes = std::any_of(items.begin() + qsizetype(first), items.begin() + qsizetype(end),
                                            [](const Item& item) { return item.role == Role::quote; });
            if (!text.asWritten && (quotes || text.dashesOrEllipses)) {
                QString literal = QString::fromUtf8(cmark_node_get_literal(text.node));
                for (size_t k = first; k < end; ++k) {
                    if (items[k].role == Role::quote)
                        literal[items[k].at] = QChar(items[k].shown);
                }
                cmark_node_set_literal(text.node, withDashesAndEllipses(literal).toUtf8().constData());
            }
        }
        first = end;
    }
}

// Whether cmark-gfm's smart punctuation would show the container otherwise than as written.
bool smartPunctuationChanges(const Container& container) {
    return container.quotes > 0 || std::any_of(container.texts.begin(), container.texts.end(),
                                               [](const Text& text) { return text.dashesOrEllipses; });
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

bool sameLeafBlocks(cmark_node* one, cmark_node* other) {
    return leafBlockTexts(one) == leafBlockTexts(other);
}

// Whether smart punctuation over the whole text can cost more than the budget: each closing
// quote walks at most over all quotes and emphasis runs. Counted eight units a step: every text
// passes here.
bool mayPassBudget(const QString& text, const SmartQuoteLimit::Budget& budget) {
    const QStringView view(text);
    const auto count = [&](char c) { return qint64(ForwardFinder<QStringView>(view, c).countIn(0, view.size())); };
    const qint64 quotes = count('\'') + count('"');
    const qint64 limit = budget.of(text.size());
    if (quotes * (quotes + text.size()) <= limit)
        return false;
    return quotes * (quotes + count('*') + count('_') + count('~')) > limit;
}

}  // namespace

MarkdownNode SmartQuoteLimit::parse(const QString& text, TreeMemory memory) {
    return parse(text, Budget{}, memory);
}

MarkdownNode SmartQuoteLimit::parse(const QString& text, Budget budget, TreeMemory memory) {
    const QByteArray utf8 = text.toUtf8();
    if (!mayPassBudget(text, budget))
        return MarkdownTree::parseAsIs(utf8, memory);

    MarkdownNode asWritten = MarkdownTree::parseAsIs(utf8, memory, MarkdownTree::Punctuation::asWritten);
    const Source source(utf8);
    std::vector<Container> containers;
    for (cmark_node* node : inlineContainers(asWritten.raw()))
        containers.push_back(read(node));
    std::vector<bool> escaped(size_t(source.lineCount()), false);
    bool anyOver = false;
    bool anyUncertain = false;
    for (Container& container : containers) {
        container.uncertain = container.uncertain || source.anyUncertain(container.firstLine, container.lastLine);
        anyUncertain = anyUncertain || container.uncertain;
        const qint64 limit = budget.of(qint64(container.items.size()));
        // Without a sure reading of its quotes, a container is judged by the most its walks can take.
        const bool over = container.uncertain ? container.quotes * (container.quotes + container.runs) > limit
                                              : resolve(container) > limit;
        if (!over)
            continue;
        anyOver = true;
        for (int line = container.firstLine; line <= container.lastLine && line <= source.lineCount(); ++line)
            escaped[size_t(line - 1)] = true;
    }
    // Every quote read for sure: curled here, the parse without smart punctuation is the answer,
    // and cmark-gfm need not parse the text a second time.
    if (!anyUncertain) {
        // The curled literals take the blocks of those they replace.
        asWritten.editInArena([&] {
            for (const Container& container : containers)
                curl(container);
        });
        return asWritten;
    }
    if (!anyOver) {
        // One tree at a time: this one has said all it had to.
        containers.clear();
        asWritten = MarkdownNode();
        return MarkdownTree::parseAsIs(utf8, memory);
    }

    const auto onEscapedLine = [&](const Container& container) {
        for (int line = container.firstLine; line <= container.lastLine && line <= source.lineCount(); ++line) {
            if (escaped[size_t(line - 1)])
                return true;
        }
        return false;
    };
    // Where every container that keeps cmark-gfm's smart parse reads the same in both parses,
    // the parse without smart punctuation is the answer, and a hostile block's text (a node for
    // every escaped quote) is never parsed.
    if (std::none_of(containers.begin(), containers.end(), [&](const Container& container) {
            return !onEscapedLine(container) && smartPunctuationChanges(container);
        })) {
        // The curled literals take the blocks of those they replace.
        asWritten.editInArena([&] {
            for (const Container& container : containers) {
                if (onEscapedLine(container) && !container.uncertain)
                    curl(container);
            }
        });
        return asWritten;
    }

    // Escaped quotes change no block, so the smart parse has the same containers in the same
    // order; those on escaped lines take their content from the parse without smart punctuation.
    MarkdownNode smart = MarkdownTree::parseAsIs(source.escapingQuotes(escaped), memory);
    const std::vector<cmark_node*> targets = inlineContainers(smart.raw());
    // Should an escaped line have held other blocks than the containers taken over, the parse
    // without smart punctuation is the answer, curled here throughout.
    const bool paired = targets.size() == containers.size() && sameLeafBlocks(smart.raw(), asWritten.raw());
    for (size_t i = 0; i < containers.size(); ++i) {
        Container& container = containers[i];
        if (paired && !onEscapedLine(container))
            continue;
        if (!container.uncertain)
            asWritten.editInArena([&] { curl(container); });
        if (paired)
            smart.handle(targets[i]).takeChildrenOf(asWritten.handle(container.node));
    }
    return paired ? smart : asWritten;
}

}  // namespace vontel::markdown
