/*
 * Turns the inline nodes of a parsed markdown tree into styled runs and attachments appended to
 * one output string. A conversion enters with a node, its kind and the style of its surroundings,
 * then recurses through the children, each container deriving a new style from the one it was
 * handed. Links become styled text or a citation attachment, and inline code becomes a code span
 * or, when wrapped in formula delimiters, a formula attachment. Derived styles go through a cache
 * that the caller may hand in with the style; otherwise the conversion makes its own. The
 * remaining helpers classify nodes and code text by the same rules.
 */
#include "markdown/inline/InlineConversion.h"

#include "markdown/citation/InlineCitationAttachment.h"
#include "markdown/inline/LatexAttachmentData.h"
#include "markdown/parser/LaTexPreProcessor.h"
#include "math/lib/MTMathListBuilder.h"
#include "markdown/utilities/ColorHex.h"
#include "markdown/utilities/MixedEncodingUrl.h"

#include <cmark-gfm.h>

namespace vontel::markdown {

namespace {

const QString kFormulaOpen = QStringLiteral("\\(");
const QString kFormulaClose = QStringLiteral("\\)");
const QString kLineFeed = QStringLiteral("\n");
const QString kAttachmentCharacter(TextAttachment::kCharacter);
const QString kGenericDataType = QString::fromLatin1(TextAttachment::kGenericDataType);

// The styles a container hands its nested content, each derived once per container style.
enum DerivedStyle : int { kEmphasis, kStrong, kLeadIn, kStrikethrough, kCode };

// Picks the face of a nested style: `paired` is the face that, together with the new style,
// makes bold-italic (bold for emphasis, italic for strong).
void chooseFace(TextAttributes& container, const std::optional<QFont>& paired, const std::optional<QFont>& face,
                const std::optional<QFont>& fallback, const QFont& normal, const TextFonts* fonts) {
    // Without a typography on the container there is nothing to compare faces with, so nesting
    // cannot yield bold-italic here: the paragraph's own face is used, or its normal font when
    // that is absent.
    if (fonts == nullptr) {
        container.font = fallback.value_or(normal);
        return;
    }
    // Strong inside emphasis finds the container's font equal to the italic face and moves to
    // bold-italic; a container already in bold-italic stays there, however many more styles nest.
    const bool combines = container.font &&
                          ((paired && *container.font == *paired) ||
                           (fonts->boldItalic && *container.font == *fonts->boldItalic));
    // The chosen face may itself be absent, and then the container's font is cleared rather than
    // kept.
    const std::optional<QFont>& chosen = combines ? fonts->boldItalic : face;
    container.font = chosen;
}

void emphasize(TextAttributes& container, const MarkdownRenderConfig& config) {
    const TextFonts* fonts = container.typography ? &*container.typography : nullptr;
    const TextFonts& paragraph = config.paragraphStyle.textFonts;
    chooseFace(container, fonts ? fonts->bold : std::nullopt, fonts ? fonts->italic : std::nullopt, paragraph.italic,
               paragraph.normal, fonts);
}

void strengthen(TextAttributes& container, const MarkdownRenderConfig& config, bool leadIn) {
    const TextFonts* fonts = container.typography ? &*container.typography : nullptr;
    const TextFonts& paragraph = config.paragraphStyle.textFonts;
    chooseFace(container, fonts ? fonts->italic : std::nullopt, fonts ? fonts->bold : std::nullopt, paragraph.bold,
               paragraph.normal, fonts);
    if (leadIn)
        container.foregroundColor = config.inlineStyle.boldTextColor;
}

// The line takes the text colour in force at this point, so a link nested inside recolours its
// text but keeps the outer colour for the strike.
void strikeThrough(TextAttributes& container) {
    container.strikethroughStyle = TextAttributes::kStrikethroughStyleSingle;
    container.strikethroughColor = container.foregroundColor;
}

// The font is replaced outright, so bold or italic around a code span does not show in it;
// attributes not set here, such as a link or a strikethrough, carry over from the container.
void codeStyle(TextAttributes& container, const MarkdownRenderConfig& config) {
    const MarkdownInlineTextStyle& style = config.inlineStyle;
    container.font = style.codeTextFont;
    container.foregroundColor = style.codeTextColor;
    container.backgroundColor = style.codeBackgroundColor;
    container.underlineStyle = TextAttributes::kUnderlinePatternDot;
    container.underlineColor = style.codeUnderlineColor;
}

// A text node's string as the tree holds it, without a copy of our own.
QByteArrayView cmarkLiteral(cmark_node* node) {
    // The view borrows the node's memory and must not outlive the tree. cmark gives null for nodes
    // that carry no literal, which reads as empty text.
    const char* literal = cmark_node_get_literal(node);
    return literal == nullptr ? QByteArrayView() : QByteArrayView(literal);
}

// True for strong text that opens the first paragraph of a list item: "- **Name**: text"
// qualifies, "- see **Name**" does not, because a text node comes before it. cmark's accessors
// accept null, so a missing parent simply fails the comparison.
bool isListLeadIn(cmark_node* strong) {
    cmark_node* const paragraph = cmark_node_parent(strong);
    return cmark_node_previous(strong) == nullptr && cmark_node_get_type(paragraph) == CMARK_NODE_PARAGRAPH &&
           cmark_node_previous(paragraph) == nullptr &&
           cmark_node_get_type(cmark_node_parent(paragraph)) == CMARK_NODE_ITEM;
}

// The formula colours as text; a text has many formulas and one colour.
const std::pair<QString, QString>& hexColors(const Color& color) {
    // One entry per thread. The returned reference shows other values after the next call with a
    // different colour on the same thread, so callers copy what they keep.
    thread_local std::optional<Color> cachedColor;
    thread_local std::pair<QString, QString> cachedHex;
    if (cachedColor != color) {
        cachedHex = {toHexString(color.light(), false), toHexString(color.dark(), false)};
        cachedColor = color;
    }
    return cachedHex;
}

// The formula's attachment; null where the formula cannot be written out.
std::shared_ptr<const TextAttachment> formula(const QString& code, const TextAttributes& container,
                                              const MarkdownRenderConfig& config) {
    const MarkdownTextStyle& paragraph = config.paragraphStyle;
    const auto& [light, dark] = hexColors(paragraph.textColor);
    // Callers have checked isFormula, so the count cannot go negative: "\(x^2\)" has 7 characters,
    // less 2 and 2 leaves the 3 of "x^2".
    const QString written = code.mid(kFormulaOpen.size(), code.size() - kFormulaOpen.size() - kFormulaClose.size());
    QString latex = filteringUnsupportedSyntaxes(written);
    // Most formulas need no adapting; they carry their text once.
    std::optional<QString> writtenLatex;
    // Compared before latex is moved into the data below.
    if (latex != written)
        writtenLatex = written;
    const LatexAttachmentData data{
        std::move(latex),
        fontPointSize(container.font ? *container.font : paragraph.textFonts.normal),
        light,
        dark,
        std::move(writtenLatex),
    };
    std::optional<QByteArray> json = data.toJson();
    if (!json)
        return nullptr;
    return std::make_shared<const TextAttachment>(std::move(*json), kGenericDataType);
}

// Appends every node straight into one output, so runs are copied once, not once per level.
// Walks the tree's own nodes; `tree` gives handles for the few cases that need one.
class Converter {
public:
    Converter(const MarkdownRenderConfig& config, AttributedString& out, const MarkdownNode& tree,
              AttributedString::StyleCache* styles)
        : m_config(config), m_out(out), m_tree(tree), m_styles(styles) {}

