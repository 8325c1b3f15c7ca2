/*
 * Holds the look of rendered Markdown as plain values: small style structs gathered into one
 * configuration, together with the citation, code block, menu and spacing settings. A caller
 * starts from defaultConfig() and derives variants through the with-methods, which return copies.
 * Equality covers all the fields and matching hashes are declared at the end, so a configuration
 * can serve as a key or show that a setting changed.
 */
#pragma once

#include "markdown/citation/CitationConfig.h"
#include "markdown/models/CodeBlockConfig.h"
#include "markdown/models/TextContextMenu.h"
#include "markdown/style/Color.h"
#include "markdown/style/TextFonts.h"

#include <QFont>

#include <optional>

namespace vontel::markdown {

// Shared by block quotes, ordered lists and paragraphs, which differ only in the values.
struct MarkdownTextStyle {
    TextFonts textFonts;
    Color textColor;
    bool operator==(const MarkdownTextStyle& other) const = default;
};

// Headings of level 6 and of any level outside 1 to 5 use h6Font.
struct MarkdownHeadingTextStyle {
    TextFonts h1Font;
    TextFonts h2Font;
    TextFonts h3Font;
    TextFonts h4Font;
    TextFonts h5Font;
    TextFonts h6Font;
    Color textColor;
    bool operator==(const MarkdownHeadingTextStyle& other) const = default;

    const TextFonts& fontsForLevel(int level) const;
};

// Header and regular cells share one set of fonts and are told apart by colour.
struct MarkdownTableTextStyle {
    TextFonts textFonts;
    Color headerTextColor;
    Color regularTextColor;
    Color headerBackgroundColor;
    Color borderColor;
    Color actionButtonColor;
    bool operator==(const MarkdownTableTextStyle& other) const = default;
};

struct MarkdownInlineTextStyle {
    // A strong run that opens the first paragraph of a list item.
    Color boldTextColor;
    // Links and code carry a complete QFont of their own, where the block styles carry a TextFonts
    // set.
    QFont linkTextFont;
    Color linkTextColor;
    QFont codeTextFont;
    Color codeTextColor;
    Color codeBackgroundColor;
    Color codeUnderlineColor;
    bool operator==(const MarkdownInlineTextStyle& other) const = default;
};

// Every visual decision of the Markdown renderer, an immutable value. Read on the parse thread
// and on the main thread alike; a setting changes by building a new value.
struct MarkdownRenderConfig {
    using CitationConfig = markdown::CitationConfig;
    using MarkdownTextStyle = markdown::MarkdownTextStyle;
    using MarkdownHeadingTextStyle = markdown::MarkdownHeadingTextStyle;
    using MarkdownTableTextStyle = markdown::MarkdownTableTextStyle;
    using MarkdownInlineTextStyle = markdown::MarkdownInlineTextStyle;

    // defaultConfig() fills the fields by position, so a field added or moved here needs the same
    // change there.
    bool shouldAnimateText = false;
    MarkdownTextStyle blockQuoteStyle;
    MarkdownHeadingTextStyle headingStyle;
    MarkdownTextStyle orderedListStyle;
    MarkdownTextStyle paragraphStyle;
    MarkdownTableTextStyle tableStyle;
    MarkdownInlineTextStyle inlineStyle;
    // Absent: the standard text menu.
    std::optional<TextContextMenu> textContextMenu;
    CitationConfig citationConfig;
    CodeBlockConfig codeBlockConfig;
    // A configuration built with empty braces has no spacing; defaultConfig() sets it to
    // defaultBlockSpacing.
    qreal blockSpacing = 0;

    static constexpr qreal defaultBlockSpacing = 30;
    // These return references to objects that last until the program ends; copy one to change it.
    static const MarkdownTextStyle& defaultBlockQuoteStyle();
    static const MarkdownHeadingTextStyle& defaultHeadingStyle();
    static const MarkdownTextStyle& defaultOrderedListStyle();
    static const MarkdownTextStyle& defaultParagraphStyle();
    static const MarkdownTableTextStyle& defaultTableStyle();
    static const MarkdownInlineTextStyle& defaultInlineStyle();
    static const MarkdownRenderConfig& defaultConfig();

    // The with-methods leave this object alone, so a call whose result is dropped has no effect.
    MarkdownRenderConfig withShouldAnimateText(bool value) const;
    MarkdownRenderConfig withBlockQuoteStyle(const MarkdownTextStyle& value) const;
    MarkdownRenderConfig withHeadingStyle(const MarkdownHeadingTextStyle& value) const;
    MarkdownRenderConfig withOrderedListStyle(const MarkdownTextStyle& value) const;
    MarkdownRenderConfig withParagraphStyle(const MarkdownTextStyle& value) const;
    MarkdownRenderConfig withTableStyle(const MarkdownTableTextStyle& value) const;
    MarkdownRenderConfig withInlineStyle(const MarkdownInlineTextStyle& value) const;
    MarkdownRenderConfig withTextContextMenu(const std::optional<TextContextMenu>& value) const;
    MarkdownRenderConfig withBlockSpacing(qreal value) const;
    MarkdownRenderConfig withCodeBlockConfig(const CodeBlockConfig& value) const;

    // Being defaulted, it takes in new fields by itself, but each field's type must have an
    // equality of its own.
    bool operator==(const MarkdownRenderConfig& other) const = default;
};

// They stand in the namespace of their types so that QHash finds them by argument-dependent
// lookup. A new field should be added to the matching hash as well; left out, values that differ
// only there would collide.
size_t qHash(const MarkdownTextStyle& style, size_t seed = 0);
size_t qHash(const MarkdownHeadingTextStyle& style, size_t seed = 0);
size_t qHash(const MarkdownTableTextStyle& style, size_t seed = 0);
size_t qHash(const MarkdownInlineTextStyle& style, size_t seed = 0);
size_t qHash(const MarkdownRenderConfig& config, size_t seed = 0);

}  // namespace vontel::markdown
