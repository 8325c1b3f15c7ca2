#pragma once

#include <QtGlobal>

#include <cstdint>
#include <span>

namespace vontel::markdown {

// What smart punctuation costs cmark-gfm 0.29.0.gfm.6 in one paragraph, heading or table cell: for
// each closing quote it walks back over the block's open delimiters to the nearest opening quote,
// and a quote it has paired stays on that list. Worked out on the block's parse without smart
// punctuation: an item for each character of its text and for each edge of its markup. Any thread.
class QuoteWalk {
public:
    enum class Role : std::uint8_t { character, quote, run, enterEmphasis, exitEmphasis, enterLink, exitLink };

    // One for each character of a hostile block: kept small.
    struct Item {
        char32_t c;
        Role role;
    };

    // What the inline parser meets next to a text where markup stands: all of them punctuation,
    // and a closing bracket or parenthesis after a link, which keeps a quote from opening.
    static constexpr char32_t kLineEnd = U'\n';
    static constexpr char32_t kEmphasisMark = U'*';
    static constexpr char32_t kLinkOpen = U'[';
    static constexpr char32_t kLinkClose = U')';
    static constexpr char32_t kCodeMark = U'`';
    static constexpr char32_t kTagMark = U'>';
    // That version's strike-through extension has the inline parser look past tildes for a
    // delimiter's neighbours.
    static constexpr char32_t kSkipped = U'~';

    static bool isQuote(char32_t c);
    // A character whose runs may open or close emphasis or strike-through.
    static bool isRunCharacter(char32_t c);

    // The steps cmark-gfm's walks over the block take; where its emphasis may nest otherwise than
    // in the parse without smart punctuation, the most they can take.
    static qint64 steps(std::span<const Item> items);
    // The most steps they can take, however its emphasis nests.
    static qint64 mostSteps(std::span<const Item> items);
};

}  // namespace vontel::markdown
