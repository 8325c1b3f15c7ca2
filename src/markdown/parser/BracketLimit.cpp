#include "markdown/parser/BracketLimit.h"

#include "markdown/parser/MarkdownLines.h"
#include "markdown/parser/ReferenceDefinitions.h"

#include <QStringView>

#include <algorithm>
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

// The length of the fence a line opens or closes (three or more backticks or tildes), or 0.
qsizetype fenceLength(QStringView line, QChar* fenceChar) {
    const qsizetype start = contentStart(line);
    if (start >= line.size() || (line[start] != u'`' && line[start] != u'~'))
        return 0;
    qsizetype end = start;
    while (end < line.size() && line[end] == line[start])
        ++end;
    if (end - start < 3)
        return 0;
    *fenceChar = line[start];
    return end - start;
}

// Lines that the inline parser reads together as far as brackets go: between blank lines and
// fenced code.
struct Block {
    qsizetype start;
    qsizetype end;
};

std::vector<Block> blocksOf(QStringView text) {
    std::vector<Block> blocks;
    qsizetype blockStart = -1;
    QChar fenceChar;
    qsizetype fence = 0;
    const auto close = [&](qsizetype end) {
        if (blockStart >= 0)
            blocks.push_back({blockStart, end});
        blockStart = -1;
    };
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = MarkdownLines::lineEnd(text, start);
        const QStringView line = text.sliced(start, end - start);
        QChar c;
        const qsizetype length = fenceLength(line, &c);
        if (fence > 0) {
            if (length >= fence && c == fenceChar)
                fence = 0;
        } else if (length > 0) {
            close(start);
            fence = length;
            fenceChar = c;
        } else if (std::all_of(line.begin(), line.end(), isIndent)) {
            close(start);
        } else if (blockStart < 0) {
            blockStart = start;
        }
        start = MarkdownLines::nextLineStart(text, end);
    }
    close(text.size());
    return blocks;
}

// The openers of a block that bracket matching reads: every "[" outside code spans and escapes.
std::vector<qsizetype> openersOf(QStringView block) {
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
            if (block[i] == u'[' || block[i] == u']')
                openers.push_back(i);
            ++i;
        }
    }
    return openers;
}

// The steps of cmark-gfm's walks down the open brackets: a link that closes walks from the top of
// the list to the nearest link opener that an earlier link ruled out, and rules out the link
// openers it passes. A closing bracket is taken to close a link or image wherever it may.
qint64 walkSteps(QStringView block, const std::vector<qsizetype>& brackets) {
    std::vector<bool> isImage;
    std::vector<size_t> links;  // places of the link openers on the list
    size_t ruledOut = 0;        // the lowest link openers, ruled out
    qint64 steps = 0;
    for (const qsizetype at : brackets) {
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
    const qint64 opens = view.count(u'[');
    if (opens * view.count(u']') <= budget.of(text.size()))
        return text;
    QString out;
    qsizetype copied = 0;
    bool changed = false;
    for (const Block& block : blocksOf(view)) {
        const QStringView lines = view.sliced(block.start, block.end - block.start);
        const std::vector<qsizetype> brackets = openersOf(lines);
        if (walkSteps(lines, brackets) <= budget.of(lines.size()))
            continue;
        const qsizetype from = definitionsLength(lines);
        for (const qsizetype at : brackets) {
            if (at < from || lines[at] != u'[')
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
