#include "markdown/parser/BracketLimit.h"

#include "markdown/parser/CodeBlockScanner.h"
#include "markdown/parser/MarkdownLines.h"
#include "markdown/parser/ReferenceDefinitions.h"

#include <QStringView>

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace vontel::markdown {

namespace {

bool isIndent(QChar c) {
    return c == u' ' || c == u'\t';
}

bool isAsciiPunctuation(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 33 && u <= 47) || (u >= 58 && u <= 64) || (u >= 91 && u <= 96) || (u >= 123 && u <= 126);
}

// Where a line's text starts behind the marks of its block quotes and list items.
qsizetype contentStart(QStringView line) {
    qsizetype i = 0;
    for (bool marked = true; marked;) {
        while (i < line.size() && (isIndent(line[i]) || line[i] == u'>'))
            ++i;
        marked = false;
        if (i + 1 < line.size() && (line[i] == u'-' || line[i] == u'+' || line[i] == u'*') && isIndent(line[i + 1])) {
            i += 2;
            marked = true;
            continue;
        }
        qsizetype digits = i;
        while (digits < line.size() && digits - i < 9 && line[digits].isDigit())
            ++digits;
        if (digits > i && digits + 1 < line.size() && (line[digits] == u'.' || line[digits] == u')') &&
            isIndent(line[digits + 1])) {
            i = digits + 2;
            marked = true;
        }
    }
    return i;
}

// Lines that the inline parser reads together as far as brackets go: between blank lines and
// code blocks.
struct Block {
    qsizetype start;
    qsizetype end;
};

std::vector<Block> blocksOf(QStringView text, const std::vector<CodeBlockScanner::Lines>& code) {
    std::vector<Block> blocks;
    qsizetype blockStart = -1;
    const auto close = [&](qsizetype end) {
        if (blockStart >= 0)
            blocks.push_back({blockStart, end});
        blockStart = -1;
    };
    auto nextCode = code.begin();
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = MarkdownLines::lineEnd(text, start);
        const QStringView line = text.sliced(start, end - start);
        while (nextCode != code.end() && nextCode->end < start)
            ++nextCode;
        const bool inCode = nextCode != code.end() && nextCode->start <= start;
        if (inCode || std::all_of(line.begin(), line.end(), isIndent))
            close(start);
        else if (blockStart < 0)
            blockStart = start;
        start = MarkdownLines::nextLineStart(text, end);
    }
    close(text.size());
    return blocks;
}

bool isMarkup(QChar c) {
    return c == u'[' || c == u']' || c == u'<' || c == u'*' || c == u'_' || c == u'~';
}

bool isEmphasisMark(QChar c) {
    return c == u'*' || c == u'_' || c == u'~';
}

// The characters of a block that the inline parser reads as markup here (brackets, '<', emphasis
// and strike-through marks), outside code spans and escapes.
std::vector<qsizetype> markupOf(QStringView block) {
    // Each backtick run closes at the next run of its length, as code spans do.
    struct Run {
        qsizetype at;
        qsizetype length;
    };
    std::vector<Run> runs;
    for (qsizetype i = 0; i < block.size();) {
        if (block[i] == u'\\' && i + 1 < block.size() && isAsciiPunctuation(block[i + 1])) {
            i += 2;
        } else if (block[i] == u'`') {
            const qsizetype from = i;
            while (i < block.size() && block[i] == u'`')
                ++i;
            runs.push_back({from, i - from});
        } else {
            ++i;
        }
    }
    std::vector<size_t> closer(runs.size(), runs.size());
    std::unordered_map<qsizetype, size_t> later;
    for (size_t k = runs.size(); k > 0; --k) {
        const auto found = later.find(runs[k - 1].length);
        if (found != later.end())
            closer[k - 1] = found->second;
        later[runs[k - 1].length] = k - 1;
    }
    std::vector<qsizetype> openers;
    size_t run = 0;
    for (qsizetype i = 0; i < block.size();) {
        if (block[i] == u'\\' && i + 1 < block.size() && isAsciiPunctuation(block[i + 1])) {
            i += 2;
        } else if (block[i] == u'`') {
            while (run < runs.size() && runs[run].at < i)
                ++run;
            if (run < runs.size() && closer[run] < runs.size()) {
                const Run& end = runs[closer[run]];
                i = end.at + end.length;
                run = closer[run] + 1;
            } else {
                i += run < runs.size() ? runs[run].length : 1;
            }
        } else {
            if (isMarkup(block[i]))
                openers.push_back(i);
            ++i;
        }
    }
    return openers;
}

