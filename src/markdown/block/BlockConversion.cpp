/*
 * Walks a parsed Markdown tree and builds the blocks to render. The static entry points each make
 * a Converter, whose block() chooses by node kind: lists recurse through items(), quotes through
 * quoteTypes(), and paragraph and heading text goes through buildParagraphContent(). Identifiers
 * are put together on the way down with childId() and, for a lone node, on the way up with idOf(),
 * so both must yield the same form. The Converter's caches of fonts and styles are shared by the
 * blocks of one call and dropped with it.
 */
#include "markdown/block/BlockConversion.h"

#include "markdown/citation/InlineCitationAttachment.h"
#include "markdown/inline/InlineConversion.h"
#include "markdown/parser/LaTexPreProcessor.h"
#include "markdown/parser/MarkdownFormatter.h"
#include "markdown/utilities/PlainTextExtraction.h"

#include <cmark-gfm.h>

#include <QFontMetricsF>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <charconv>

namespace vontel::markdown {

namespace {

// StreamedConversion compares against the same literal to avoid splitting such a fence, so the two
// must change together.
const QString kBlockMathLanguage = QStringLiteral("blockmath");

// Written into one buffer: ids are made for every block and list item.
QString childId(int index, const QString& parentId) {
    // Room for the longest 32-bit value, "-2147483648" with its 11 characters, which is why the
    // error goes unread.
    char digits[12];
    const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), index);
    const QLatin1StringView number(digits, end - digits);
    // A block without a parent is just its number; otherwise index 2 under "0-5" gives "2-0-5".
    if (parentId.isEmpty())
        return number;
    QString id;
    id.reserve(number.size() + 1 + parentId.size());
    id += number;
    id += QLatin1Char('-');
    id += parentId;
    return id;
}

// Works on its own copy of the container's attributes. Font, typography and colour are replaced,
// while the container's kern stays unless the fonts name a letter spacing of their own.
TextAttributes styled(TextAttributes container, const TextFonts& fonts, const SharedTextFonts& typography,
                      const Color& color) {
    container.font = fonts.normal;
    container.typography = typography;
    if (fonts.preferredLetterSpacing)
        container.kern = *fonts.preferredLetterSpacing;
    container.foregroundColor = color;
    return container;
}

int cellCount(const MarkdownNode& row) {
    int count = 0;
    for (MarkdownNode cell = row.firstChild(); cell; cell = cell.nextSibling()) {
        if (cell.kind() == MarkdownNodeKind::tableCell)
            ++count;
    }
    return count;
}

// An item without a task mark gives no value, which keeps it distinct from an unchecked one.
std::optional<MarkdownListItem::Checkbox> checkbox(const MarkdownNode& item) {
    switch (item.taskState()) {
    case TaskState::checked: return MarkdownListItem::Checkbox::checked;
    case TaskState::unchecked: return MarkdownListItem::Checkbox::unchecked;
    case TaskState::none: break;
    }
    return std::nullopt;
}

// Keeps a reference to the configuration and uses addresses inside it as cache keys, so the
// configuration must outlive the converter and stay unmodified meanwhile.
class Converter {
public:
    explicit Converter(const MarkdownRenderConfig& config) : m_config(config) {}

    // One shared copy of each style's fonts for every block of this conversion.
    const SharedTextFonts& typography(const TextFonts& fonts) const {
        // Fonts are matched by address, not by value, with a linear scan over the few styles in
        // use. The returned reference points into the vector and may dangle once another style is
        // added, so callers copy from it at once.
        for (const auto& [key, shared] : m_typography) {
            if (key == &fonts)
                return shared;
        }
        return m_typography.emplace_back(&fonts, SharedTextFonts(fonts)).second;
    }

    TextAttributes styled(const TextAttributes& container, const TextFonts& fonts, const Color& color) const {
        // The qualifier is needed: the member of the same name hides the free function.
        return markdown::styled(container, fonts, typography(fonts), color);
    }

