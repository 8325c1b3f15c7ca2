/*
 * Walks a Markdown tree and writes its plain text into one string. extract() starts an Extractor,
 * whose node() picks a rule by the kind of node; the rules for links, lists and tables come back
 * to node() through children(), one depth further down. At the depth limit the recursion gives way
 * to appendTreePlainText(), a flat walk with cmark's iterator. Every step only appends to the
 * shared output, and link() relies on that.
 */
#include "markdown/utilities/PlainTextExtraction.h"

#include "markdown/inline/InlineConversion.h"
#include "markdown/utilities/MixedEncodingUrl.h"

#include <cmark-gfm.h>

#include <QStringDecoder>

#include <algorithm>

namespace vontel::markdown {

namespace {

const QString kBullet = QStringLiteral("\u2022 ");
const QString kThematicBreak = QStringLiteral("---");
const QString kBlockSeparator = QStringLiteral("\n\n");

// A text's string, decoded straight into the output.
void appendLiteral(const MarkdownNode& text, QString& out) {
    const char* literal = cmark_node_get_literal(text.raw());
    const QByteArrayView bytes = literal == nullptr ? QByteArrayView() : QByteArrayView(literal);
    // The cast matters where char is signed: a byte from 0x80 up would be negative and pass as
    // ASCII. A missing literal is an empty view, which also passes and adds nothing.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        out += QLatin1StringView(bytes);
        return;
    }
    // UTF-16 never needs more units than UTF-8 has bytes; a mark at the start is a character here,
    // as with QString::fromUtf8.
    const qsizetype before = out.size();
    // Makes room for the worst case, then cuts back to what was written: a euro sign takes three
    // bytes but one unit, so two units are dropped again.
    out.resize(before + bytes.size());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QChar* end = decoder.appendToBuffer(out.data() + before, bytes);
    out.truncate(end - out.constData());
}

// The tree's own plain text of a node's inline content (MarkdownNode::plainText), with a formula
// copied as in any other block. Iterative, so deep nesting cannot exhaust the stack.
void appendTreePlainText(const MarkdownNode& node, QString& out) {
    // The iterator covers this node and its descendants, not its siblings. It must be freed below,
    // so the loop may not return early.
    cmark_iter* iter = cmark_iter_new(node.raw());
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        // A node with children is reported on entry and again on exit; taking entries alone keeps
        // each node to one visit.
        if (event != CMARK_EVENT_ENTER)
            continue;
        cmark_node* current = cmark_iter_get_node(iter);
        switch (cmark_node_get_type(current)) {
        case CMARK_NODE_CODE: out += InlineConversion::copiedCode(QString::fromUtf8(cmark_node_get_literal(current))); break;
        case CMARK_NODE_TEXT:
        case CMARK_NODE_HTML_INLINE: out += QString::fromUtf8(cmark_node_get_literal(current)); break;
        case CMARK_NODE_SOFTBREAK: out += QLatin1Char(' '); break;
        case CMARK_NODE_LINEBREAK: out += QLatin1Char('\n'); break;
        // Containers add nothing themselves, but the iterator still goes on to their children.
        default: break;
        }
    }
    cmark_iter_free(iter);
}

// Appends every node straight into one output, so a deep tree's text is not copied once per level.
class Extractor {
public:
    Extractor(bool removeHeading, const CitationCoder& coder) : m_removeHeading(removeHeading), m_coder(coder) {}

    void node(const MarkdownNode& node, int depth, QString& out) const {
        // Checked before the kind, so at this depth list markers, table tabs and citation titles
        // are no longer written.
        if (depth >= PlainTextExtraction::kMaxDepth) {
            appendTreePlainText(node, out);
            return;
        }
        switch (node.kind()) {
        case MarkdownNodeKind::text:
        case MarkdownNodeKind::codeBlock:
            appendLiteral(node, out);
            return;
        case MarkdownNodeKind::inlineCode:
            out += InlineConversion::copiedCode(node.literal());
            return;
        case MarkdownNodeKind::heading:
            // The flat walk takes the heading's inline text, so links inside it do not pass
            // through link().
            if (!m_removeHeading)
                appendTreePlainText(node, out);
            return;
        case MarkdownNodeKind::link:
            link(node, depth, out);
            return;
        case MarkdownNodeKind::orderedList:
            list(node, depth, true, out);
            return;
        case MarkdownNodeKind::unorderedList:
            list(node, depth, false, out);
            return;
        case MarkdownNodeKind::table:
            table(node, depth, out);
            return;
        case MarkdownNodeKind::thematicBreak:
            out += kThematicBreak;
            return;
        case MarkdownNodeKind::lineBreak:
            out += QLatin1Char('\n');
            return;
        case MarkdownNodeKind::softBreak:
            out += QLatin1Char(' ');
            return;
        default:
            // HTML nodes have no children, so they give nothing; an image gives its alternative text.
            children(node, depth, out);
            return;
        }
    }