// The steps of cmark-gfm's walks down the open brackets: a link that closes walks from the top of
// the list to the nearest link opener that an earlier link ruled out, and rules out the link
// openers it passes. A closing bracket is taken to close a link or image wherever it may.
qint64 walkSteps(QStringView block, const std::vector<qsizetype>& markup) {
    std::vector<bool> isImage;
    std::vector<size_t> links;  // places of the link openers on the list
    size_t ruledOut = 0;        // the lowest link openers, ruled out
    qint64 steps = 0;
    for (const qsizetype at : markup) {
        if (block[at] != u'[' && block[at] != u']')
            continue;
        if (block[at] == u'[') {
            const bool image = at > 0 && block[at - 1] == u'!';
            if (!image)
                links.push_back(isImage.size());
            isImage.push_back(image);
            continue;
        }
        if (isImage.empty())
            continue;
        const bool image = isImage.back();
        isImage.pop_back();
        if (image)
            continue;
        links.pop_back();
        if (links.size() < ruledOut) {
            ruledOut = links.size();
            continue;
        }
        const size_t bottom = ruledOut > 0 ? links[ruledOut - 1] + 1 : 0;
        steps += qint64(isImage.size() - bottom);
        ruledOut = links.size();
    }
    return steps;
}

// The characters cmark-gfm's scans for inline HTML read: a "<?", "<!--", "<![CDATA[" or "<!" and a
// letter reads on to its end ("?>", "-->", "]]>", ">"), or to the end of the block where none
// follows, and what one of them takes in is read no more.
struct HtmlOpener {
    QStringView open;
    QStringView close;
};

constexpr HtmlOpener kHtmlOpeners[] = {{u"<?", u"?>"}, {u"<!--", u"-->"}, {u"<![CDATA[", u"]]>"}, {u"<!", u">"}};
constexpr int kDeclaration = 3;

// Which of the openers starts at `at`, or -1.
int htmlOpenerAt(QStringView block, qsizetype at) {
    for (int kind = 0; kind < int(std::size(kHtmlOpeners)); ++kind) {
        if (!block.sliced(at).startsWith(kHtmlOpeners[kind].open))
            continue;
        if (kind != kDeclaration)
            return kind;
        const char16_t letter = at + 2 < block.size() ? block[at + 2].unicode() : 0;
        return (letter >= u'a' && letter <= u'z') || (letter >= u'A' && letter <= u'Z') ? kind : -1;
    }
    return -1;
}

qint64 htmlScanSteps(QStringView block, const std::vector<qsizetype>& markup) {
    // The next close of each kind found so far, searched afresh only once passed.
    qsizetype closes[std::size(kHtmlOpeners)] = {-1, -1, -1, -1};
    qsizetype read = 0;  // what an earlier tag took in
    qint64 steps = 0;
    for (const qsizetype at : markup) {
        if (block[at] != u'<' || at < read)
            continue;
        const int kind = htmlOpenerAt(block, at);
        if (kind < 0)
            continue;
        const HtmlOpener* opener = &kHtmlOpeners[kind];
        const qsizetype from = at + opener->open.size();
        qsizetype& close = closes[kind];
        if (close >= 0 && close < from)
            close = -1;
        if (close < 0)
            close = block.indexOf(opener->close, from);
        if (close < 0)
            close = block.size();
        steps += close - at;
        if (close < block.size())
            read = close + opener->close.size();
    }
    return steps;
}

