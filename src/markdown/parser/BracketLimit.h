#pragma once

#include <QString>

namespace vontel::markdown {

// Keeps cmark-gfm's link and image matching, and the inline scans that go with it, linear. Each
// link that closes in cmark-gfm 0.29.0.gfm.6 walks down its list of open brackets to the nearest
// link opener it has already ruled out, stepping over every image opener on the way, so thousands
// of "![" that never close followed by thousands of links cost seconds; a link with no emphasis
// in its text walks over every emphasis and strike-through run still open before it; and each
// "<?", "<!X", "<![CDATA[" or "<!--" reads on to its end, or to the end of the block where none
// follows. The costs are worked out on the text, block by block (the lines between blank lines
// and code blocks, as cmark-gfm finds them; code spans and escapes left out), each by its own
// text alone. The rule: a block whose cost would pass its budget shows that markup as typed (its
// brackets without links or images, its emphasis marks without emphasis, its "<" without inline
// HTML); the reference definitions it opens with still define, and nothing else in the answer
// changes. Any thread.
class BracketLimit {
public:
    // Steps of the walk a block may cost: so many for each character, and a floor that no
    // ordinary paragraph comes near.
    struct Budget {
        qint64 perCharacter = 16;
        qint64 floor = 4096;
        qint64 of(qint64 characters) const { return floor + perCharacter * characters; }
    };

    // The text itself when every block is within its budget; otherwise the text with the markup
    // of the blocks past it escaped.
    static QString apply(const QString& text);
    static QString apply(const QString& text, Budget budget);
};

}  // namespace vontel::markdown