    // The style of a block's text, one shared object for all the blocks of one kind.
    AttributedString::Style blockStyle(const TextAttributes& container, const TextFonts& fonts,
                                       const Color& color) const {
        // Fonts and colour match by address and the container by value, since containers are
        // passed in by callers and may be temporaries. The Style is handed this converter's cache,
        // so use it only while the converter lives.
        for (const BlockStyle& known : m_blockStyles) {
            if (known.fonts == &fonts && known.color == &color && known.container == container)
                return AttributedString::Style(known.style, &m_styles);
        }
        const BlockStyle& made = m_blockStyles.emplace_back(
            BlockStyle{&fonts, &color, container, m_styles.shared(styled(container, fonts, color))});
        return AttributedString::Style(made.style, &m_styles);
    }

    // `id` is the node's positional identifier, `listLevel` the number of unordered lists above it.
    std::optional<MarkdownRenderable> block(const MarkdownNode& node, const QString& id,
                                            const TextAttributes& container, int depth, int listLevel,
                                            int firstChildIndex = 0) const {
        // The depth grows by one for each list entered, so a block under 32 nested lists becomes
        // plain text here, before any further recursion. Kinds that are not convertible fall
        // through to the switch and still give nothing.
        if (depth >= BlockConversion::kMaxDepth && BlockConversion::isBlockConvertible(node.kind()))
            return plainParagraph(node, id, container);
        switch (node.kind()) {
        case MarkdownNodeKind::paragraph: {
            const MarkdownTextStyle& style = m_config.paragraphStyle;
            return MarkdownRenderable::Paragraph{
                id, BlockConversion::buildParagraphContent(
                        node, blockStyle(container, style.textFonts, style.textColor), m_config)};
        }
        case MarkdownNodeKind::heading: {
            const int level = node.headingLevel();
            const TextFonts& fonts = m_config.headingStyle.fontsForLevel(level);
            return MarkdownRenderable::Heading{
                id, level,
                BlockConversion::buildParagraphContent(
                    node, blockStyle(container, fonts, m_config.headingStyle.textColor), m_config)};
        }
        case MarkdownNodeKind::codeBlock: {
            const std::optional<QString> language = node.language();
            // A block with no language compares unequal, so it stays ordinary code.
            if (language == kBlockMathLanguage) {
                DisplayFormula formula = DisplayFormula::fromBlock(node.literal());
                return MarkdownRenderable::Latex{id, std::move(formula.latex), std::move(formula.source)};
            }
            return MarkdownRenderable::CodeBlock{id, language, node.literal()};
        }
        case MarkdownNodeKind::blockQuote:
            // A quote carries plain text entries, so neither the container's attributes nor child
            // identifiers go down into it. The depth does, to keep one limit over lists and quotes
            // together.
            return MarkdownRenderable::BlockQuote{id, BlockQuoteRenderable{quoteTypes(node, depth)}};
        case MarkdownNodeKind::orderedList:
            return MarkdownRenderable::OrderedList{id, items(node, id, container, depth, listLevel, false, firstChildIndex)};
        // The block records its own level while its children get one more; an ordered list passes
        // the level on unchanged. Task marks are read only for unordered lists.
        case MarkdownNodeKind::unorderedList:
            return MarkdownRenderable::UnorderedList{id, items(node, id, container, depth, listLevel + 1, true, firstChildIndex),
                                                     listLevel};
        case MarkdownNodeKind::table:
            return table(node, id, container);
        case MarkdownNodeKind::thematicBreak:
            return MarkdownRenderable::ThematicBreak{id};
        default:
            return std::nullopt;
        }
    }