    using Style = AttributedString::Style;

    void node(cmark_node* node, MarkdownNodeKind kind, const Style& container, int depth) {
        // Bounds the recursion: from this depth on, the whole subtree is flattened to its plain
        // text in the container's style, losing nested styling but no longer descending.
        if (depth >= InlineConversion::kMaxDepth) {
            m_out.append(m_tree.handle(node).plainText(), container);
            return;
        }
        switch (kind) {
        case MarkdownNodeKind::text:
            m_out.appendUtf8(cmarkLiteral(node), container);
            return;
        case MarkdownNodeKind::softBreak:
        case MarkdownNodeKind::lineBreak:
            m_out.append(kLineFeed, container);
            return;
        case MarkdownNodeKind::tableCell:
            children(node, container, depth);
            return;
        case MarkdownNodeKind::emphasis:
            children(node, derived(container, kEmphasis, [&](TextAttributes& a) { emphasize(a, m_config); }), depth);
            return;
        case MarkdownNodeKind::strong: {
            // A lead-in has its own cache kind because the same container gives it a different
            // colour than ordinary strong text; sharing one kind would let whichever came first
            // decide for both.
            const bool leadIn = isListLeadIn(node);
            children(node,
                     derived(container, leadIn ? kLeadIn : kStrong,
                             [&](TextAttributes& a) { strengthen(a, m_config, leadIn); }),
                     depth);
            return;
        }
        case MarkdownNodeKind::strikethrough:
            children(node, derived(container, kStrikethrough, strikeThrough), depth);
            return;
        case MarkdownNodeKind::link:
            link(m_tree.handle(node), container, depth);
            return;
        case MarkdownNodeKind::inlineCode:
            code(QString::fromUtf8(cmarkLiteral(node)), container);
            return;
        default:
            return;
        }
    }

private:
    void children(cmark_node* parent, const Style& container, int depth) {
        for (cmark_node* child = cmark_node_first_child(parent); child != nullptr; child = cmark_node_next(child)) {
            const MarkdownNodeKind kind = MarkdownNode::kindOf(child);
            // A child of another kind is left out together with everything below it.
            if (InlineConversion::isInlineConvertible(kind))
                node(child, kind, container, depth + 1);
        }
    }

