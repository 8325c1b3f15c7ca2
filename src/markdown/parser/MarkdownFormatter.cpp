/*
 * Prints parsed cmark-gfm nodes as Markdown text again, both inline content and whole tables.
 * formatInlineNode and formatChildren call each other down the tree and append to one output
 * string, so a node can look at the text just before it. PrintedTable runs that walk once per
 * cell, gathers the results in one string with offsets and widest sizes, and lays out lines only
 * when text() is called. That layout is cached: appending a row drops it, and a change of widths
 * replaces it.
 */
#include "markdown/parser/MarkdownFormatter.h"

#include "markdown/inline/InlineConversion.h"

#include <cmark-gfm.h>

#include <QStringDecoder>

#include <algorithm>
#include <utility>
#include <vector>

namespace vontel::markdown {

namespace {

// Also the least width of a padded column, so that the delimiter row lines up with cells of one or
// two characters.
constexpr int kMinDelimiterWidth = 3;
// Columns are padded to a common width only while that costs at most this many times the
// unpadded table plus a fixed allowance; one very wide cell over many rows would otherwise
// multiply the text.
constexpr qsizetype kMaxPaddingFactor = 4;
// A table that pads out to 65536 units or fewer is padded whatever its shape.
constexpr qsizetype kPaddingAllowance = 64 * 1024;

// The characters are escaped wherever they stand, without a look at the context: a_b gets a
// backslash too. An unescaped pipe would end a table cell.
bool needsEscape(char16_t c) {
    switch (c) {
    case '\\': case '|': case '*': case '_': case '~': case '`': case '[': case ']': case '<':
        return true;
    default:
        return false;
    }
}

// Appends the text with a backslash before each character Markdown would read as syntax; the
// text between those goes in whole pieces.
void appendEscaped(QString& out, QStringView text) {
    // Marks the start of the text not yet copied. After an escape it points at the special
    // character itself, so that character leaves with the next piece: a*b goes out as a, a
    // backslash, then *b.
    qsizetype plain = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (needsEscape(text[i].unicode())) {
            out += text.sliced(plain, i - plain);
            out += QLatin1Char('\\');
            plain = i;
        }
    }
    out += text.sliced(plain);
}

// Text beyond ASCII, decoded straight into the output and escaped there: only its few
// characters that need a backslash move the rest.
void appendEscapedUtf8(QString& out, QByteArrayView bytes) {
    const qsizetype before = out.size();
    // UTF-16 never needs more units than UTF-8 has bytes; a mark at the start is a character here,
    // as with QString::fromUtf8.
    out.resize(before + bytes.size());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QChar* end = decoder.appendToBuffer(out.data() + before, bytes);
    out.truncate(end - out.constData());
    // A view into the output, valid only until the output changes; the text must therefore be
    // copied before the truncation and the escaping below.
    const QStringView decoded = QStringView(out).sliced(before);
    if (std::none_of(decoded.begin(), decoded.end(), [](QChar c) { return needsEscape(c.unicode()); }))
        return;
    const QString text = decoded.toString();
    out.truncate(before);
    appendEscaped(out, text);
}

// The same for a text node, escaped straight from the tree's bytes.
void appendEscapedLiteral(QString& out, cmark_node* node) {
    const char* const literal = cmark_node_get_literal(node);
    const QByteArrayView bytes = literal == nullptr ? QByteArrayView() : QByteArrayView(literal);
    // A byte of 0x80 or more belongs to a character of several bytes, which the loop further down
    // would split into one character per byte.
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            appendEscapedUtf8(out, bytes);
            return;
        }
    }
    const qsizetype before = out.size();
    // Room for the worst case, a backslash before each byte; the surplus is cut at the end. For
    // a|b six units are reserved and four kept.
    out.resize(before + 2 * bytes.size());
    QChar* written = out.data() + before;
    for (const char c : bytes) {
        if (needsEscape(static_cast<unsigned char>(c)))
            *written++ = QLatin1Char('\\');
        *written++ = QLatin1Char(c);
    }
    out.truncate(written - out.constData());
}

