#include "markdown/block/StreamedConversion.h"

#include "markdown/block/BlockConversion.h"
#include "markdown/parser/CodeBlockScanner.h"
#include "markdown/parser/MarkdownLines.h"
#include "markdown/parser/MarkdownNode.h"
#include "markdown/parser/TableCellLimit.h"

#include <cmark-gfm.h>

#include <algorithm>
#include <cstring>

namespace vontel::markdown {

namespace {

LatexMatchingSet allRules() {
    return LatexMatchingSet(kAllLatexMatchings.begin(), kAllLatexMatchings.end());
}

bool isIndent(QChar c) {
    return c == u' ' || c == u'\t';
}

bool isBlank(QStringView line) {
    return std::all_of(line.begin(), line.end(), isIndent);
}

// Whether a line up to `last` opens with `c` behind its containers' marks (block quotes, list
// items) and its indentation.
bool lineOpensWith(QStringView text, QChar c, qsizetype last) {
    const qsizetype size = text.size();
    for (qsizetype start = 0; start <= last && start < size;) {
        qsizetype i = start;
        for (bool marked = true; marked;) {
            while (i < size && (isIndent(text[i]) || text[i] == u'>'))
                ++i;
            marked = false;
            if (i + 1 < size && (text[i] == u'-' || text[i] == u'+' || text[i] == u'*') && isIndent(text[i + 1])) {
                i += 2;
                marked = true;
                continue;
            }
            qsizetype digits = i;
            while (digits < size && digits - i < 9 && text[digits].isDigit())
                ++digits;
            if (digits > i && digits + 1 < size && (text[digits] == u'.' || text[digits] == u')') &&
                isIndent(text[digits + 1])) {
                i = digits + 2;
                marked = true;
            }
        }
        if (i < size && text[i] == c)
            return true;
        start = MarkdownLines::nextLineStart(text, MarkdownLines::lineEnd(text, i));
    }
    return false;
}

// Whether the text may hold a reference definition, which would change links anywhere in the
// answer: a line that opens with a bracket, and a "]:" after it. Code and formulas are not told
// apart; those that look so are processed whole.
bool mayDefine(QStringView text) {
    const qsizetype lastColon = text.lastIndexOf(u"]:");
    return lastColon >= 0 && lineOpensWith(text, u'[', lastColon);
}

// Whether a line may open an HTML block, which may go on over blank lines as the passes read the
// text before they rewrite it, and so take in what follows, while the parse after them may not.
bool mayOpenHtml(QStringView text) {
    return text.contains(u'<') && lineOpensWith(text, u'<', text.size());
}

// Whether an inline formula's opener has no closer after it: the blank lines that keep it from
// the text after are not seen where code holds them (the blank lines after an indented code
// block in a list item, as the passes read them), so that text may close it.
bool leavesInlineFormulaOpen(QStringView text) {
    const qsizetype open = text.lastIndexOf(u"\\(");
    return open >= 0 && text.indexOf(u"\\)", open + 3) < 0;
}

// Occurrences of the display passes' delimiters: at least one for each formula they rewrite.
qsizetype formulaMarks(QStringView text) {
    return text.count(u"$$") + text.count(u"\\[");
}

qsizetype lineEnds(QStringView text) {
    qsizetype lines = 0;
    for (qsizetype at = MarkdownLines::lineEnd(text, 0); at < text.size();
         at = MarkdownLines::lineEnd(text, MarkdownLines::nextLineStart(text, at)))
        ++lines;
    return lines;
}

// Places in the text where a kept part may end: the start of a line that follows a blank line and
// starts without indentation, so that no paragraph, table, code span or inline formula goes on
// over it, nor a list item or indented code takes it in; and a whole line, since its end may
// still make it part of the block before ("2" becoming "2."). The last `most`, latest first.
std::vector<qsizetype> settlingPlaces(QStringView text, size_t most) {
    std::vector<qsizetype> places;
    bool previousBlank = false;
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = MarkdownLines::lineEnd(text, start);
        const QStringView line = text.sliced(start, end - start);
        if (previousBlank && start > 0 && !line.isEmpty() && !isIndent(line.front()) && end < text.size())
            places.push_back(start);
        previousBlank = isBlank(line);
        start = MarkdownLines::nextLineStart(text, end);
    }
    std::reverse(places.begin(), places.end());
    if (places.size() > most)
        places.resize(most);
    return places;
}

// Text after a kept part that a formula, a fence or an HTML block left open in it would take in,
// as the passes read the text before they rewrite it (a formula in code stays as written, and
// the blank lines in code end no inline formula): processed after that part, it comes out as
// processed alone only when nothing is.
const QString& closedProbe() {
    static const QString text = QStringLiteral(
        "probe \\)\n\n```\n$$\nprobe\n$$\n```\n\n$$\nprobe\n$$\n\n\\[\nprobe\n\\]\n\n~~~\n\\[\nprobe\n\\]\n~~~\n");
    return text;
}

// The same with a fence left open at the end, as an answer still streaming has it.
const QString& openProbe() {
    static const QString text = QStringLiteral("probe \\)\n\n$$\nprobe\n$$\n\n```\n$$\nprobe\n$$\n");
    return text;
}

}  // namespace

