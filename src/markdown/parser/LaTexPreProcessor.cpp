#include "markdown/parser/LaTexPreProcessor.h"

#include "markdown/parser/CodeMask.h"
#include "markdown/parser/MarkdownLines.h"
#include "markdown/parser/TableCellLimit.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <optional>

namespace vontel::markdown {

namespace {

const QRegularExpression& primeRun() {
    static const QRegularExpression expression(QStringLiteral("'+"));
    return expression;
}

// Whole command names only: \dotsc and \dotsb are commands of their own.
const QRegularExpression& dotsCommand() {
    static const QRegularExpression expression(QStringLiteral(R"(\\dots(?![A-Za-z]))"));
    return expression;
}

// Whole command names only, so \bigg, \bigm and \bigcup keep their names.
const QRegularExpression& bracketSize() {
    static const QRegularExpression expression(
        QStringLiteral(R"(\\(?:bigl|biggl|Bigl|Biggl|bigr|biggr|Bigr|Biggr|big)(?![A-Za-z]))"));
    return expression;
}

// PCRE checks the whole subject for valid UTF-16 before each search; text without surrogates is
// valid by construction, which a plain scan proves far more cheaply.
QRegularExpression::MatchOptions matchOptions(const QString& text) {
    for (const QChar c : text) {
        if (c.isSurrogate())
            return QRegularExpression::NoMatchOption;
    }
    return QRegularExpression::DontCheckSubjectStringMatchOption;
}

QString replaceEach(const QString& text, const QRegularExpression& expression,
                    const std::function<QString(const QRegularExpressionMatch&)>& replacement) {
    QRegularExpressionMatchIterator it =
        expression.globalMatch(text, 0, QRegularExpression::NormalMatch, matchOptions(text));
    if (!it.hasNext())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype cursor = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(cursor, match.capturedStart() - cursor);
        out += replacement(match);
        cursor = match.capturedEnd();
    }
    out += QStringView(text).mid(cursor);
    return out;
}

// The characters trimmed from both ends of a display formula: every kind of line break, also those
// that do not end a line for the parser.
bool isTrimmedBreak(QChar c) {
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

QString trimmingLineBreaks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmedBreak(text[start]))
        ++start;
    while (end > start && isTrimmedBreak(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// The first backslash at or after `from` that `next` follows; a scan for the backslash alone is
// far cheaper than a search for the pair.
qsizetype indexOfEscape(const QString& text, char16_t next, qsizetype from) {
    for (qsizetype at = text.indexOf(u'\\', from); at >= 0 && at + 1 < text.size();
         at = text.indexOf(u'\\', at + 1)) {
        if (text[at + 1] == next)
            return at;
    }
    return -1;
}

// Whether a formula names a command the rewrites below change. Most formulas name none, and
// a rewrite never makes one where there was none, so those skip every replacement.
bool namesRewrittenCommand(const QString& latex) {
    static constexpr QLatin1StringView kNames[] = {
        QLatin1StringView("boxed"),   QLatin1StringView("dfrac"),
        QLatin1StringView("tfrac"),   QLatin1StringView("overrightarrow"),
        QLatin1StringView("implies"), QLatin1StringView("rightleftharpoons"),
        QLatin1StringView("dots"),    QLatin1StringView("big"),
        QLatin1StringView("Big"),
    };
    for (qsizetype at = latex.indexOf(u'\\'); at >= 0 && at + 1 < latex.size(); at = latex.indexOf(u'\\', at + 1)) {
        // Most commands are ruled out by their first letter, without a call.
        const QStringView rest = QStringView(latex).sliced(at + 1);
        for (const QLatin1StringView name : kNames) {
            if (rest.front() == QLatin1Char(name.front()) && rest.startsWith(name))
                return true;
        }
    }
    return false;
}

// The longest run of backticks in the text.
qsizetype longestBacktickRun(QStringView text) {
    qsizetype longest = 0;
    for (qsizetype at = text.indexOf(u'`'); at >= 0; at = text.indexOf(u'`', at)) {
        const qsizetype runStart = at;
        while (at < text.size() && text[at] == u'`')
            ++at;
        longest = std::max(longest, at - runStart);
    }
    return longest;
}

// The start of the first blank line (spaces and tabs only) that begins after `from`, or -1.
qsizetype nextBlankLine(QStringView text, qsizetype from) {
    for (qsizetype end = MarkdownLines::lineEnd(text, from); end < text.size();) {
        const qsizetype start = MarkdownLines::nextLineStart(text, end);
        qsizetype i = start;
        while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
            ++i;
        if (i < text.size() && MarkdownLines::isLineEnd(text[i]))
            return start;
        end = MarkdownLines::lineEnd(text, i);
    }
    return -1;
}

// "\(" up to the nearest "\)" that leaves at least one character between them, across lines
// but not across a blank line, which ends any code span; unclosed openers stay as written. Each
// becomes a code span of the formula as written, its backtick run longer than any in the formula
// once `restore` has put hidden code back.
QString replacingInlineFormulas(const QString& text, const std::function<QString(const QString&)>& restore) {
    const QLatin1StringView open("\\(");
    const QLatin1StringView close("\\)");
    qsizetype start = indexOfEscape(text, u'(', 0);
    if (start < 0)
        return text;
    QString out;
    out.reserve(text.size() + text.size() / 8);
    qsizetype cursor = 0;
    // Both searches are kept between openers, so that each character is looked at a bounded
    // number of times however many openers share one closer.
    qsizetype end = -2;
    qsizetype blank = -2;
    while (start >= 0) {
        if (end != -1 && end < start + qsizetype(open.size()) + 1)
            end = indexOfEscape(text, u')', start + open.size() + 1);
        // No closer after this opener means none after any later one either.
        if (end < 0)
            break;
        if (blank != -1 && blank <= start)
            blank = nextBlankLine(text, start);
        if (blank >= 0 && blank < end) {
            start = indexOfEscape(text, u'(', start + open.size());
            continue;
        }
        const QString latex = text.mid(start + open.size(), end - start - open.size());
        const QString ticks(longestBacktickRun(restore(latex)) + 1, u'`');
        out += QStringView(text).mid(cursor, start - cursor);
        out += ticks;
        out += open;
        out += latex;
        out += close;
        out += ticks;
        cursor = end + close.size();
        start = indexOfEscape(text, u'(', cursor);
    }
    out += QStringView(text).mid(cursor);
    return out;
}

// The delimiters of one kind of display formula.
struct DisplayDelimiters {
    QLatin1StringView open;
    QLatin1StringView close;
};

constexpr DisplayDelimiters kDollarDelimiters{QLatin1StringView("$$"), QLatin1StringView("$$")};
constexpr DisplayDelimiters kSlashBracketDelimiters{QLatin1StringView("\\["), QLatin1StringView("\\]")};

// Tab, space and the Unicode horizontal spaces.
bool isHorizontalSpace(QChar c) {
    switch (c.unicode()) {
    case 0x09: case 0x20: case 0xA0: case 0x1680: case 0x180E: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c.unicode() >= 0x2000 && c.unicode() <= 0x200A;
    }
}

// The first place at or after `from` where the two-character `pair` starts.
qsizetype indexOfPair(const QString& text, QLatin1StringView pair, qsizetype from) {
    const QChar first(pair[0]);
    const QChar second(pair[1]);
    for (qsizetype at = text.indexOf(first, from); at >= 0 && at + 1 < text.size();
         at = text.indexOf(first, at + 1)) {
        if (text[at + 1] == second)
            return at;
    }
    return -1;
}

// Every display formula: on a line of its own after horizontal space, the opening delimiter, at
// least one character (line breaks included), the nearest closing delimiter that only horizontal
// space separates from the end of its line. Lines end where the parser ends them (MarkdownLines).
// `replacement` gets the opening line's indentation and the formula as written, from its opening
// delimiter to its closing one.
QString replaceDisplayFormulas(const QString& text, DisplayDelimiters delimiters,
                               const std::function<QString(const QString&, const QString&)>& replacement,
                               qsizetype* replaced = nullptr, std::vector<CodeMask::Edit>* edits = nullptr) {
    const QStringView view(text);
    qsizetype open = indexOfPair(text, delimiters.open, 0);
    if (open < 0 || hasBrokenSurrogate(view))
        return text;
    QString out;
    qsizetype cursor = 0;
    for (; open >= 0; open = indexOfPair(text, delimiters.open, open + 1)) {
        qsizetype lineStart = open;
        while (lineStart > 0 && isHorizontalSpace(view[lineStart - 1]))
            --lineStart;
        if (lineStart < cursor || !MarkdownLines::isLineStart(view, lineStart))
            continue;
        const qsizetype formulaStart = open + delimiters.open.size();
        qsizetype formulaEnd = -1;
        qsizetype lineEnd = -1;
        for (qsizetype close = indexOfPair(text, delimiters.close, formulaStart + 1); close >= 0;
             close = indexOfPair(text, delimiters.close, close + 1)) {
            qsizetype after = close + delimiters.close.size();
            formulaEnd = after;
            while (after < view.size() && isHorizontalSpace(view[after]))
                ++after;
            if (after == view.size() || MarkdownLines::isLineEnd(view[after])) {
                lineEnd = after;
                break;
            }
        }
        // A later opener has only these closers to choose from.
        if (lineEnd < 0)
            break;
        if (out.isNull())
            out.reserve(text.size() + text.size() / 8);
        out += view.mid(cursor, lineStart - cursor);
        const qsizetype outStart = out.size();
        out += replacement(text.mid(lineStart, open - lineStart), text.mid(open, formulaEnd - open));
        if (edits != nullptr)
            edits->push_back({lineStart, lineEnd, outStart, out.size()});
        cursor = lineEnd;
        open = lineEnd - 1;
        if (replaced != nullptr)
            ++*replaced;
    }
    if (cursor == 0)
        return text;
    out += view.mid(cursor);
    return out;
}

// Each formula becomes a block of two lines more: its own lines, with a fence line before and after.
QString replaceDisplay(const QString& text, DisplayDelimiters delimiters, qsizetype* replaced = nullptr,
                       std::vector<CodeMask::Edit>* edits = nullptr) {
    return replaceDisplayFormulas(
        text, delimiters,
        [](const QString& indentation, const QString& latex) {
            return LaTexPreProcessorImpl::buildCodeBlock(indentation, latex);
        },
        replaced, edits);
}

}  // namespace

QString replacingFrac(const QString& latex) {
    QString out = latex;
    out.replace(QStringLiteral("\\dfrac"), QStringLiteral("\\frac"));
    out.replace(QStringLiteral("\\tfrac"), QStringLiteral("\\frac"));
    return out;
}

QString filteringUnsupportedSyntaxes(const QString& latex) {
    const bool rewritesCommands = namesRewrittenCommand(latex);
    const bool hasPrime = latex.contains(QLatin1Char('\''));
    if (!rewritesCommands && !hasPrime)
        return latex;
    QString out = latex;
    out.remove(QStringLiteral("\\boxed"));
    out = replacingFrac(out);
    // A run of primes is one superscript: f'' must not become a double superscript.
    if (hasPrime) {
        out = replaceEach(out, primeRun(), [](const QRegularExpressionMatch& match) {
            const qsizetype count = match.capturedLength();
            if (count == 1)
                return QStringLiteral("^\\prime");
            return QStringLiteral("^{") + QStringLiteral("\\prime").repeated(count) + QLatin1Char('}');
        });
    }
    if (!rewritesCommands)
        return out;
    out.replace(QStringLiteral("\\overrightarrow"), QStringLiteral("\\vec"));
    out.replace(QStringLiteral("\\implies"), QStringLiteral("\\Rightarrow"));
    out.replace(QStringLiteral("\\rightleftharpoons"), QStringLiteral("\\Leftrightarrow"));
    if (out.contains(QStringLiteral("\\dots")))
        out.replace(dotsCommand(), QStringLiteral("\\ldots"));
    if (out.contains(QStringLiteral("\\big")) || out.contains(QStringLiteral("\\Big")))
        out.remove(bracketSize());
    return out;
}

QString LaTexPreProcessorImpl::buildCodeBlock(const QString& indentation, const QString& formula) {
    // Longer than any backtick run of the formula, so no line of it can close the block.
    const QString fence(std::max<qsizetype>(3, longestBacktickRun(formula) + 1), u'`');
    QString block;
    block.reserve(3 * indentation.size() + formula.size() + 2 * fence.size() + 11);
    // The opening line's indentation on the formula's first line too: the parser takes it off
    // every line of the block, so each line keeps only what it has beyond it.
    block += indentation + fence + QStringLiteral("blockmath\n") + indentation + formula + QLatin1Char('\n') +
             indentation + fence;
    return block;
}

DisplayFormula DisplayFormula::fromBlock(const QString& code) {
    QString written = code;
    while (!written.isEmpty() && isTrimmedBreak(written.back()))
        written.chop(1);
    for (const DisplayDelimiters& delimiters : {kDollarDelimiters, kSlashBracketDelimiters}) {
        const qsizetype minimum = delimiters.open.size() + 1 + delimiters.close.size();
        if (written.size() < minimum || !written.startsWith(delimiters.open) || !written.endsWith(delimiters.close))
            continue;
        const qsizetype start = delimiters.open.size();
        qsizetype end = written.size() - delimiters.close.size();
        // The space before the closing delimiter is no part of the formula; its first character is.
        while (end > start + 1 && isHorizontalSpace(written[end - 1]))
            --end;
        return {filteringUnsupportedSyntaxes(trimmingLineBreaks(written.mid(start, end - start))) + QLatin1Char('\n'),
                written};
    }
    // A block that carries no delimiters, as a model may write one itself: its text is the formula.
    QString body = trimmingLineBreaks(written);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QString separator = body.contains(u'\n') ? QStringLiteral("\n") : QString();
    return {code, QStringLiteral("\\[") + separator + body + separator + QStringLiteral("\\]")};
}

namespace {

// The code of a text, found when a pass first needs it.
class LazyMask {
public:
    explicit LazyMask(const QString& text) : m_text(&text) {}
    const CodeMask& get() {
        if (!m_mask) {
            m_mask = m_before ? m_before->afterEdits(*m_text, m_edits) : CodeMask::maskWithinBudget(*m_text);
            m_before.reset();
        }
        return *m_mask;
    }
    // The text changed.
    void reset() {
        m_mask.reset();
        m_before.reset();
    }
    // The text changed in these places only: the code elsewhere is known.
    void edited(std::vector<CodeMask::Edit> edits) {
        m_before = std::move(m_mask);
        m_mask.reset();
        m_edits = std::move(edits);
    }

private:
    const QString* m_text;
    std::optional<CodeMask> m_mask;
    std::optional<CodeMask> m_before;
    std::vector<CodeMask::Edit> m_edits;
};

// The display passes on text held to the cell budget, each on the code of the text it is given:
// a formula block changes which later lines are code. `mask` follows `text`; `tally` is what the
// cell limit counted over `text` and stays true to the result.
void blockPasses(QString& text, LazyMask& mask, const LatexMatchingSet& rules, TableCellLimit::Tally& tally) {
    const auto pass = [&](DisplayDelimiters delimiters) {
        const CodeMask& code = mask.get();
        qsizetype formulas = 0;
        std::vector<CodeMask::Edit> edits;
        const QString replaced = replaceDisplay(code.maskedText(), delimiters, &formulas, &edits);
        if (replaced.isSharedWith(code.maskedText()))
            return;
        text = code.restore(replaced, edits);
        // The fence lines can take a table past its budget; most texts are far from it.
        if (const qsizetype rows = 2 * formulas; tally.fitsWith(rows, text.size())) {
            tally.cells += rows * tally.widestTable;
            mask.edited(std::move(edits));
        } else {
            text = TableCellLimit::apply(text, &tally);
            mask.reset();
        }
    };
    if (rules.contains(LatexMatching::blockDollar) && text.contains(QStringLiteral("$$")))
        pass(kDollarDelimiters);
    if (rules.contains(LatexMatching::blockSlashBracket) && text.contains(QStringLiteral("\\[")))
        pass(kSlashBracketDelimiters);
}

QString inlinePass(const QString& text, const CodeMask& mask) {
    if (mask.isEmpty())
        return replacingInlineFormulas(text, [](const QString& latex) { return latex; });
    return mask.restore(replacingInlineFormulas(mask.maskedText(), [&mask](const QString& latex) {
        return CodeMask::containsPlaceholder(latex) ? mask.restore(latex) : latex;
    }));
}

bool hasDisplayFormulaFor(const QString& input, const LatexMatchingSet& rules) {
    return (rules.contains(LatexMatching::blockDollar) && input.contains(QStringLiteral("$$"))) ||
           (rules.contains(LatexMatching::blockSlashBracket) && input.contains(QStringLiteral("\\[")));
}

bool hasInlineFormulaFor(const QString& input, const LatexMatchingSet& rules) {
    return rules.contains(LatexMatching::inlineSlashBracket) && input.contains(QStringLiteral("\\("));
}

// Both kinds of pass on a text held to the cell budget, `tally` counted over it and kept true to
// the result.
QString passes(const QString& limited, bool display, const LatexMatchingSet& rules, TableCellLimit::Tally& tally) {
    QString text = limited;
    LazyMask mask(text);
    if (display)
        blockPasses(text, mask, rules, tally);
    if (!hasInlineFormulaFor(text, rules))
        return text;
    // Backticks within lines that hold a formula's delimiters: no table changes.
    return inlinePass(text, mask.get());
}

}  // namespace

QString LaTexPreProcessor::processWithinCellBudget(const QString& input, const LatexMatchingSet& rules) const {
    return TableCellLimit::apply(process(input, rules));
}

QString LaTexPreProcessorImpl::processBlockMath(const QString& input, const LatexMatchingSet& rules) const {
    if (!hasDisplayFormulaFor(input, rules))
        return input;
    TableCellLimit::Tally tally;
    QString text = TableCellLimit::apply(input, &tally);
    LazyMask mask(text);
    blockPasses(text, mask, rules, tally);
    return text;
}

QString LaTexPreProcessorImpl::processInlineMath(const QString& input, const LatexMatchingSet& rules) const {
    if (!hasInlineFormulaFor(input, rules))
        return input;
    const QString text = TableCellLimit::apply(input);
    return inlinePass(text, CodeMask::maskWithinBudget(text));
}

QString LaTexPreProcessorImpl::process(const QString& input, const LatexMatchingSet& rules) const {
    const bool display = hasDisplayFormulaFor(input, rules);
    if (!display && !hasInlineFormulaFor(input, rules))
        return input;
    // The cell budget once; each pass then masks the text it is given, as the two calls would,
    // but a pass that changed nothing leaves the mask to the next.
    TableCellLimit::Tally tally;
    return passes(TableCellLimit::apply(input, &tally), display, rules, tally);
}

QString LaTexPreProcessorImpl::processWithinCellBudget(const QString& input, const LatexMatchingSet& rules) const {
    TableCellLimit::Tally tally;
    const QString limited = TableCellLimit::apply(input, &tally);
    const bool display = hasDisplayFormulaFor(input, rules);
    if (!display && !hasInlineFormulaFor(input, rules))
        return limited;
    const QString text = passes(limited, display, rules, tally);
    // Where the limit had to end a table, whether it would end another is not known.
    return tally.changed ? TableCellLimit::apply(text) : text;
}

}  // namespace vontel::markdown
