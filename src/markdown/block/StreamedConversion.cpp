#include "markdown/block/StreamedConversion.h"

#include "markdown/block/BlockConversion.h"
#include "markdown/parser/BracketLimit.h"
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

// Where the text of the line starting at `start` begins behind its containers' marks (block
// quotes, list items) and its indentation.
qsizetype markedStart(QStringView text, qsizetype start) {
    const qsizetype size = text.size();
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
    return i;
}

// Whether a line up to `last` opens with `c` behind its containers' marks and its indentation.
bool lineOpensWith(QStringView text, QChar c, qsizetype last) {
    for (qsizetype start = 0; start <= last && start < text.size();) {
        const qsizetype i = markedStart(text, start);
        if (i < text.size() && text[i] == c)
            return true;
        start = MarkdownLines::nextLineStart(text, MarkdownLines::lineEnd(text, i));
    }
    return false;
}

// Whether the text may hold a reference definition, which would change links anywhere in the
// answer: a line that opens with a bracket, and a "]:" after it.
bool mayDefine(QStringView text) {
    const qsizetype lastColon = text.lastIndexOf(u"]:");
    return lastColon >= 0 && lineOpensWith(text, u'[', lastColon);
}

// The lines of the parse's code and HTML blocks, first and last: a definition there defines
// nothing. (cmark-gfm ends a fence that its container's end closes on the line after it.)
std::vector<std::pair<int, int>> literalLines(const MarkdownNode& document) {
    std::vector<std::pair<int, int>> lines;
    cmark_iter* iter = cmark_iter_new(document.raw());
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter);
        const cmark_node_type type = cmark_node_get_type(node);
        if (event != CMARK_EVENT_ENTER || (type != CMARK_NODE_CODE_BLOCK && type != CMARK_NODE_HTML_BLOCK))
            continue;
        int length = 0;
        int offset = 0;
        char fence = 0;
        const bool fenced = type == CMARK_NODE_CODE_BLOCK && cmark_node_get_fenced(node, &length, &offset, &fence);
        lines.emplace_back(cmark_node_get_start_line(node), cmark_node_get_end_line(node) - (fenced ? 1 : 0));
    }
    cmark_iter_free(iter);
    return lines;
}

// The lines of a parsed text that may open a reference definition, outside code and HTML blocks:
// their starts. The text's first line is the parse's line `firstLine`.
std::vector<qsizetype> definingLines(QStringView text, const MarkdownNode& document, int firstLine) {
    std::vector<qsizetype> out;
    if (!mayDefine(text))
        return out;
    const std::vector<std::pair<int, int>> literal = literalLines(document);
    int line = firstLine;
    for (qsizetype start = 0; start < text.size(); ++line) {
        const qsizetype end = MarkdownLines::lineEnd(text, start);
        const qsizetype i = markedStart(text, start);
        if (i < end && text[i] == u'[' &&
            std::none_of(literal.begin(), literal.end(),
                         [&](const auto& lines) { return lines.first <= line && line <= lines.second; }))
            out.push_back(i);
        if (end >= text.size())
            break;
        start = MarkdownLines::nextLineStart(text, end);
    }
    return out;
}

// A bracketed text as labels are matched (case and runs of white space aside); empty, and
// `other` set, where it holds what lies beyond ASCII, whose case folding is not followed here.
QString labelKey(QStringView label, bool* other) {
    QString key;
    bool space = false;
    for (const QChar c : label) {
        if (c.unicode() >= 0x80) {
            *other = true;
            return {};
        }
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            space = !key.isEmpty();
            continue;
        }
        if (space)
            key += u' ';
        space = false;
        key += c.toLower();
    }
    return key;
}

// The end of the bracketed text opened at `open`: its closing bracket, or -1 where another
// opens first or it runs past a label's length.
qsizetype bracketEnd(QStringView text, qsizetype open) {
    constexpr qsizetype kLongestLabel = 1000;
    for (qsizetype i = open + 1; i < text.size() && i - open <= kLongestLabel; ++i) {
        if (text[i] == u'\\') {
            ++i;
        } else if (text[i] == u']') {
            return i;
        } else if (text[i] == u'[') {
            return -1;
        }
    }
    return -1;
}

