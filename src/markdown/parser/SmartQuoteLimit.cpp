#include "markdown/parser/SmartQuoteLimit.h"

#include "markdown/parser/MarkdownLines.h"

#include <cmark-gfm.h>

#include <QChar>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cctype>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vontel::markdown {

namespace {

// What cmark-gfm 0.29.0.gfm.6's inline parser meets next to a text where markup stands: all of them
// punctuation, and a closing bracket or parenthesis after a link, which keeps a quote from opening.
constexpr char32_t kLineEnd = U'\n';
constexpr char32_t kEmphasisMark = U'*';
constexpr char32_t kLinkOpen = U'[';
constexpr char32_t kLinkClose = U')';
constexpr char32_t kCodeMark = U'`';
constexpr char32_t kTagMark = U'>';
// That version's strike-through extension has the inline parser look past tildes for a
// delimiter's neighbours.
constexpr char32_t kSkipped = U'~';

constexpr char16_t kLeftSingle = u'\u2018';
constexpr char16_t kRightSingle = u'\u2019';
constexpr char16_t kLeftDouble = u'\u201C';
constexpr char16_t kRightDouble = u'\u201D';
constexpr char16_t kEnDash = u'\u2013';
constexpr char16_t kEmDash = u'\u2014';
constexpr char16_t kEllipsis = u'\u2026';

// The classes of characters that cmark-gfm 0.29.0.gfm.6 judges a delimiter's neighbours by: its
// white space, and its punctuation, which past ASCII is an older Unicode's than Qt's (U+061D is
// none). Read off that version's smart punctuation, code point by code point; another version
// must be read again (SmartQuoteLimitTest checks every code point against the library).
bool isSpace(char32_t c) {
    return c == 9 || c == 10 || c == 12 || c == 13 || c == 32 || c == 160 || c == 5760 || (c >= 8192 && c <= 8202) ||
           c == 8239 || c == 8287 || c == 12288;
}

struct CodePoints {
    char32_t first;
    char32_t last;
};

constexpr CodePoints kPunctuationPastAscii[] = {
    {0xA1, 0xA1}, {0xA7, 0xA7}, {0xAB, 0xAB}, {0xB6, 0xB7}, {0xBB, 0xBB}, {0xBF, 0xBF}, {0x37E, 0x37E},
    {0x387, 0x387}, {0x55A, 0x55F}, {0x589, 0x58A}, {0x5BE, 0x5BE}, {0x5C0, 0x5C0}, {0x5C3, 0x5C3},
    {0x5C6, 0x5C6}, {0x5F3, 0x5F4}, {0x609, 0x60A}, {0x60C, 0x60D}, {0x61B, 0x61B}, {0x61E, 0x61F},
    {0x66A, 0x66D}, {0x6D4, 0x6D4}, {0x700, 0x70D}, {0x7F7, 0x7F9}, {0x830, 0x83E}, {0x85E, 0x85E},
    {0x964, 0x965}, {0x970, 0x970}, {0xAF0, 0xAF0}, {0xDF4, 0xDF4}, {0xE4F, 0xE4F}, {0xE5A, 0xE5B},
    {0xF04, 0xF12}, {0xF14, 0xF14}, {0xF3A, 0xF3D}, {0xF85, 0xF85}, {0xFD0, 0xFD4}, {0xFD9, 0xFDA},
    {0x104A, 0x104F}, {0x10FB, 0x10FB}, {0x1360, 0x1368}, {0x1400, 0x1400}, {0x166D, 0x166E}, {0x169B, 0x169C},
    {0x16EB, 0x16ED}, {0x1735, 0x1736}, {0x17D4, 0x17D6}, {0x17D8, 0x17DA}, {0x1800, 0x180A}, {0x1944, 0x1945},
    {0x1A1E, 0x1A1F}, {0x1AA0, 0x1AA6}, {0x1AA8, 0x1AAD}, {0x1B5A, 0x1B60}, {0x1BFC, 0x1BFF}, {0x1C3B, 0x1C3F},
    {0x1C7E, 0x1C7F}, {0x1CC0, 0x1CC7}, {0x1CD3, 0x1CD3}, {0x2010, 0x2027}, {0x2030, 0x2043}, {0x2045, 0x2051},
    {0x2053, 0x205E}, {0x207D, 0x207E}, {0x208D, 0x208E}, {0x2308, 0x230B}, {0x2329, 0x232A}, {0x2768, 0x2775},
    {0x27C5, 0x27C6}, {0x27E6, 0x27EF}, {0x2983, 0x2998}, {0x29D8, 0x29DB}, {0x29FC, 0x29FD}, {0x2CF9, 0x2CFC},
    {0x2CFE, 0x2CFF}, {0x2D70, 0x2D70}, {0x2E00, 0x2E2E}, {0x2E30, 0x2E42}, {0x3001, 0x3003}, {0x3008, 0x3011},
    {0x3014, 0x301F}, {0x3030, 0x3030}, {0x303D, 0x303D}, {0x30A0, 0x30A0}, {0x30FB, 0x30FB}, {0xA4FE, 0xA4FF},
    {0xA60D, 0xA60F}, {0xA673, 0xA673}, {0xA67E, 0xA67E}, {0xA6F2, 0xA6F7}, {0xA874, 0xA877}, {0xA8CE, 0xA8CF},
    {0xA8F8, 0xA8FA}, {0xA92E, 0xA92F}, {0xA95F, 0xA95F}, {0xA9C1, 0xA9CD}, {0xA9DE, 0xA9DF}, {0xAA5C, 0xAA5F},
    {0xAADE, 0xAADF}, {0xAAF0, 0xAAF1}, {0xABEB, 0xABEB}, {0xFD3E, 0xFD3F}, {0xFE10, 0xFE19}, {0xFE30, 0xFE52},
    {0xFE54, 0xFE61}, {0xFE63, 0xFE63}, {0xFE68, 0xFE68}, {0xFE6A, 0xFE6B}, {0xFF01, 0xFF03}, {0xFF05, 0xFF0A},
    {0xFF0C, 0xFF0F}, {0xFF1A, 0xFF1B}, {0xFF1F, 0xFF20}, {0xFF3B, 0xFF3D}, {0xFF3F, 0xFF3F}, {0xFF5B, 0xFF5B},
    {0xFF5D, 0xFF5D}, {0xFF5F, 0xFF65}, {0x10100, 0x10102}, {0x1039F, 0x1039F}, {0x103D0, 0x103D0},
    {0x1056F, 0x1056F}, {0x10857, 0x10857}, {0x1091F, 0x1091F}, {0x1093F, 0x1093F}, {0x10A50, 0x10A58},
    {0x10A7F, 0x10A7F}, {0x10AF0, 0x10AF6}, {0x10B39, 0x10B3F}, {0x10B99, 0x10B9C}, {0x11047, 0x1104D},
    {0x110BB, 0x110BC}, {0x110BE, 0x110C1}, {0x11140, 0x11143}, {0x11174, 0x11175}, {0x111C5, 0x111C8},
    {0x111CD, 0x111CD}, {0x11238, 0x1123D}, {0x114C6, 0x114C6}, {0x115C1, 0x115C9}, {0x11641, 0x11643},
    {0x12470, 0x12474}, {0x16A6E, 0x16A6F}, {0x16AF5, 0x16AF5}, {0x16B37, 0x16B3B}, {0x16B44, 0x16B44},
    {0x1BC9F, 0x1BC9F},
};

// Out of line: the ASCII test is the one every quote's neighbours take.
[[gnu::noinline]] bool isPunctuationPastAscii(char32_t c) {
    const auto* range = std::upper_bound(std::begin(kPunctuationPastAscii), std::end(kPunctuationPastAscii), c,
                                         [](char32_t point, const CodePoints& r) { return point < r.first; });
    return range != std::begin(kPunctuationPastAscii) && c <= (range - 1)->last;
}

[[gnu::always_inline]] inline bool isPunctuation(char32_t c) {
    if (c < 128)
        return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
    return isPunctuationPastAscii(c);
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
};

struct Text {
    cmark_node* node;
    // Its items, one for each character of its literal.
    std::uint32_t firstItem;
    std::uint32_t endItem;
    bool asWritten;
    bool quotes;
    // Runs of hyphens or periods that smart punctuation turns into dashes or ellipses.
    bool dashesOrEllipses;
};

// One paragraph, heading or table cell of the parse without smart punctuation: its items and
// texts are ranges of the reading's.
struct Container {
    cmark_node* node = nullptr;
    std::uint32_t firstItem = 0;
    std::uint32_t endItem = 0;
    std::uint32_t firstText = 0;
    std::uint32_t endText = 0;
    int firstLine = INT_MAX;
    int lastLine = 0;
    // Escapes or entities in its lines: its text no longer says which quotes were written as such.
    bool uncertain = false;
    // Its emphasis may differ in cmark-gfm's smart parse (resolve).
    bool emphasisUnsure = false;
    qint64 quotes = 0;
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
    std::vector<Text> texts;
};

void appendText(Reading& reading, Container& container, cmark_node* node, bool asWritten) {
    const char* literal = cmark_node_get_literal(node);
    const auto* bytes = reinterpret_cast<const unsigned char*>(literal == nullptr ? "" : literal);
    const size_t size = std::strlen(reinterpret_cast<const char*>(bytes));
    Text text{node, std::uint32_t(reading.items.size()), 0, asWritten, false, false};
    char32_t previous = 0;
    int sameAsPrevious = 0;
    for (size_t at = 0; at < size;) {
        const char32_t c = decodeUtf8(bytes, size, at);
        sameAsPrevious = c == previous ? sameAsPrevious + 1 : 0;
        Role role = Role::character;
        if (isQuote(c)) {
            role = Role::quote;
            ++container.quotes;
            text.quotes = true;
        } else if (isRunCharacter(c) && sameAsPrevious == 0) {
            role = Role::run;
        } else if ((c == U'-' && sameAsPrevious >= 1) || (c == U'.' && sameAsPrevious >= 2)) {
            text.dashesOrEllipses = true;
        }
        reading.items.push_back({c, role, 0});
        previous = c;
    }
    text.endItem = std::uint32_t(reading.items.size());
    reading.texts.push_back(text);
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

// Reads every paragraph, heading and table cell of the tree for smart punctuation, and asks for
// every node's string on the way (MarkdownTree::Literals::askedByCaller): run in the tree's arena.
Reading readAll(cmark_node* root, qsizetype textBytes) {
    Reading out;
    // Every item stands for at least one byte of the text (an entity may stand for two
    // characters, but takes four bytes or more), so this is room for all of them, made once.
    out.items.reserve(size_t(textBytes) + 1);
    StrikethroughType strikethrough;
    Container* container = nullptr;
    cmark_node* autolink = nullptr;
    cmark_iter* iter = cmark_iter_new(root);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* current = cmark_iter_get_node(iter);
        const bool enter = event == CMARK_EVENT_ENTER;
        const cmark_node_type type = cmark_node_get_type(current);
        if (enter && type != CMARK_NODE_TEXT && holdsLiteral(type))
            cmark_node_get_literal(current);
        if (container == nullptr) {
            if (enter && isInlineContainer(current)) {
                container = &out.containers.emplace_back();
                container->node = current;
                container->firstItem = std::uint32_t(out.items.size());
                container->firstText = std::uint32_t(out.texts.size());
                // Its inline nodes do not cover all its lines: the text after a backslash line
                // break, or after a link or definition that goes on past a line end, is placed on
                // the earlier line. The table extension leaves a paragraph before a table no lines,
                // and a setext heading ends on the line after its underline unless the text ends.
                const MarkdownNodeKind kind = MarkdownNode::kindOf(current);
                if (const int line = cmark_node_get_start_line(current);
                    line > 0 && kind != MarkdownNodeKind::tableCell) {
                    const int end = cmark_node_get_end_line(current);
                    container->firstLine = line;
                    container->lastLine = kind == MarkdownNodeKind::heading && end > line ? end - 1 : end;
                }
            }
            continue;
        }
        if (current == container->node) {
            container->endItem = std::uint32_t(out.items.size());
            container->endText = std::uint32_t(out.texts.size());
            placeNextToTables(*container);
            container = nullptr;
            autolink = nullptr;
            continue;
        }
        if (const int line = cmark_node_get_start_line(current); line > 0) {
            container->firstLine = std::min(container->firstLine, line);
            container->lastLine = std::max(container->lastLine, std::max(line, cmark_node_get_end_line(current)));
        }
        std::vector<Item>& items = out.items;
        switch (type) {
        case CMARK_NODE_TEXT: appendText(out, *container, current, cmark_node_parent(current) == autolink); break;
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK: items.push_back({kLineEnd, Role::character}); break;
        case CMARK_NODE_CODE: items.push_back({kCodeMark, Role::character}); break;
        case CMARK_NODE_EMPH:
        case CMARK_NODE_STRONG:
            items.push_back({kEmphasisMark, enter ? Role::enterEmphasis : Role::exitEmphasis});
            break;
        case CMARK_NODE_LINK:
        case CMARK_NODE_IMAGE:
            // An address between angle brackets looks like a link whose text is its address; its
            // quotes are counted like those of a link (a shortcut reference may look the same),
            // but left as written.
            if (enter && isAutolink(current))
                autolink = current;
            if (current == autolink)
                items.push_back({kTagMark, enter ? Role::enterLink : Role::exitLink});
            else
                items.push_back(enter ? Item{kLinkOpen, Role::enterLink} : Item{kLinkClose, Role::exitLink});
            if (!enter && current == autolink)
                autolink = nullptr;
            break;
        default:
            if (strikethrough.matches(current, type))
                items.push_back({kSkipped, enter ? Role::enterEmphasis : Role::exitEmphasis});
            else
                items.push_back({kTagMark, Role::character});
            break;
        }
    }
    cmark_iter_free(iter);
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

// The run of tildes and backslashes around the escaped tilde at `slash` (its backslash), and
// whether a quote stands next to it. cmark-gfm 0.29.0.gfm.6 reads a delimiter's neighbours on the
// line as written past every tilde, so a quote there sees the escape's backslash, where the parse
// without smart punctuation shows a tilde that is passed over.
struct TildeRun {
    qsizetype end;
    bool besideQuote;
};

TildeRun tildeRunAt(QByteArrayView line, qsizetype slash) {
    qsizetype first = slash;
    while (first > 0 && (line[first - 1] == '~' || line[first - 1] == '\\'))
        --first;
    qsizetype end = slash + 2;
    for (;;) {
        if (end < line.size() && line[end] == '~')
            ++end;
        else if (end + 1 < line.size() && line[end] == '\\' && line[end + 1] == '~')
            end += 2;
        else
            break;
    }
    const auto isQuote = [](char c) { return c == '\'' || c == '"'; };
    return {end, (first > 0 && isQuote(line[first - 1])) || (end < line.size() && isQuote(line[end]))};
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
            if (next == '~') {
                const TildeRun run = tildeRunAt(line, i);
                if (run.besideQuote)
                    return true;
                i = run.end - 1;  // the whole run at once: a line of escaped tildes stays linear
                continue;
            }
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

// What the walk over a container's quotes found.
struct Walk {
    qint64 steps = 0;
    // Its emphasis may not be what cmark-gfm's smart parse makes of it (below).
    bool emphasisUnsure = false;
};

// Pairs the container's quotes the way cmark-gfm 0.29.0.gfm.6's smart punctuation does and counts
// the steps its walks back over the open delimiters take. Every delimiter here is one cmark-gfm
// also keeps: quotes and the runs of emphasis characters that can open, with the delimiters
// inside an emphasis dropped when it closes and those inside a link when the link closes.
//
// The emphasis comes from the parse without smart punctuation, and that version's smart parse
// may nest it otherwise: an emphasis closer that finds no opener bounds later searches by the
// delimiter just before it, which there can be a quote, and a quote paired or dropped later no
// longer bounds anything. Knowing when would take replaying its emphasis rules; it takes an
// emphasis character that no emphasis took up, so a container with such a run beside quotes is
// left to cmark-gfm where its budget allows.
Walk resolve(std::span<Item> items) {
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
    bool delimiterQuote = false;
    bool strayRun = false;

    const auto cut = [&](size_t size) {
        stack.resize(std::min(size, stack.size()));
        for (int q = 0; q < 2; ++q) {
            while (!openers[q].empty() && openers[q].back() >= stack.size())
                openers[q].pop_back();
            openersBottom[q] = std::min(openersBottom[q], stack.size());
        }
    };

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
            delimiterQuote = delimiterQuote || canOpen || canClose;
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
            const bool canOpen = item.c == U'_' ? f.left && (!f.right || isPunctuation(before)) : f.left;
            const bool canClose = item.c == U'_' ? f.right && (!f.left || isPunctuation(after)) : f.right;
            strayRun = strayRun || canOpen || canClose;
            if (canOpen)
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
    return {steps, delimiterQuote && strayRun};
}

// The most steps cmark-gfm's walks over a container's quotes can take, whatever its escapes and
// entities stand for: a closing quote walks back over at most the quotes and emphasis
// characters before it, and each of those is one item here at least.
qint64 mostSteps(std::span<const Item> items) {
    qint64 steps = 0;
    qint64 before = 0;
    for (const Item& item : items) {
        if (item.role == Role::quote) {
            steps += before;
            ++before;
        } else if (isRunCharacter(item.c)) {
            ++before;
        }
    }
    return steps;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Dashes and ellipses as cmark-gfm 0.29.0.gfm.6's smart punctuation makes them from runs of
// hyphens and periods.
void appendWithDashesAndEllipses(std::string& out, std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        size_t run = 1;
        while ((c == '-' || c == '.') && i + run < text.size() && text[i + run] == c)
            ++run;
        if (c == '-' && run > 1) {
            size_t em = 0;
            size_t en = 0;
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
            for (size_t k = 0; k < em; ++k)
                appendUtf8(out, kEmDash);
            for (size_t k = 0; k < en; ++k)
                appendUtf8(out, kEnDash);
        } else if (c == '.' && run > 1) {
            for (size_t k = 0; k < run / 3; ++k)
                appendUtf8(out, kEllipsis);
            out.append(run % 3, '.');
        } else {
            out.append(text.substr(i, run));
        }
        i += run;
    }
}

// Writes the container's smart punctuation into the text nodes it changes. A text is written
// again from its items, which hold every character of its literal, so its old literal is not read.
void curl(const Reading& reading, const Container& container) {
    std::string quoted;
    std::string shown;
    for (std::uint32_t t = container.firstText; t < container.endText; ++t) {
        const Text& text = reading.texts[t];
        if (text.asWritten || !(text.quotes || text.dashesOrEllipses))
            continue;
        quoted.clear();
        for (std::uint32_t k = text.firstItem; k < text.endItem; ++k) {
            const Item& item = reading.items[k];
            appendUtf8(quoted, item.role == Role::quote ? char32_t(item.shown) : item.c);
        }
        const std::string* out = &quoted;
        if (text.dashesOrEllipses) {
            shown.clear();
            appendWithDashesAndEllipses(shown, quoted);
            out = &shown;
        }
        cmark_node_set_literal(text.node, out->c_str());
    }
}

// Whether cmark-gfm's smart punctuation would show the container otherwise than as written.
bool smartPunctuationChanges(const Reading& reading, const Container& container) {
    return container.quotes > 0 ||
           std::any_of(reading.texts.begin() + container.firstText, reading.texts.begin() + container.endText,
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

    MarkdownNode asWritten = MarkdownTree::parseAsIs(utf8, memory, MarkdownTree::Punctuation::asWritten,
                                                     MarkdownTree::Literals::askedByCaller);
    const Source source(utf8);
    Reading reading;
    asWritten.editInArena([&] { reading = readAll(asWritten.raw(), utf8.size()); });
    std::vector<Container>& containers = reading.containers;
    std::vector<bool> escaped(size_t(source.lineCount()), false);
    bool anyOver = false;
    // Whether some container is cmark-gfm's to parse where its budget allows.
    bool anyLeftToCmark = false;
    for (Container& container : containers) {
        container.uncertain = container.uncertain || source.anyUncertain(container.firstLine, container.lastLine);
        const std::span<Item> items(reading.items.data() + container.firstItem, container.endItem - container.firstItem);
        const qint64 limit = budget.of(qint64(items.size()));
        bool over = false;
        if (container.uncertain) {
            // Without a sure reading of its quotes, a container is judged by the most its walks can take.
            over = mostSteps(items) > limit;
        } else {
            const Walk walk = resolve(items);
            over = walk.steps > limit;
            container.emphasisUnsure = walk.emphasisUnsure;
        }
        anyLeftToCmark = anyLeftToCmark || container.uncertain || container.emphasisUnsure;
        if (!over)
            continue;
        anyOver = true;
        for (int line = container.firstLine; line <= container.lastLine && line <= source.lineCount(); ++line)
            escaped[size_t(line - 1)] = true;
    }
    // Every quote read for sure: curled here, the parse without smart punctuation is the answer,
    // and cmark-gfm need not parse the text a second time.
    if (!anyLeftToCmark) {
        // The curled literals take the blocks of those they replace.
        asWritten.editInArena([&] {
            for (const Container& container : containers)
                curl(reading, container);
        });
        return asWritten;
    }
    if (!anyOver) {
        // One tree at a time: this one has said all it had to.
        reading = Reading();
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
            return !onEscapedLine(container) && smartPunctuationChanges(reading, container);
        })) {
        // The curled literals take the blocks of those they replace.
        asWritten.editInArena([&] {
            for (const Container& container : containers) {
                if (onEscapedLine(container) && !container.uncertain)
                    curl(reading, container);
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
            asWritten.editInArena([&] { curl(reading, container); });
        if (paired)
            smart.handle(targets[i]).takeChildrenOf(asWritten.handle(container.node));
    }
    return paired ? smart : asWritten;
}

}  // namespace vontel::markdown
