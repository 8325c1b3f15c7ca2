#include "markdown/utilities/PlainTextExtraction.h"

#include "markdown/inline/InlineConversion.h"
#include "markdown/utilities/MixedEncodingUrl.h"

namespace vontel::markdown {

namespace {

const QString kBullet = QStringLiteral("\u2022 ");
const QString kThematicBreak = QStringLiteral("---");
const QString kBlockSeparator = QStringLiteral("\n\n");

class Extractor {
public:
    Extractor(bool removeHeading, const CitationCoder& coder) : m_removeHeading(removeHeading), m_coder(coder) {}

    QString node(const MarkdownNode& node, int depth) const {
        if (depth >= PlainTextExtraction::kMaxDepth)
            return node.plainText();
        switch (node.kind()) {
        case MarkdownNodeKind::text:
        case MarkdownNodeKind::codeBlock:
            return node.literal();
        case MarkdownNodeKind::inlineCode:
            return InlineConversion::copiedCode(node.literal());
        case MarkdownNodeKind::heading:
            return m_removeHeading ? QString() : node.plainText();
        case MarkdownNodeKind::link:
            return link(node, depth);
        case MarkdownNodeKind::orderedList:
            return list(node, depth, true);
        case MarkdownNodeKind::unorderedList:
            return list(node, depth, false);
        case MarkdownNodeKind::table:
            return table(node, depth);
        case MarkdownNodeKind::thematicBreak:
            return kThematicBreak;
        case MarkdownNodeKind::lineBreak:
            return QStringLiteral("\n");
        case MarkdownNodeKind::softBreak:
            return QStringLiteral(" ");
        default:
            // HTML nodes have no children, so they give nothing; an image gives its alternative text.
            return children(node, depth);
        }
    }

    QString document(const MarkdownNode& document) const {
        QString out;
        for (MarkdownNode child = document.firstChild(); child; child = child.nextSibling()) {
            out += node(child, 1);
            out += kBlockSeparator;
        }
        return out.trimmed();
    }

private:
    QString children(const MarkdownNode& parent, int depth) const {
        QString out;
        for (MarkdownNode child = parent.firstChild(); child; child = child.nextSibling())
            out += node(child, depth + 1);
        return out;
    }

    QString link(const MarkdownNode& link, int depth) const {
        const std::optional<QString> destination = link.linkDestination();
        if (destination) {
            const std::optional<QUrl> url = urlFromMixedEncodingString(*destination);
            if (url && link.plainText() == m_coder.citationMarker && m_coder.isCitationURL(*url)) {
                if (const std::optional<InlineAttachmentData> data = m_coder.decode(*destination))
                    return data->title;
            }
        }
        const QString text = children(link, depth);
        if (!text.isEmpty())
            return text;
        return destination.value_or(QString());
    }

    QString list(const MarkdownNode& list, int depth, bool ordered) const {
        QString out;
        int position = 0;
        for (MarkdownNode item = list.firstChild(); item; item = item.nextSibling(), ++position) {
            if (item.kind() != MarkdownNodeKind::listItem)
                continue;
            out += ordered ? QString::number(position + 1) + QStringLiteral(". ") : kBullet;
            out += children(item, depth + 1);
            out += QLatin1Char('\n');
        }
        return out;
    }

    QString row(const MarkdownNode& row, int depth) const {
        QString out;
        for (MarkdownNode cell = row.firstChild(); cell; cell = cell.nextSibling()) {
            if (cell.kind() != MarkdownNodeKind::tableCell)
                continue;
            out += children(cell, depth + 2);
            out += QLatin1Char('\t');
        }
        return out + QLatin1Char('\n');
    }

    QString table(const MarkdownNode& table, int depth) const {
        QString out = row(table.tableHead(), depth);
        for (const MarkdownNode& body : table.tableBodyRows())
            out += row(body, depth);
        return out;
    }

    bool m_removeHeading;
    const CitationCoder& m_coder;
};

}  // namespace

QString PlainTextExtraction::extract(const MarkdownNode& node, bool removeHeading, const CitationCoder& coder) {
    const Extractor extractor(removeHeading, coder);
    if (node.kind() == MarkdownNodeKind::document)
        return extractor.document(node);
    return extractor.node(node, 0);
}

}  // namespace vontel::markdown