// Adds every bracketed text of the text, a reference's label or not.
void collectLabels(QStringView text, QSet<QString>& keys, bool* other) {
    for (qsizetype open = text.indexOf(u'['); open >= 0; open = text.indexOf(u'[', open + 1)) {
        if (open > 0 && text[open - 1] == u'\\')
            continue;
        const qsizetype end = bracketEnd(text, open);
        if (end < 0)
            continue;
        const QString key = labelKey(text.sliced(open + 1, end - open - 1), other);
        if (!key.isEmpty())
            keys.insert(key);
    }
}

// Whether the text holds a LaTeX delimiter: the passes may rewrite it, and lines far apart
// together.
bool holdsFormulaMark(QStringView text) {
    if (text.contains(u"$$"))
        return true;
    for (qsizetype at = text.indexOf(u'\\'); at >= 0 && at + 1 < text.size(); at = text.indexOf(u'\\', at + 1)) {
        const QChar next = text[at + 1];
        if (next == u'[' || next == u']' || next == u'(' || next == u')')
            return true;
    }
    return false;
}

qsizetype emphasisMarks(QStringView text) {
    return text.count(u'*') + text.count(u'_') + text.count(u'~');
}

qsizetype tagOpeners(QStringView text) {
    return text.count(u"<?") + text.count(u"<!");
}

// The starts of the text's lines, the first at 0; where the text ends in a line end, its end is
// the start of one more.
std::vector<qsizetype> lineStarts(QStringView text) {
    std::vector<qsizetype> starts{0};
    for (qsizetype end = MarkdownLines::lineEnd(text, 0); end < text.size();
         end = MarkdownLines::lineEnd(text, starts.back()))
        starts.push_back(MarkdownLines::nextLineStart(text, end));
    return starts;
}

cmark_node* topLevelNode(const MarkdownNode& document, int index) {
    cmark_node* node = cmark_node_first_child(document.raw());
    for (; node != nullptr && index > 0; --index)
        node = cmark_node_next(node);
    return node;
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

// Whether a block with so much markup is left alone by the bracket limit whatever its length and
// however blank lines part it: a long block with more is processed again whole.
bool withinMarkupFloor(qint64 opens, qint64 closes, qint64 emphasis, qint64 tags) {
    constexpr BracketLimit::Budget budget;
    return closes * opens <= budget.floor && closes * emphasis <= budget.floor && tags <= budget.perCharacter;
}

// How long the text read again after a long block's kept part may grow before more is kept.
constexpr qsizetype kRestLength = 2048;

}  // namespace

StreamedConversion::StreamedConversion(const LaTexPreProcessor& preprocessor, const MarkdownRenderConfig& config)
    : m_preprocessor(preprocessor), m_config(config) {}

QString StreamedConversion::preprocess(QStringView text) const {
    return m_preprocessor.processWithinCellBudget(text.toString(), allRules());
}

MarkdownNode StreamedConversion::parseAfterDefinitions(const QString& preprocessed) const {
    return MarkdownTree::parseWithinCellBudget(m_definitions.isEmpty() ? preprocessed : m_definitions + preprocessed);
}

RenderableDocument StreamedConversion::whole(const QString& text) {
    m_keptLastShown = false;
    m_processed = text.size();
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
    m_partial.reset();
    m_definitions.clear();
    m_definitionNodes = 0;
    m_definitionLines = 0;
    m_keptLabels.clear();
    m_keptOtherLabels = false;
}

// Whether a definition opened at `open` could be of a label the kept text uses.
bool StreamedConversion::keptMayUse(QStringView text, qsizetype open) const {
    if (m_settledEnd == 0)
        return false;
    const qsizetype end = bracketEnd(text, open);
    if (end < 0 || end + 1 >= text.size() || text[end + 1] != u':')
        return false;
    bool other = m_keptOtherLabels;
    const QString key = labelKey(text.sliced(open + 1, end - open - 1), &other);
    return other || m_keptLabels.contains(key);
}