    AttributedString::StyleCache& styles() {
        // From here on m_styles points into this object's own member, so a converter must not be
        // copied or moved once it has derived a style.
        if (m_styles == nullptr)
            m_styles = &m_ownStyles.emplace();
        return *m_styles;
    }

    template <typename Derive>
    Style derived(const Style& container, DerivedStyle kind, Derive&& derive) {
        AttributedString::StyleCache& cache = styles();
        return Style(cache.derived(container.shared(), kind, std::forward<Derive>(derive)), &cache);
    }

    void link(const MarkdownNode& link, const Style& style, int depth) {
        const std::optional<QString> destination = link.linkDestination();
        const std::optional<QUrl> url = destination ? urlFromMixedEncodingString(*destination) : std::nullopt;
        // An address that is missing or cannot be read as a URL leaves the link's text in the
        // surrounding style.
        if (!url) {
            children(link.raw(), style, depth);
            return;
        }
        const CitationConfig& citation = m_config.citationConfig;
        if (citation.isEnabled && InlineConversion::isInlineCitation(link, citation.coder)) {
            if (const std::optional<InlineAttachmentData> data = citation.coder.decode(*destination)) {
                if (auto attachment = InlineCitationAttachment::make(*data, citation))
                    m_out.append(AttributedString::fromAttachment(std::move(attachment)));
            }
            // Reached even when decoding or making the attachment fails: a link recognised as a
            // citation never shows its marker as ordinary link text.
            return;
        }
        // Built afresh instead of through derived(), since the result depends on this link's
        // address and not just on the container and a kind.
        TextAttributes container = style.attributes();
        container.link = *url;
        container.font = m_config.inlineStyle.linkTextFont;
        container.foregroundColor = m_config.inlineStyle.linkTextColor;
        container.underlineStyle = TextAttributes::kUnderlineStyleNone;
        // m_styles may still be null here; styles() supplies a cache as soon as something nested
        // needs one.
        children(link.raw(), Style(container, m_styles), depth);
    }

