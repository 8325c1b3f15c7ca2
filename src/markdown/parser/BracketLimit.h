#pragma once

#include <QString>

namespace vontel::markdown {

// Keeps cmark-gfm's link and image matching linear. Each link that closes in cmark-gfm
// 0.29.0.gfm.6 walks down its list of open brackets to the nearest link opener it has already
// ruled out, stepping over every image opener on the way, so thousands of "![" that never close
// followed by thousands of links cost seconds. The walk is worked out on the text, block by
// block (the lines between blank lines and fences, code spans and escapes left out). The rule: a
// block whose walk would pass its budget shows its brackets as typed, its links and images as
// the text they are written as; the reference definitions it opens with still define, and
// nothing else in the answer changes. Any thread.
class BracketLimit {
public:
    // Steps of the walk a block may cost: so many for each character, and a floor that no
    // ordinary paragraph comes near.
    struct Budget {
        qint64 perCharacter = 16;
        qint64 floor = 4096;
        qint64 of(qint64 characters) const { return floor + perCharacter * characters; }
    };

    // The text itself when every block is within its budget; otherwise the text with the link and
    // image openers of the blocks past it escaped.
    static QString apply(const QString& text);
    static QString apply(const QString& text, Budget budget);
};

}  // namespace vontel::markdown