StreamedConversion::StreamedConversion(const LaTexPreProcessor& preprocessor, const MarkdownRenderConfig& config)
    : m_preprocessor(preprocessor), m_config(config) {}

QString StreamedConversion::preprocess(QStringView text) const {
    return m_preprocessor.processWithinCellBudget(text.toString(), allRules());
}

RenderableDocument StreamedConversion::whole(const QString& text) const {
    return RenderableDocument{BlockConversion::convert(
        MarkdownTree::parseWithinCellBudget(m_preprocessor.processWithinCellBudget(text, allRules())), m_config)};
}

void StreamedConversion::restart() {
    m_settledEnd = 0;
    m_settledBlocks.clear();
    m_settledNodes = 0;
    m_settledCells = 0;
    m_settledWidest = 0;
    m_settledFormulaMarks = 0;
    m_rejected.clear();
}

RenderableDocument StreamedConversion::convert(const QString& snapshot, qsizetype unchangedPrefix) {
    // The kept text is read again only where the source does not vouch for it, and then for
    // equality alone: a plain comparison of the units runs several times as fast as an ordering one.
    const bool continues = std::min({unchangedPrefix, snapshot.size(), m_text.size()}) >= m_settledEnd;
    if (m_settledEnd > 0 && !continues &&
        (snapshot.size() < m_settledEnd ||
         std::memcmp(snapshot.constData(), m_text.constData(), size_t(m_settledEnd) * sizeof(QChar)) != 0))
        restart();
    m_text = snapshot;
    m_kept = 0;
    const QStringView tail = QStringView(snapshot).sliced(m_settledEnd);

    // What the text after the kept part may do to it, or the passes and the parse to the whole.
    TableCellLimit::Tally cells;
    TableCellLimit::apply(tail.toString(), &cells);
    const qsizetype marks = formulaMarks(tail);
    const qsizetype widest = std::max(m_settledWidest, cells.widestTable);
    const bool separable =
        !cells.changed && !mayDefine(tail) && !hasBrokenSurrogate(tail) &&
        m_settledCells + cells.cells + 2 * widest * (m_settledFormulaMarks + marks) <=
            TableCellLimit::budget(snapshot.size()) &&
        cells.cells + 2 * cells.widestTable * marks <= TableCellLimit::budget(tail.size());
    if (!separable) {
        m_keptLastShown = false;
        return whole(snapshot);
    }
    m_kept = m_keptLastShown ? m_settledBlocks.size() : 0;
    // The passes find code with a scan of their own where it is sure of the text, and with a
    // parse where not. The kept text ends where the scan reads on afresh and no block goes on,
    // so the parse of the tail alone finds the tail's code as that of the whole text does: a tail
    // the scan is unsure of (a list item still ending in "- [ ] ") is converted alone all the
    // same, only nothing more of it is kept.
    const std::optional<CodeBlockScanner::Scan> scan = CodeBlockScanner::scanFrom(tail, 0, {});

    const QString preprocessed = preprocess(tail);
    const MarkdownNode document = MarkdownTree::parseWithinCellBudget(preprocessed);
    std::vector<MarkdownRenderable> tailBlocks = BlockConversion::convert(document, m_config, m_settledNodes);
    // The kept blocks come in shared runs: the copy does not grow with the answer.
    RenderableDocument out{m_settledBlocks};
    if (scan)
        settle(tail, scan->freshStarts, preprocessed, document, tailBlocks);
    out.renderables.append(std::make_move_iterator(tailBlocks.begin()), std::make_move_iterator(tailBlocks.end()));
    m_keptLastShown = true;
    return out;
}