RenderableDocument StreamedConversion::convert(const QString& snapshot, qsizetype unchangedPrefix) {
    // The kept text is read again only where the source does not vouch for it, and then for
    // equality alone: a plain comparison of the units runs several times as fast as an ordering one.
    const qsizetype keptEnd = m_partial ? m_partial->split : m_settledEnd;
    const bool continues = std::min({unchangedPrefix, snapshot.size(), m_text.size()}) >= keptEnd;
    if (keptEnd > 0 && !continues &&
        (snapshot.size() < keptEnd ||
         std::memcmp(snapshot.constData(), m_text.constData(), size_t(keptEnd) * sizeof(QChar)) != 0))
        restart();
    m_text = snapshot;
    m_kept = 0;
    if (m_partial) {
        if (std::optional<RenderableDocument> out = convertRest(snapshot))
            return std::move(*out);
        m_partial.reset();
    }
    const QStringView tail = QStringView(snapshot).sliced(m_settledEnd);

    // What the text after the kept part may do to it, or the passes and the parse to the whole.
    TableCellLimit::Tally cells;
    TableCellLimit::apply(tail.toString(), &cells);
    const qsizetype marks = formulaMarks(tail);
    const qsizetype widest = std::max(m_settledWidest, cells.widestTable);
    const bool separable =
        !cells.changed && !hasBrokenSurrogate(tail) &&
        m_settledCells + cells.cells + 2 * widest * (m_settledFormulaMarks + marks) <=
            TableCellLimit::budget(snapshot.size()) &&
        cells.cells + 2 * cells.widestTable * marks <= TableCellLimit::budget(tail.size());
    if (!separable)
        return whole(snapshot);
    // The passes find code with a scan of their own where it is sure of the text, and with a
    // parse where not. The kept text ends where the scan reads on afresh and no block goes on,
    // so the parse of the tail alone finds the tail's code as that of the whole text does: a tail
    // the scan is unsure of (a list item still ending in "- [ ] ") is converted alone all the
    // same, only nothing more of it is kept.
    const std::optional<CodeBlockScanner::Scan> scan = CodeBlockScanner::scanFrom(tail, 0, {});

    const QString preprocessed = preprocess(tail);
    const MarkdownNode document = parseAfterDefinitions(preprocessed);
    // A definition in code defines nothing; one of a label the kept blocks may use changes them.
    const std::vector<qsizetype> defining = definingLines(preprocessed, document, m_definitionLines + 1);
    if (std::any_of(defining.begin(), defining.end(),
                    [&](qsizetype at) { return keptMayUse(preprocessed, at); }))
        return whole(snapshot);
    m_kept = m_keptLastShown ? m_settledBlocks.size() : 0;
    m_processed = tail.size();
    std::vector<MarkdownRenderable> tailBlocks =
        BlockConversion::convert(document, m_config, {m_settledNodes, m_definitionNodes, 0});
    // The kept blocks come in shared runs: the copy does not grow with the answer.
    RenderableDocument out{m_settledBlocks};
    const qsizetype settledBefore = m_settledEnd;
    if (scan)
        settle(tail, scan->freshStarts, preprocessed, document, tailBlocks);
    // A long block that is the whole tail: what of it a later line can no longer change is kept.
    if (m_settledEnd == settledBefore && tailBlocks.size() == 1 && !holdsFormulaMark(tail))
        keepWithin(tail, m_settledEnd, QString(), 0, document, tailBlocks.front());
    out.renderables.append(std::make_move_iterator(tailBlocks.begin()), std::make_move_iterator(tailBlocks.end()));
    m_keptLastShown = true;
    return out;
}

// The snapshot after the kept blocks and the kept part of the block after them; nothing where
// the text read again is not sure to be that block's rest.
std::optional<RenderableDocument> StreamedConversion::convertRest(const QString& snapshot) {
    const Partial& partial = *m_partial;
    const QStringView rest = QStringView(snapshot).sliced(partial.split);
    if (holdsFormulaMark(rest) || hasBrokenSurrogate(rest))
        return std::nullopt;
    // Whatever the bracket limit does with the block as a whole, the kept part was not limited.
    const bool bracketsCount = partial.kind != MarkdownNodeKind::codeBlock;
    if (bracketsCount && !withinMarkupFloor(partial.opens + rest.count(u'['), partial.closes + rest.count(u']'),
                                            partial.emphasis + emphasisMarks(rest), partial.tags + tagOpeners(rest)))
        return std::nullopt;
    const QString text = partial.context + rest.toString();
    TableCellLimit::Tally cells;
    TableCellLimit::apply(text, &cells);
    const qsizetype widest = std::max({m_settledWidest, partial.widest, cells.widestTable});
    if (cells.changed || m_settledCells + partial.cells + cells.cells + 2 * widest * m_settledFormulaMarks >
                             TableCellLimit::budget(snapshot.size()))
        return std::nullopt;
    const QString preprocessed = preprocess(text);
    const MarkdownNode document = parseAfterDefinitions(preprocessed);
    if (!definingLines(preprocessed, document, m_definitionLines + 1).empty())
        return std::nullopt;
    cmark_node* node = topLevelNode(document, m_definitionNodes);
    if (node == nullptr || MarkdownNode::kindOf(node) != partial.kind ||
        cmark_node_get_start_line(node) != m_definitionLines + 1)
        return std::nullopt;
    std::vector<MarkdownRenderable> blocks =
        BlockConversion::convert(document, m_config, {m_settledNodes, m_definitionNodes, partial.keptChildren});
    if (blocks.empty())
        return std::nullopt;
    std::optional<MarkdownRenderable> block = joined(partial, blocks.front(), document.handle(node));
    if (!block)
        return std::nullopt;
    // The block has ended and a later one can be kept: the tail is processed once from the
    // block's start, to keep them.
    if (cmark_node* next = cmark_node_next(node)) {
        const std::vector<qsizetype> starts = lineStarts(rest);
        const qsizetype line = cmark_node_get_start_line(next) - m_definitionLines - partial.contextLines - 1;
        const std::vector<qsizetype> places = settlingPlaces(rest, 1);
        if (line >= 0 && size_t(line) < starts.size() && !places.empty() && places.front() >= starts[size_t(line)])
            return std::nullopt;
    }
    m_kept = m_keptLastShown ? m_settledBlocks.size() : 0;
    m_processed = text.size();
    RenderableDocument out{m_settledBlocks};
    out.renderables.push_back(*block);
    out.renderables.append(std::make_move_iterator(blocks.begin() + 1), std::make_move_iterator(blocks.end()));
    m_keptLastShown = true;
    if (rest.size() > kRestLength && blocks.size() == 1) {
        const QString context = partial.context;
        keepWithin(rest, partial.split, context, partial.contextLines, document, *block);
    }
    return out;
}