    // Top-level blocks start at depth 1, as children of the document. The separator follows each
    // block, and the final trim removes the last one: "Title" and "Hi" give "Title", a blank line,
    // "Hi".
    QString document(const MarkdownNode& document) const {
        QString out;
        for (MarkdownNode child = document.firstChild(); child; child = child.nextSibling()) {
            node(child, 1, out);
            out += kBlockSeparator;
        }
        return out.trimmed();
    }

private:
    void children(const MarkdownNode& parent, int depth, QString& out) const {
        for (MarkdownNode child = parent.firstChild(); child; child = child.nextSibling())
            node(child, depth + 1, out);
    }

    void link(const MarkdownNode& link, int depth, QString& out) const {
        const std::optional<QString> destination = link.linkDestination();
        if (destination) {
            const std::optional<QUrl> url = urlFromMixedEncodingString(*destination);
            // All the conditions must hold before the title replaces the link. A citation that
            // cannot be decoded falls through and is written like an ordinary link.
            if (url && link.plainText() == m_coder.citationMarker && m_coder.isCitationURL(*url)) {
                if (const std::optional<InlineAttachmentData> data = m_coder.decode(*destination)) {
                    out += data->title;
                    return;
                }
            }
        }
        const qsizetype before = out.size();
        children(link, depth, out);
        // An unchanged size means that the children gave no text, so the destination stands in for
        // it.
        if (out.size() == before && destination)
            out += *destination;
    }

    void list(const MarkdownNode& list, int depth, bool ordered, QString& out) const {
        int position = 0;
        // The position moves on in the loop header, so a skipped child counts too. Numbers come
        // from the place in the list: the first item is "1. ".
        for (MarkdownNode item = list.firstChild(); item; item = item.nextSibling(), ++position) {
            if (item.kind() != MarkdownNodeKind::listItem)
                continue;
            if (ordered)
                out += QString::number(position + 1) + QStringLiteral(". ");
            else
                out += kBullet;
            // The item itself is one level below the list, so its contents land at depth + 2 once
            // children() adds its own step.
            children(item, depth + 1, out);
            out += QLatin1Char('\n');
        }
    }

    void row(const MarkdownNode& row, int depth, QString& out) const {
        for (MarkdownNode cell = row.firstChild(); cell; cell = cell.nextSibling()) {
            if (cell.kind() != MarkdownNodeKind::tableCell)
                continue;
            // Counts the row and the cell as levels: for a table at depth 1 the cell's contents
            // are at depth 4.
            children(cell, depth + 2, out);
            // The last cell gets its tab as well, so cells "a" and "b" end with a tab before the
            // line feed.
            out += QLatin1Char('\t');
        }
        out += QLatin1Char('\n');
    }

    void table(const MarkdownNode& table, int depth, QString& out) const {
        row(table.tableHead(), depth, out);
        for (const MarkdownNode& body : table.tableBodyRows())
            row(body, depth, out);
    }

    bool m_removeHeading;
    // Held by reference, so the coder must outlive the extractor; extract() keeps the extractor
    // within its own call.
    const CitationCoder& m_coder;
};

}  // namespace

// A document goes through document() and comes back trimmed. Any other node starts at depth 0 and
// keeps its outer white space, such as the line feed after a list's last item.
QString PlainTextExtraction::extract(const MarkdownNode& node, bool removeHeading, const CitationCoder& coder) {
    const Extractor extractor(removeHeading, coder);
    if (node.kind() == MarkdownNodeKind::document)
        return extractor.document(node);
    QString out;
    extractor.node(node, 0, out);
    return out;
}

}  // namespace vontel::markdown