    // Children of other kinds leave no entry, so there may be fewer entries than children.
    BlockQuoteType quoteTypes(const MarkdownNode& quote, int depth) const {
        std::vector<BlockQuoteType> entries;
        for (MarkdownNode child = quote.firstChild(); child; child = child.nextSibling()) {
            switch (child.kind()) {
            case MarkdownNodeKind::paragraph:
            case MarkdownNodeKind::heading:
                entries.push_back(BlockQuoteType::text(
                    extractPlainText(child, false, CitationCoder::defaultCoder())));
                break;
            case MarkdownNodeKind::blockQuote:
                // The check comes before the recursion: in a quote at depth 31 a nested quote is
                // flattened to text, while at depth 30 it is still entered as a level.
                if (depth + 1 >= BlockConversion::kMaxDepth)
                    entries.push_back(BlockQuoteType::text(
                        extractPlainText(child, false, CitationCoder::defaultCoder())));
                else
                    entries.push_back(quoteTypes(child, depth + 1));
                break;
            default:
                break;
            }
        }
        return BlockQuoteType::nested(std::move(entries));
    }

private:
    std::vector<MarkdownListItem> items(const MarkdownNode& list, const QString& listId,
                                        const TextAttributes& container, int depth, int childListLevel,
                                        bool carriesTasks, int firstIndex) const {
        std::vector<MarkdownListItem> result;
        int itemIndex = firstIndex;
        // The index also advances over a skipped child, so it stays the position among siblings.
        // With firstIndex 3 and list "5", the items are "3-5" and "4-5", and the first block of
        // the first item is "0-3-5".
        for (MarkdownNode item = list.firstChild(); item; item = item.nextSibling(), ++itemIndex) {
            if (item.kind() != MarkdownNodeKind::listItem)
                continue;
            MarkdownListItem converted;
            const QString itemId = childId(itemIndex, listId);
            int childIndex = 0;
            // Counts children that convert to nothing as well; otherwise these identifiers would
            // part from those of idOf().
            for (MarkdownNode child = item.firstChild(); child; child = child.nextSibling(), ++childIndex) {
                if (auto block = this->block(child, childId(childIndex, itemId), container, depth + 1, childListLevel))
                    converted.children.push_back(std::move(*block));
            }
            converted.startsWithBold = BlockConversion::startsWithBold(item);
            if (carriesTasks)
                converted.checkbox = checkbox(item);
            result.push_back(std::move(converted));
        }
        return result;
    }

    QList<AttributedString> rowContent(const MarkdownNode& row, const AttributedString::Style& style,
                                       int columns) const {
        QList<AttributedString> cells;
        cells.reserve(columns);
        for (cmark_node* cell = cmark_node_first_child(row.raw()); cell != nullptr; cell = cmark_node_next(cell)) {
            const MarkdownNodeKind kind = MarkdownNode::kindOf(cell);
            if (kind != MarkdownNodeKind::tableCell)
                continue;
            // Each cell is built in place; the reference must not be used after the next cell is
            // added.
            AttributedString& text = cells.emplace_back();
            InlineConversion::appendConverted(text, row, cell, kind, style, m_config, 0);
        }
        return cells;
    }

    MarkdownRenderable table(const MarkdownNode& table, const QString& id, const TextAttributes& container) const {
        const TextFonts& fonts = m_config.tableStyle.textFonts;
        // Takes only fonts from the table style. Unlike with styled(), the colour and kern remain
        // the container's.
        TextAttributes body = container;
        body.typography = typography(fonts);
        body.font = fonts.normal;
        TextAttributes header = body;
        // Without a bold font the header looks like the body.
        header.font = fonts.bold.value_or(fonts.normal);

        const MarkdownNode head = table.tableHead();
        const int columns = cellCount(head);
        MarkdownRenderable::Table result{id, rowContent(head, AttributedString::Style(header, &m_styles), columns), {}, {}};
        // One style for all the body rows, shared once.
        const AttributedString::Style bodyStyle(body, &m_styles);
        bool uniform = true;
        for (const MarkdownNode& row : table.tableBodyRows()) {
            // The head sets the column count. With three header cells, a row of two is left out of
            // the rows and the table loses its raw Markdown.
            if (cellCount(row) != columns) {
                uniform = false;
                continue;
            }
            result.rows.push_back(rowContent(row, bodyStyle, columns));
        }
        // Empty raw Markdown also tells StreamedConversion that the table cannot be joined from
        // parts.
        if (uniform)
            result.rawMarkdown = MarkdownFormatter::formatTable(table);
        return result;
    }

    // Flattens everything below the node into one run in the paragraph style, whatever its kind,
    // but keeps the identifier the node would have had.
    MarkdownRenderable plainParagraph(const MarkdownNode& node, const QString& id,
                                      const TextAttributes& container) const {
        const MarkdownTextStyle& style = m_config.paragraphStyle;
        return MarkdownRenderable::Paragraph{
            id, AttributedString(extractPlainText(node, false, CitationCoder::defaultCoder()),
                                 styled(container, style.textFonts, style.textColor))};
    }

