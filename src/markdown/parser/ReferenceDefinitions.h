#pragma once

#include <QByteArrayView>

namespace vontel::markdown {

// The reference definitions a paragraph opens with, read as cmark-gfm 0.29.0.gfm.6 reads them from
// the paragraph's text before its inlines: a label in brackets and a colon, a destination, an
// optional title, each part allowed on the line after the one before, and nothing but spaces
// after the last part on its line. Any thread.
class ReferenceDefinitions {
public:
    struct Reach {
        // The end of the definitions: always the end of a line, 0 when the paragraph opens with
        // none.
        qsizetype definitions = 0;
        // The end of what they read, at least the above: cmark-gfm keeps a title it read past
        // the line end that closes its definition, the definition taken without it.
        qsizetype read = 0;
    };

    // Reads the definitions at the start of a paragraph's text: its lines, each after the marks
    // of its containers and ending in a line feed, from the start of the first.
    static Reach leading(QByteArrayView content);
};

}  // namespace vontel::markdown