QString codeSpan(const QString& code) {
    // The fence must be longer than any backtick run inside the code.
    int longest = 0;
    // Counts the backticks in a row up to the current character. Code with a run of two gets a
    // fence of three, code without backticks a fence of one.
    int run = 0;
    for (const QChar c : code) {
        run = c == QLatin1Char('`') ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    const QString fence(longest + 1, QLatin1Char('`'));
    QString body = code;
    // GitHub splits a table row into cells before it reads code spans, so a pipe needs its
    // backslash even inside code.
    body.replace(QLatin1Char('|'), QStringLiteral("\\|"));
    // A backtick at either edge would merge with the fence. CommonMark strips one space from both
    // sides when it reads the span back.
    const bool pad = body.startsWith(QLatin1Char('`')) || body.endsWith(QLatin1Char('`'));
    return pad ? fence + QLatin1Char(' ') + body + QLatin1Char(' ') + fence : fence + body + fence;
}

QString destination(const MarkdownNode& node) {
    QString url = node.linkDestination().value_or(QString());
    // A bare destination ends at a space, and an unbalanced parenthesis would break the link;
    // angle brackets allow both.
    if (url.contains(QLatin1Char(' ')) || url.contains(QLatin1Char('(')) || url.contains(QLatin1Char(')')))
        url = QLatin1Char('<') + url + QLatin1Char('>');
    const QString title = node.linkTitle();
    if (!title.isEmpty()) {
        QString escaped = title;
        escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        url += QStringLiteral(" \"") + escaped + QLatin1Char('"');
    }
    return url;
}

// Walks the tree's own nodes; `tree` gives handles for the few cases that need one.
void formatInlineNode(const MarkdownNode& tree, cmark_node* node, int depth, QString& out);

void formatChildren(const MarkdownNode& tree, cmark_node* node, int depth, QString& out) {
    for (cmark_node* child = cmark_node_first_child(node); child != nullptr; child = cmark_node_next(child))
        formatInlineNode(tree, child, depth + 1, out);
}

void formatInlineNode(const MarkdownNode& tree, cmark_node* node, int depth, QString& out) {
    // Bounds the recursion: a node at depth 65 gives its words but loses the markup in it. Its
    // text is still escaped.
    if (depth > MarkdownFormatter::kMaxInlineDepth) {
        appendEscaped(out, tree.handle(node).plainText());
        return;
    }
    switch (MarkdownNode::kindOf(node)) {
    case MarkdownNodeKind::text:
        appendEscapedLiteral(out, node);
        break;
    case MarkdownNodeKind::softBreak:
    case MarkdownNodeKind::lineBreak:
        out += QLatin1Char(' ');
        break;
    case MarkdownNodeKind::inlineCode:
        out += codeSpan(InlineConversion::copiedCode(QString::fromUtf8(cmark_node_get_literal(node))));
        break;
    case MarkdownNodeKind::inlineHtml:
        out += QString::fromUtf8(cmark_node_get_literal(node));
        break;
    case MarkdownNodeKind::emphasis:
        out += QLatin1Char('*');
        formatChildren(tree, node, depth, out);
        out += QLatin1Char('*');
        break;
    case MarkdownNodeKind::strong:
        out += QStringLiteral("**");
        formatChildren(tree, node, depth, out);
        out += QStringLiteral("**");
        break;
    case MarkdownNodeKind::strikethrough:
        out += QStringLiteral("~~");
        formatChildren(tree, node, depth, out);
        out += QStringLiteral("~~");
        break;
    case MarkdownNodeKind::link:
        // A "!" just before would turn the link into an image.
        if (out.endsWith(QLatin1Char('!')))
            out.insert(out.size() - 1, QLatin1Char('\\'));
        out += QLatin1Char('[');
        formatChildren(tree, node, depth, out);
        out += QStringLiteral("](") + destination(tree.handle(node)) + QLatin1Char(')');
        break;
    case MarkdownNodeKind::image:
        out += QStringLiteral("![");
        formatChildren(tree, node, depth, out);
        out += QStringLiteral("](") + destination(tree.handle(node)) + QLatin1Char(')');
        break;
    // A kind without syntax of its own here still gets its children printed.
    default:
        formatChildren(tree, node, depth, out);
        break;
    }
}

void appendDelimiter(QString& out, TableColumnAlignment alignment, int width) {
    const bool left = alignment == TableColumnAlignment::left || alignment == TableColumnAlignment::center;
    const bool right = alignment == TableColumnAlignment::right || alignment == TableColumnAlignment::center;
    if (left)
        out += QLatin1Char(':');
    // The colons count towards the width: a centered column of width 5 gets three dashes between
    // its colons. Width 0, used for unpadded tables, is raised to 3 and leaves one dash between
    // two colons.
    out.resize(out.size() + std::max(width, kMinDelimiterWidth) - int(left) - int(right), QLatin1Char('-'));
    if (right)
        out += QLatin1Char(':');
}

void appendPadded(QString& out, QStringView text, int width) {
    out += text;
    // Longer text is left whole, so a width of 0 turns padding off.
    if (width > text.size())
        out.resize(out.size() + width - text.size(), QLatin1Char(' '));
}

}  // namespace