    // One entry of the style cache: the first three fields are the key, the last the shared
    // result.
    struct BlockStyle {
        const TextFonts* fonts;
        const Color* color;
        TextAttributes container;
        AttributedString::SharedAttributes style;
    };

    const MarkdownRenderConfig& m_config;
    // These caches are filled from const methods without a lock, so a converter must not be used
    // by two threads at once.
    mutable std::vector<std::pair<const TextFonts*, SharedTextFonts>> m_typography;
    mutable AttributedString::StyleCache m_styles;
    mutable std::vector<BlockStyle> m_blockStyles;
};

// The top-level ancestor's index last: walk up to the document.
QString idOf(const MarkdownNode& node) {
    // Stops at the node without a parent, so the document adds no part. The second block in the
    // third item of the sixth top-level node gives "1-2-5". Indices are those of this tree,
    // without the shifts a Rest asks for.
    QStringList parts;
    for (MarkdownNode current = node; current && current.parent(); current = current.parent())
        parts.append(QString::number(current.indexInParent()));
    return parts.join(QLatin1Char('-'));
}

}  // namespace

// Must name the same kinds as the cases in Converter::block(). StreamedConversion counts nodes
// with this test to find how many converted blocks belong to them, so a kind listed in only one
// place would shift that count.
bool BlockConversion::isBlockConvertible(MarkdownNodeKind kind) {
    switch (kind) {
    case MarkdownNodeKind::paragraph:
    case MarkdownNodeKind::heading:
    case MarkdownNodeKind::codeBlock:
    case MarkdownNodeKind::blockQuote:
    case MarkdownNodeKind::orderedList:
    case MarkdownNodeKind::unorderedList:
    case MarkdownNodeKind::table:
    case MarkdownNodeKind::thematicBreak:
        return true;
    default:
        return false;
    }
}

std::vector<MarkdownNode> BlockConversion::blockConvertibleChildren(const MarkdownNode& node) {
    std::vector<MarkdownNode> result;
    for (MarkdownNode child = node.firstChild(); child; child = child.nextSibling()) {
        if (isBlockConvertible(child.kind()))
            result.push_back(child);
    }
    return result;
}

std::vector<MarkdownRenderable> BlockConversion::convert(const MarkdownNode& document,
                                                         const MarkdownRenderConfig& config) {
    return convert(document, config, 0);
}

std::vector<MarkdownRenderable> BlockConversion::convert(const MarkdownNode& document,
                                                         const MarkdownRenderConfig& config, int firstIndex) {
    return convert(document, config, Rest{firstIndex, 0, 0});
}

std::vector<MarkdownRenderable> BlockConversion::convert(const MarkdownNode& document,
                                                         const MarkdownRenderConfig& config, Rest rest) {
    const Converter converter(config);
    std::vector<MarkdownRenderable> blocks;
    blocks.reserve(size_t(document.childCount()));
    MarkdownNode child = document.firstChild();
    // Skipped nodes use up no index. If there are no more nodes than are to be skipped, the result
    // is empty.
    for (int skipped = 0; child && skipped < rest.skipped; ++skipped)
        child = child.nextSibling();
    for (int index = rest.firstIndex; child; child = child.nextSibling(), ++index) {
        // Only the first converted node can continue an earlier block. With Rest{7, 2, 3} the
        // third node is "7" and its items start at "3-7"; the fourth is "8" and its items start at
        // "0-8".
        const int firstChildIndex = index == rest.firstIndex ? rest.firstChildIndex : 0;
        if (auto block = converter.block(child, QString::number(index), TextAttributes{}, 0, 0, firstChildIndex))
            blocks.push_back(std::move(*block));
    }
    return blocks;
}

std::optional<MarkdownRenderable> BlockConversion::convert(const MarkdownNode& node, const TextAttributes& container,
                                                           const MarkdownRenderConfig& config) {
    if (!isBlockConvertible(node.kind()))
        return std::nullopt;
    // block() normally learns the level on its way down; here it starts in mid-tree, so the level
    // is counted from the ancestors. The depth starts at 0 however deep the node lies.
    const int level = node.kind() == MarkdownNodeKind::unorderedList ? nestedLevel(node) : 0;
    return Converter(config).block(node, idOf(node), container, 0, level);
}

QString BlockConversion::positionalId(const MarkdownNode& node) {
    return idOf(node);
}

