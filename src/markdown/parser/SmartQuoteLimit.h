#pragma once

#include <QString>

namespace vontel::markdown {

// Keeps cmark-gfm's smart punctuation linear. This cmark-gfm looks back over every quote of a
// paragraph that it has not paired yet for each new one, so a paragraph of thousands of quotes
// costs seconds. Quotes in a run longer than kMaxRun, and those past kMaxPerBlock in one block of
// lines, are escaped: smart punctuation leaves an escaped quote alone and it shows as written.
// Code (CodeMask) and blocks that open with '<' (HTML, which is not parsed for quotes) stay as
// they are; so do quotes a backslash already escapes. A block here ends at a blank line, a
// heading and a bullet item, where cmark-gfm starts a new paragraph too. Any thread.
class SmartQuoteLimit {
public:
    static constexpr qsizetype kMaxRun = 3;
    static constexpr qsizetype kMaxPerBlock = 256;

    // The text itself when no quote needs escaping. The text must already be held to the table
    // cell budget (TableCellLimit), so that its code is where the parser will find it.
    static QString apply(const QString& text);
};

}  // namespace vontel::markdown
