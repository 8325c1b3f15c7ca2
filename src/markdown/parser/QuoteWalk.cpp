#include "markdown/parser/QuoteWalk.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace vontel::markdown {

namespace {

using Role = QuoteWalk::Role;
constexpr char32_t kLineEnd = QuoteWalk::kLineEnd;
constexpr char32_t kSkipped = QuoteWalk::kSkipped;

// The classes of characters that cmark-gfm 0.29.0.gfm.6 judges a delimiter's neighbours by: its
// white space, and its punctuation, which past ASCII is an older Unicode's than Qt's (U+061D is
// none). Read off that version's smart punctuation, code point by code point; another version
// must be read again.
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

struct Flanking {
    bool left;
    bool right;
};

Flanking flanking(char32_t before, char32_t after) {
    return {!isSpace(after) && (!isPunctuation(after) || isSpace(before) || isPunctuation(before)),
            !isSpace(before) && (!isPunctuation(before) || isSpace(after) || isPunctuation(after))};
}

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
// emphasis character that no emphasis took up beside quotes.
Walk resolve(std::span<const QuoteWalk::Item> items) {
    std::vector<std::uint32_t> stack;
    std::vector<std::uint32_t> openers[2];
    size_t openersBottom[2] = {0, 0};
    std::vector<size_t> emphases;
    struct Link {
        size_t bottom;
        size_t openersBottom[2];
        qint64 delimiters;
    };
    std::vector<Link> links;
    qint64 steps = 0;
    // The quotes cmark-gfm keeps on its list of delimiters until the block ends: every one that can
    // open or close. A link or image that closes processes the delimiters after its opener, and
    // finding where they start walks down from the newest: over all of the block's when none came
    // after it. The quotes' part of that walk is smart punctuation's.
    qint64 delimiters = 0;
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
        const QuoteWalk::Item& item = items[k];
        const char32_t after = afterItem[k + 1];
        switch (item.role) {
        case Role::character: break;
        case Role::quote: {
            const int q = item.c == U'"' ? 1 : 0;
            const Flanking f = flanking(before, after);
            const bool canOpen = f.left && !f.right && before != U']' && before != U')';
            const bool canClose = f.right;
            delimiterQuote = delimiterQuote || canOpen || canClose;
            delimiters += canOpen || canClose ? 1 : 0;
            if (canClose) {
                const size_t lowest = std::max(links.empty() ? size_t(0) : links.back().bottom, openersBottom[q]);
                if (!openers[q].empty() && openers[q].back() >= lowest) {
                    steps += qint64(stack.size() - openers[q].back());
                    stack.push_back(std::uint32_t(k));
                } else {
                    steps += qint64(stack.size() - std::min(lowest, stack.size()));
                    openersBottom[q] = stack.size();
                }
            } else if (canOpen) {
                openers[q].push_back(std::uint32_t(stack.size()));
                stack.push_back(std::uint32_t(k));
            }
            break;
        }
        case Role::run: {
            const Flanking f = flanking(before, after);
            const bool canOpen = item.c == U'_' ? f.left && (!f.right || isPunctuation(before)) : f.left;
            const bool canClose = item.c == U'_' ? f.right && (!f.left || isPunctuation(after)) : f.right;
            strayRun = strayRun || canOpen || canClose;
            if (canOpen)
                stack.push_back(std::uint32_t(k));
            break;
        }
        case Role::enterEmphasis:
            emphases.push_back(stack.size());
            stack.push_back(std::uint32_t(k));
            break;
        case Role::exitEmphasis:
            if (!emphases.empty()) {
                cut(emphases.back());
                emphases.pop_back();
            }
            break;
        case Role::enterLink:
            links.push_back({stack.size(), {openersBottom[0], openersBottom[1]}, delimiters});
            openersBottom[0] = openersBottom[1] = stack.size();
            break;
        case Role::exitLink:
            if (!links.empty()) {
                const qint64 inside = delimiters - links.back().delimiters;
                steps += inside > 0 ? inside : delimiters;
                delimiters = links.back().delimiters;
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

}  // namespace

bool QuoteWalk::isQuote(char32_t c) {
    return c == U'\'' || c == U'"';
}

bool QuoteWalk::isRunCharacter(char32_t c) {
    return c == U'*' || c == U'_' || c == U'~';
}

qint64 QuoteWalk::steps(std::span<const Item> items) {
    const Walk walk = resolve(items);
    return walk.emphasisUnsure ? mostSteps(items) : walk.steps;
}

// A closing quote walks back over at most the quotes and emphasis characters before it, and a
// closing link over at most the quotes.
qint64 QuoteWalk::mostSteps(std::span<const Item> items) {
    qint64 steps = 0;
    qint64 before = 0;
    qint64 quotes = 0;
    for (const Item& item : items) {
        if (item.role == Role::quote) {
            steps += before;
            ++before;
            ++quotes;
        } else if (isRunCharacter(item.c)) {
            ++before;
        } else if (item.role == Role::exitLink) {
            steps += quotes;
        }
    }
    return steps;
}

}  // namespace vontel::markdown