QString MarkdownFormatter::formatInline(const MarkdownNode& container) {
    QString out;
    if (!container.isNull())
        formatChildren(container, container.raw(), 0, out);
    return out;
}

QString MarkdownFormatter::formatTable(const MarkdownNode& table) {
    if (table.kind() != MarkdownNodeKind::table)
        return {};
    return PrintedTable::of(table).text().toString();
}

MarkdownFormatter::PrintedTable MarkdownFormatter::PrintedTable::of(const MarkdownNode& table, qsizetype firstRow,
                                                                    qsizetype endRow) {
    PrintedTable out;
    out.m_head = true;
    out.m_alignments = table.tableAlignments();
    out.m_columns = out.m_alignments.size();
    // The head has to be the first row, as text() puts the delimiter row after row 0 when m_head
    // is set.
    out.appendRow(table, table.tableHead().raw());
    out.appendRows(table, firstRow, endRow);
    return out;
}

MarkdownFormatter::PrintedTable MarkdownFormatter::PrintedTable::bodyOf(const MarkdownNode& table,
                                                                        qsizetype firstRow) {
    PrintedTable out;
    out.appendRows(table, firstRow, -1);
    return out;
}

void MarkdownFormatter::PrintedTable::appendRows(const MarkdownNode& table, qsizetype firstRow, qsizetype endRow) {
    qsizetype index = 0;
    for (cmark_node* row = cmark_node_first_child(table.raw()); row != nullptr && (endRow < 0 || index < endRow);
         row = cmark_node_next(row)) {
        if (MarkdownNode::kindOf(row) != MarkdownNodeKind::tableRow)
            continue;
        // The index counts body rows only, and the end is exclusive: firstRow 2 and endRow 4
        // append the third and fourth body rows.
        if (index++ >= firstRow)
            appendRow(table, row);
    }
}

void MarkdownFormatter::PrintedTable::appendRow(const MarkdownNode& table, cmark_node* row) {
    // A null string marks the print as stale, so that text() lays the rows out again.
    m_printed = QString();
    m_rowStarts.push_back(m_cells.size());
    // Each cell is printed on its own, as what it prints may depend on its text so far.
    QString cellText;
    for (cmark_node* cell = cmark_node_first_child(row); cell != nullptr; cell = cmark_node_next(cell)) {
        cellText.resize(0);
        formatChildren(table, cell, 0, cellText);
        const size_t column = m_cells.size() - m_rowStarts.back();
        if (m_widest.size() <= column)
            m_widest.resize(column + 1, 0);
        m_widest[column] = std::max(m_widest[column], int(cellText.size()));
        // Offsets stay right when m_text grows and moves in memory; views into it would not.
        m_cells.emplace_back(m_text.size(), cellText.size());
        m_text += cellText;
    }
    m_columns = std::max(m_columns, m_cells.size() - m_rowStarts.back());
}