// The steps of the walks down the delimiters that a link adds when it closes with no delimiter in
// its text: cmark-gfm 0.29.0.gfm.6 then walks over every emphasis and strike-through run still
// open before it. Every run is taken to stay open and every closing bracket to close a link.
qint64 emphasisWalkSteps(QStringView block, const std::vector<qsizetype>& markup) {
    qint64 runs = 0;
    qint64 steps = 0;
    for (const qsizetype at : markup) {
        if (isEmphasisMark(block[at]))
            runs += at > 0 && block[at - 1] == block[at] ? 0 : 1;
        else if (block[at] == u']')
            steps += runs;
    }
    return steps;
}

// How many characters of the block its leading reference definitions take, whole lines.
qsizetype definitionsLength(QStringView block) {
    const qsizetype start = contentStart(block);
    if (start >= block.size() || block[start] != u'[')
        return 0;
    QByteArray content = block.toUtf8();
    content.replace("\r\n", "\n").replace('\r', '\n');
    content += '\n';
    const ReferenceDefinitions::Reach reach = ReferenceDefinitions::leading(content);
    const qsizetype lines = content.first(std::min(content.size(), reach.read)).count('\n') +
                            (reach.read > reach.definitions ? 1 : 0);
    qsizetype at = 0;
    for (qsizetype line = 0; line < lines && at < block.size(); ++line)
        at = MarkdownLines::nextLineStart(block, MarkdownLines::lineEnd(block, at));
    return at;
}

}  // namespace

QString BracketLimit::apply(const QString& text) {
    return apply(text, Budget{});
}

QString BracketLimit::apply(const QString& text, Budget budget) {
    const QStringView view(text);
    // Where no stretch between blank lines holds enough of a shape's markup for the floor, no
    // block in it passes its budget: a link walks at most over every opener or emphasis run
    // below it, and a scan for inline HTML at most over the whole block.
    const auto mayPass = [&](qsizetype from, qsizetype to) {
        const QStringView stretch = view.sliced(from, to - from);
        const qint64 closes = stretch.count(u']');
        const qint64 tags = stretch.count(u"<?") + stretch.count(u"<!");
        return closes * qint64(stretch.count(u'[')) > budget.floor ||
               closes * qint64(stretch.count(u'*') + stretch.count(u'_') + stretch.count(u'~')) > budget.floor ||
               tags * stretch.size() > budget.of(stretch.size());
    };
    if (!mayPass(0, text.size()) || !anyStretch(view, mayPass))
        return text;
    QString out;
    qsizetype copied = 0;
    bool changed = false;
    for (const Block& block : blocksOf(view, CodeBlockScanner::find(text))) {
        const QStringView lines = view.sliced(block.start, block.end - block.start);
        const std::vector<qsizetype> markup = markupOf(lines);
        const qint64 allowed = budget.of(lines.size());
        const bool brackets = walkSteps(lines, markup) > allowed;
        const bool tags = htmlScanSteps(lines, markup) > allowed;
        const bool emphasis = emphasisWalkSteps(lines, markup) > allowed;
        if (!brackets && !tags && !emphasis)
            continue;
        const qsizetype from = definitionsLength(lines);
        for (const qsizetype at : markup) {
            const QChar c = lines[at];
            const bool escaped = (brackets && c == u'[') || (tags && c == u'<' && htmlOpenerAt(lines, at) >= 0) ||
                                 (emphasis && isEmphasisMark(c));
            if (at < from || !escaped)
                continue;
            out += view.sliced(copied, block.start + at - copied);
            out += u'\\';
            copied = block.start + at;
            changed = true;
        }
    }
    if (!changed)
        return text;
    out += view.sliced(copied);
    return out;
}

}  // namespace vontel::markdown