// Keeps the blocks of the tail before the latest place where a top-level block starts and the
// text before it is processed alike whatever follows.
void StreamedConversion::settle(QStringView tail, const std::vector<qsizetype>& freshStarts,
                                const QString& preprocessedTail, const MarkdownNode& document,
                                const std::vector<MarkdownRenderable>& tailBlocks) {
    constexpr size_t kPlacesTried = 2;
    for (const qsizetype place : settlingPlaces(tail, kPlacesTried + m_rejected.size())) {
        if (std::find(m_rejected.begin(), m_rejected.end(), m_settledEnd + place) != m_rejected.end() ||
            !std::binary_search(freshStarts.begin(), freshStarts.end(), place))
            continue;
        const QStringView settling = tail.first(place);
        const QString rest = preprocess(tail.sliced(place));
        if (!preprocessedTail.endsWith(rest))
            continue;
        const QStringView before = QStringView(preprocessedTail).chopped(rest.size());
        // The top-level block that starts there, by its first line in the processed tail.
        const int line = int(lineEnds(before)) + 1;
        int nodes = 0;
        size_t blocks = 0;
        cmark_node* node = cmark_node_first_child(document.raw());
        // (The table extension leaves the paragraph before a table's head no lines.)
        for (; node != nullptr && cmark_node_get_start_line(node) != line; node = cmark_node_next(node)) {
            const int start = cmark_node_get_start_line(node);
            if (start <= 0 || start > line)
                break;
            ++nodes;
            blocks += BlockConversion::isBlockConvertible(MarkdownNode::kindOf(node)) ? 1 : 0;
        }
        if (node == nullptr || cmark_node_get_start_line(node) != line || nodes == 0)
            continue;
        const QString settled = preprocess(settling);
        if (before != settled)
            continue;
        // Whatever follows, the part is processed as it is now.
        const auto probed = [&](const QString& probe) {
            return preprocess(settling.toString() + probe) == settled + preprocess(probe);
        };
        if (mayOpenHtml(settling) || leavesInlineFormulaOpen(settling) || !probed(closedProbe()) ||
            !probed(openProbe())) {
            m_rejected.push_back(m_settledEnd + place);
            continue;
        }
        TableCellLimit::Tally cells;
        TableCellLimit::apply(settling.toString(), &cells);
        if (cells.changed)
            continue;
        m_settledBlocks.append(tailBlocks.begin(), tailBlocks.begin() + qsizetype(blocks));
        m_settledEnd += place;
        m_settledNodes += nodes;
        m_settledCells += cells.cells;
        m_settledWidest = std::max(m_settledWidest, cells.widestTable);
        m_settledFormulaMarks += formulaMarks(settling);
        std::erase_if(m_rejected, [&](qsizetype at) { return at <= m_settledEnd; });
        return;
    }
}

}  // namespace vontel::markdown