void MarkdownFormatter::PrintedTable::print(QString& out, qsizetype row, const std::vector<int>& widths) const {
    const size_t first = m_rowStarts[size_t(row)];
    const size_t end = size_t(row) + 1 < m_rowStarts.size() ? m_rowStarts[size_t(row) + 1] : m_cells.size();
    out += QLatin1Char('|');
    // Goes by the table's columns, not the row's cells: a short row is filled up with blank cells.
    for (size_t column = 0; column < widths.size(); ++column) {
        out += QLatin1Char(' ');
        const bool present = first + column < end;
        QStringView cell;
        if (present)
            cell = QStringView(m_text).sliced(m_cells[first + column].first, m_cells[first + column].second);
        appendPadded(out, cell, widths[column]);
        out += QStringLiteral(" |");
    }
}

JoinedText MarkdownFormatter::PrintedTable::text(const PrintedTable* more) const {
    const size_t columns = std::max(m_columns, more != nullptr ? more->m_columns : 0);
    // Both parts share one set of widths, or their columns would not line up. A wide cell in the
    // second part thus widens the first part's rows too.
    std::vector<int> widths(columns, kMinDelimiterWidth);
    for (const PrintedTable* part : {this, more}) {
        for (size_t column = 0; part != nullptr && column < part->m_widest.size(); ++column)
            widths[column] = std::max(widths[column], part->m_widest[column]);
    }
    const qsizetype rows = rowCount() + (more != nullptr ? more->rowCount() : 0);
    // One pipe, then for each column its width, two spaces and a pipe: widths 3 and 5 give 1 + 6 +
    // 8 = 15.
    qsizetype lineLength = 1;
    for (const int width : widths)
        lineLength += width + 3;
    const qsizetype unpadded =
        rows * (1 + 3 * qsizetype(columns) + 1) + m_text.size() + (more != nullptr ? more->m_text.size() : 0);
    // One line more for the delimiter row, and one unit more per line for its line feed.
    qsizetype length = (lineLength + 1) * (rows + 1);
    if (length > kMaxPaddingFactor * unpadded + kPaddingAllowance) {
        widths.assign(columns, 0);
        length = unpadded + (kMinDelimiterWidth + 3) * qsizetype(columns) + 2;
    }
    // The vectors are compared whole, so an extra column in the second part also leads to a new
    // print.
    if (m_printed.isNull() || m_printedWidths != widths) {
        std::vector<TableColumnAlignment> alignments = m_alignments;
        alignments.resize(columns, TableColumnAlignment::none);
        QString out;
        out.reserve(length);
        for (qsizetype row = 0; row < rowCount(); ++row) {
            if (row > 0)
                out += QLatin1Char('\n');
            print(out, row, widths);
            if (row == 0 && m_head) {
                out += QStringLiteral("\n|");
                for (size_t column = 0; column < columns; ++column) {
                    out += QLatin1Char(' ');
                    appendDelimiter(out, alignments[column], widths[column]);
                    out += QStringLiteral(" |");
                }
            }
        }
        m_printed = std::move(out);
        m_printedWidths = widths;
    }
    if (more == nullptr || more->rowCount() == 0)
        return m_printed;
    // These rows are printed anew on each call. Each starts with a line feed because the cached
    // print ends without one.
    QString rest;
    for (qsizetype row = 0; row < more->rowCount(); ++row) {
        rest += QLatin1Char('\n');
        more->print(rest, row, widths);
    }
    return JoinedText(m_printed, rest);
}

}  // namespace vontel::markdown