    void code(const QString& code, const Style& container) {
        if (InlineConversion::isFormula(code)) {
            if (auto attachment = formula(code, container.attributes(), m_config)) {
                // What fromAttachment would make, appended without a string of its own.
                TextAttributes attributes;
                // The attributes start empty, so the formula takes no link, colour or underline
                // from its surroundings; the container's font has already reached it as a point
                // size in the data.
                attributes.attachment = std::move(attachment);
                m_out.append(kAttachmentCharacter, attributes);
                return;
            }
            // When the formula cannot be written out, its source is shown as a code span without
            // the delimiters.
            m_out.append(code.mid(kFormulaOpen.size(), code.size() - kFormulaOpen.size() - kFormulaClose.size()),
                         codeSpan(container));
            return;
        }
        m_out.append(code, codeSpan(container));
    }

    Style codeSpan(const Style& container) {
        return derived(container, kCode, [&](TextAttributes& a) { codeStyle(a, m_config); });
    }

    const MarkdownRenderConfig& m_config;
    AttributedString& m_out;
    const MarkdownNode& m_tree;
    AttributedString::StyleCache* m_styles;
    // For a conversion handed no cache: the derived styles need one.
    std::optional<AttributedString::StyleCache> m_ownStyles;
};

}  // namespace

// Keep this list in step with the switch in Converter::node: a kind listed only here would be
// accepted and append nothing, and one handled only there would never be reached.
bool InlineConversion::isInlineConvertible(MarkdownNodeKind kind) {
    switch (kind) {
    case MarkdownNodeKind::text:
    case MarkdownNodeKind::emphasis:
    case MarkdownNodeKind::strong:
    case MarkdownNodeKind::strikethrough:
    case MarkdownNodeKind::link:
    case MarkdownNodeKind::softBreak:
    case MarkdownNodeKind::lineBreak:
    case MarkdownNodeKind::inlineCode:
    case MarkdownNodeKind::tableCell:
        return true;
    default:
        return false;
    }
}

// Appends `child` itself, not just its children; `parent` serves to make handles. A kind that is
// not inline appends nothing, and `depth` counts towards the nesting limit from the caller's
// value.
void InlineConversion::appendConverted(AttributedString& out, const MarkdownNode& parent, cmark_node* child,
                                       MarkdownNodeKind kind, const AttributedString::Style& container,
                                       const MarkdownRenderConfig& config, int depth) {
    if (isInlineConvertible(kind)) {
        Converter converter(config, out, parent, container.cache());
        converter.node(child, kind, container, depth);
    }
}

bool InlineConversion::isInlineCitation(const MarkdownNode& link, const CitationCoder& coder) {
    // The text first: most links are not citations, and reading an address costs far more.
    if (link.plainText() != coder.citationMarker)
        return false;
    const std::optional<QString> destination = link.linkDestination();
    if (!destination)
        return false;
    const std::optional<QUrl> url = urlFromMixedEncodingString(*destination);
    if (!url)
        return false;
    return coder.isCitationURL(*url);
}

// Formula delimiters are not looked for here: the code is appended as given. The container is
// taken by value, so the caller's attributes stay as they were.
void InlineConversion::appendCodeSpan(AttributedString& out, const QString& code, TextAttributes container,
                                      const MarkdownRenderConfig& config) {
    codeStyle(container, config);
    out.append(code, container);
}

QString InlineConversion::copiedCode(const QString& code) {
    if (!isFormula(code))
        return code;
    const QString written = code.mid(kFormulaOpen.size(), code.size() - kFormulaOpen.size() - kFormulaClose.size());
    const QString latex = filteringUnsupportedSyntaxes(written);
    if (latex == written)
        return code;
    math::MTParseError error;
    // The parse serves only as a check and its result is dropped: adapted LaTeX is copied only if
    // it can be read, otherwise the code goes out as it was written.
    if (!math::MTMathListBuilder::buildFromString(latex, &error))
        return code;
    return kFormulaOpen + latex + kFormulaClose;
}

bool InlineConversion::isFormula(const QString& code) {
    // The shortest formula is the bare "\(\)" of 4 characters, which is what keeps the length
    // arithmetic of the callers at zero or above. Nothing is trimmed, so a space before the
    // opening delimiter makes it ordinary code.
    return code.size() >= kFormulaOpen.size() + kFormulaClose.size() && code.startsWith(kFormulaOpen) &&
           code.endsWith(kFormulaClose);
}

}  // namespace vontel::markdown
