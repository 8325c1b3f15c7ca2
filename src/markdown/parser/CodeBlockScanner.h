#pragma once

#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

namespace vontel::markdown {

// The code blocks of a Markdown text, fenced and indented, found in one pass over its lines the
// way cmark-gfm 0.29.0.gfm.6's block parser finds them: block quotes, list items, paragraphs with
// their lazy lines, setext headings, thematic breaks and tables decide which lines can be code. A
// text that holds what the scan does not follow (a line that may open an HTML block, a tab in
// indentation, a setext line under a link definition) gets no answer, and the caller asks the
// parser. Any thread.
class CodeBlockScanner {
public:
    // Whole lines: from the first line's start to the end of the block's last line (before its
    // line end). A fence that is never closed runs to the end of its container or of the text.
    struct Lines {
        qsizetype start;
        qsizetype end;
        bool operator==(const Lines&) const = default;
    };

    // A scan's blocks, and its fresh starts: the line starts after a blank line that leaves no block
    // or container open, from which on the scan reads the same whatever came before.
    struct Scan {
        std::vector<Lines> blocks;
        std::vector<qsizetype> freshStarts;
        qsizetype end = 0;  // where the scan stopped
    };

    static std::optional<std::vector<Lines>> scan(QStringView text);
    // Scans from `from`, a fresh start (or 0), up to the first later fresh start that `stop` accepts
    // (not taken into the result), or to the end of the text.
    static std::optional<Scan> scanFrom(QStringView text, qsizetype from, const std::function<bool(qsizetype)>& stop);
    // What cmark-gfm's parse of the text holds.
    static std::vector<Lines> parsed(const QString& text);
    // Where the code of a text is: the scan's answer, or where it is unsure the parse's. Every pass
    // that must leave code alone takes it from here.
    static std::vector<Lines> find(const QString& text);
};

}  // namespace vontel::markdown