// The kept part of a block followed by its rest, read again: nothing where they do not join.
std::optional<MarkdownRenderable> StreamedConversion::joined(const Partial& partial, const MarkdownRenderable& rest,
                                                             const MarkdownNode& restNode) const {
    using R = MarkdownRenderable;
    if (partial.kept.size() != 1)
        return std::nullopt;
    const MarkdownRenderable& kept = partial.kept.front();
    if (const auto* head = kept.as<R::OrderedList>(); head && rest.as<R::OrderedList>()) {
        R::OrderedList list = *head;
        const auto& more = rest.as<R::OrderedList>()->items;
        list.items.append(more.begin(), more.end());
        return list;
    }
    if (const auto* head = kept.as<R::UnorderedList>(); head && rest.as<R::UnorderedList>()) {
        R::UnorderedList list = *head;
        const auto& more = rest.as<R::UnorderedList>()->items;
        list.items.append(more.begin(), more.end());
        return list;
    }
    if (const auto* head = kept.as<R::CodeBlock>(); head && rest.as<R::CodeBlock>()) {
        const R::CodeBlock& more = *rest.as<R::CodeBlock>();
        if (more.language != head->language)
            return std::nullopt;
        // The kept code is shared as it is: only the code after it is new.
        return R::CodeBlock{head->id, head->language, JoinedText(head->code.toString(), more.code.toString())};
    }
    if (const auto* head = kept.as<R::Table>(); head && rest.as<R::Table>() && partial.printed) {
        const R::Table& more = *rest.as<R::Table>();
        // A table whose rows differ in their number of cells is printed by no part.
        if (more.headers != head->headers || more.rawMarkdown.isEmpty() || head->rawMarkdown.isEmpty())
            return std::nullopt;
        R::Table table{head->id, head->headers, head->rows, {}};
        table.rows.append(more.rows.begin(), more.rows.end());
        const MarkdownFormatter::PrintedTable body = MarkdownFormatter::PrintedTable::bodyOf(restNode);
        table.rawMarkdown = partial.printed->text(&body);
        return table;
    }
    if (const auto* head = kept.as<R::BlockQuote>(); head && rest.as<R::BlockQuote>()) {
        std::vector<BlockQuoteType> entries = head->item.quoteType.children();
        const auto& more = rest.as<R::BlockQuote>()->item.quoteType.children();
        entries.insert(entries.end(), more.begin(), more.end());
        return R::BlockQuote{head->id, BlockQuoteRenderable{BlockQuoteType::nested(std::move(entries))}};
    }
    return std::nullopt;
}