AttributedString BlockConversion::buildParagraphContent(const MarkdownNode& block, const AttributedString::Style& style,
                                                        const MarkdownRenderConfig& config) {
    AttributedString content;
    cmark_node* const raw = block.raw();
    if (raw == nullptr)
        return content;
    // A block on one line holds at most as many text units as its source has bytes.
    if (cmark_node_get_start_line(raw) == cmark_node_get_end_line(raw))
        content.reserve(std::max(0, cmark_node_get_end_column(raw) - cmark_node_get_start_column(raw) + 1));
    const CitationConfig& citation = config.citationConfig;
    for (cmark_node* node = cmark_node_first_child(raw); node != nullptr; node = cmark_node_next(node)) {
        const MarkdownNodeKind kind = MarkdownNode::kindOf(node);
        if (!InlineConversion::isInlineConvertible(kind))
            continue;
        // Handles citations that are direct children of the block; the cheap tests come first, so
        // the link is examined only when citations are on. Reading the destination below needs
        // isInlineCitation() to accept only links that have one.
        if (citation.isEnabled && kind == MarkdownNodeKind::link &&
            InlineConversion::isInlineCitation(block.handle(node), citation.coder)) {
            const std::optional<InlineAttachmentData> data =
                citation.coder.decode(*block.handle(node).linkDestination());
            // Once taken for a citation, a link that does not decode adds nothing, not even its
            // text.
            if (!data)
                continue;
            const QByteArray payload = data->toJson();
            if (payload.isEmpty())
                continue;
            // Starts from empty attributes, so the block's own font and colour are not on the
            // attachment. The offset is the negated descent of the paragraph font, in headings
            // too: a descent of 4 gives -4.
            TextAttributes attributes;
            attributes.link = data->url;
            attributes.baselineOffset = -QFontMetricsF(config.paragraphStyle.textFonts.normal).descent();
            content.append(AttributedString::fromAttachment(
                std::make_shared<InlineCitationAttachment>(payload, citation), attributes));
            continue;
        }
        InlineConversion::appendConverted(content, block, node, kind, style, config, 1);
    }
    return content;
}

BlockQuoteType BlockConversion::quoteTypes(const MarkdownNode& blockQuote) {
    // The configuration does not affect the result, as the quote walk never reads it.
    return Converter(MarkdownRenderConfig::defaultConfig()).quoteTypes(blockQuote, 0);
}

// Looks only at the very first inline: "**a** b" counts, "a **b**" does not, nor does an item
// opening with another kind of block. For an empty item kind() is asked of a null node.
bool BlockConversion::startsWithBold(const MarkdownNode& listItem) {
    const MarkdownNode first = listItem.firstChild();
    return first.kind() == MarkdownNodeKind::paragraph && first.firstChild().kind() == MarkdownNodeKind::strong;
}

int BlockConversion::nestedLevel(const MarkdownNode& unorderedList) {
    int level = 0;
    // Ordered lists and quotes on the way up are passed over without counting, matching the level
    // block() hands down.
    for (MarkdownNode up = unorderedList.parent(); up; up = up.parent()) {
        if (up.kind() == MarkdownNodeKind::unorderedList)
            ++level;
    }
    return level;
}

QFuture<RenderableDocument> BlockConversion::renderableDocument(const MarkdownNode& document,
                                                                const MarkdownRenderConfig& config) {
    // Captures copies because the task may run after the caller's objects are gone, and the
    // converter refers to the configuration throughout.
    return QtConcurrent::run([document, config] { return RenderableDocument{convert(document, config)}; });
}

RenderableDocument BlockConversion::renderableDocument(const QString& plainText, const MarkdownRenderConfig& config) {
    const MarkdownTextStyle& style = config.paragraphStyle;
    TextAttributes attributes;
    attributes.font = style.textFonts.normal;
    attributes.foregroundColor = style.textColor;
    if (style.textFonts.preferredLetterSpacing)
        attributes.kern = *style.textFonts.preferredLetterSpacing;
    // Random for each call, so two plain texts do not share an identifier as two first blocks,
    // both "0", would.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return RenderableDocument{{MarkdownRenderable::Paragraph{id, AttributedString(plainText, attributes)}}};
}

}  // namespace vontel::markdown