// Keeps the part of a long block, the only one of the text read again, that a later line can no
// longer change: up to the latest child that a complete line starts, the rows before a table's
// last, a fence's lines before its last. `live` is that text after its context, from `liveStart`
// in the snapshot; `block` the block as converted whole.
void StreamedConversion::keepWithin(QStringView live, qsizetype liveStart, const QString& context, int contextLines,
                                    const MarkdownNode& document, const MarkdownRenderable& block) {
    cmark_node* node = topLevelNode(document, m_definitionNodes);
    if (node == nullptr || cmark_node_next(node) != nullptr || cmark_node_get_start_line(node) != m_definitionLines + 1)
        return;
    const MarkdownNodeKind kind = MarkdownNode::kindOf(node);
    const std::vector<qsizetype> starts = lineStarts(live);
    // The index in `live` of the parse's line.
    const auto liveLine = [&](int line) { return qsizetype(line) - m_definitionLines - contextLines - 1; };
    const auto complete = [&](qsizetype line) { return line >= 1 && size_t(line) + 1 < starts.size(); };
    qsizetype split = -1;
    QString newContext = context;
    int newContextLines = contextLines;
    switch (kind) {
    case MarkdownNodeKind::orderedList:
    case MarkdownNodeKind::unorderedList:
    case MarkdownNodeKind::blockQuote: {
        // Each child a later child has closed is what it is for good.
        bool first = true;
        for (cmark_node* child = cmark_node_first_child(node); child != nullptr; child = cmark_node_next(child)) {
            const qsizetype line = liveLine(cmark_node_get_start_line(child));
            if (!first && complete(line))
                split = starts[size_t(line)];
            first = false;
        }
        break;
    }
    case MarkdownNodeKind::table: {
        // One row a line, each read alone under the head: the rows before the last are kept.
        int rows = 0;
        for (cmark_node* row = cmark_node_first_child(node); row != nullptr; row = cmark_node_next(row))
            rows += MarkdownNode::kindOf(row) == MarkdownNodeKind::tableRow ? 1 : 0;
        const qsizetype line = liveLine(cmark_node_get_start_line(node) + 2 + rows - 1);
        if (context.isEmpty() && starts.size() > 2) {
            newContext = live.first(starts[2]).toString();
            newContextLines = 2;
        }
        if (rows > 0 && line >= 1 && size_t(line) < starts.size() && !newContext.isEmpty())
            split = starts[size_t(line)];
        break;
    }
    case MarkdownNodeKind::codeBlock: {
        int length = 0;
        int offset = 0;
        char fence = 0;
        if (!cmark_node_get_fenced(node, &length, &offset, &fence) || document.handle(node).language() == u"blockmath")
            return;
        // Its lines before the last are code for good; its closing line, where it has one, is
        // read again with the lines after it.
        const qsizetype opener = liveLine(cmark_node_get_start_line(node));
        const qsizetype line = std::min(qsizetype(starts.size()) - 1, liveLine(cmark_node_get_end_line(node)));
        if (context.isEmpty() && opener == 0 && starts.size() > 1) {
            newContext = live.first(starts[1]).toString();
            newContextLines = 1;
        }
        if (line >= 1 && line > opener + 1 && !newContext.isEmpty())
            split = starts[size_t(line)];
        break;
    }
    default:
        return;
    }
    if (split <= 0)
        return;
    const QStringView keeping = live.first(split);
    // The part kept must not define, nor hold what the cell limit counts outside a table: the text
    // read again would not see it.
    if (mayDefine(keeping))
        return;
    TableCellLimit::Tally keptCells;
    TableCellLimit::apply(context + keeping.toString(), &keptCells);
    TableCellLimit::Tally contextCells;
    TableCellLimit::apply(context, &contextCells);
    if (keptCells.changed || (kind != MarkdownNodeKind::table && keptCells.cells > 0))
        return;
    Partial next;
    next.kind = kind;
    next.split = liveStart + split;
    next.context = newContext;
    next.contextLines = newContextLines;
    // Code is no block of the bracket limit's.
    const bool bracketsCount = kind != MarkdownNodeKind::codeBlock;
    next.opens = (m_partial ? m_partial->opens : 0) + (bracketsCount ? keeping.count(u'[') : 0);
    next.closes = (m_partial ? m_partial->closes : 0) + (bracketsCount ? keeping.count(u']') : 0);
    next.emphasis = (m_partial ? m_partial->emphasis : 0) + (bracketsCount ? emphasisMarks(keeping) : 0);
    next.tags = (m_partial ? m_partial->tags : 0) + (bracketsCount ? tagOpeners(keeping) : 0);
    next.cells = (m_partial ? m_partial->cells : 0) + keptCells.cells - contextCells.cells;
    next.widest = std::max(m_partial ? m_partial->widest : 0, keptCells.widestTable);
    if (!withinMarkupFloor(next.opens, next.closes, next.emphasis, next.tags))
        return;

    // The rest read again as it will be: it must join the kept part into the block as it is.
    const QString restText = newContext + live.sliced(split).toString();
    const MarkdownNode restDocument = parseAfterDefinitions(preprocess(restText));
    cmark_node* restNode = topLevelNode(restDocument, m_definitionNodes);
    if (restNode == nullptr || MarkdownNode::kindOf(restNode) != kind ||
        cmark_node_get_start_line(restNode) != m_definitionLines + 1)
        return;
    int restChildren = 0;
    for (cmark_node* child = cmark_node_first_child(restNode); child != nullptr; child = cmark_node_next(child))
        ++restChildren;
    int children = 0;
    for (cmark_node* child = cmark_node_first_child(node); child != nullptr; child = cmark_node_next(child))
        ++children;
    const int previousKept = m_partial ? m_partial->keptChildren : 0;
    next.keptChildren = previousKept + children - restChildren;
    const std::vector<MarkdownRenderable> restBlocks =
        BlockConversion::convert(restDocument, m_config, {m_settledNodes, m_definitionNodes, next.keptChildren});
    if (restBlocks.size() != 1)
        return;
    using R = MarkdownRenderable;
    const R& more = restBlocks.front();
    std::optional<R> kept;
    if (const auto* whole = block.as<R::OrderedList>(); whole && more.as<R::OrderedList>()) {
        const size_t count = more.as<R::OrderedList>()->items.size();
        if (count > whole->items.size())
            return;
        kept = R::OrderedList{whole->id, whole->items.first(whole->items.size() - count)};
    } else if (const auto* whole = block.as<R::UnorderedList>(); whole && more.as<R::UnorderedList>()) {
        const size_t count = more.as<R::UnorderedList>()->items.size();
        if (count > whole->items.size())
            return;
        kept = R::UnorderedList{whole->id, whole->items.first(whole->items.size() - count), whole->nestedLevel};
    } else if (const auto* whole = block.as<R::CodeBlock>(); whole && more.as<R::CodeBlock>()) {
        const QString code = more.as<R::CodeBlock>()->code.toString();
        const QString wholeCode = whole->code.toString();
        if (!wholeCode.endsWith(code))
            return;
        kept = R::CodeBlock{whole->id, whole->language, wholeCode.chopped(code.size())};
    } else if (const auto* whole = block.as<R::Table>(); whole && more.as<R::Table>()) {
        const size_t count = more.as<R::Table>()->rows.size();
        if (count > whole->rows.size())
            return;
        kept = R::Table{whole->id, whole->headers, whole->rows.first(whole->rows.size() - count), whole->rawMarkdown};
        const MarkdownNode table = document.handle(node);
        if (m_partial && m_partial->printed) {
            next.printed = m_partial->printed;
            next.printed->appendRows(table, 0, children - restChildren);
        } else {
            next.printed = MarkdownFormatter::PrintedTable::of(table, 0, children - restChildren);
        }
    } else if (const auto* whole = block.as<R::BlockQuote>(); whole && more.as<R::BlockQuote>()) {
        const auto& entries = whole->item.quoteType.children();
        const size_t count = more.as<R::BlockQuote>()->item.quoteType.children().size();
        if (count > entries.size())
            return;
        kept = R::BlockQuote{whole->id, BlockQuoteRenderable{BlockQuoteType::nested(
                                            {entries.begin(), entries.end() - qsizetype(count)})}};
    }
    if (!kept)
        return;
    next.kept = {*kept};
    const std::optional<R> again = joined(next, more, restDocument.handle(restNode));
    if (!again || !(*again == block))
        return;
    m_partial = std::move(next);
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
        const int line = m_definitionLines + int(lineEnds(before)) + 1;
        int nodes = 0;
        size_t blocks = 0;
        cmark_node* node = topLevelNode(document, m_definitionNodes);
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
        collectLabels(settling, m_keptLabels, &m_keptOtherLabels);
        // What the kept part defines goes on defining, read before the tail.
        if (!definingLines(settled, document, m_definitionLines + 1).empty()) {
            m_definitions += settled;
            m_definitionNodes += nodes;
            m_definitionLines += int(lineEnds(settled));
        }
        std::erase_if(m_rejected, [&](qsizetype at) { return at <= m_settledEnd; });
        return;
    }
}

}  // namespace vontel::markdown
