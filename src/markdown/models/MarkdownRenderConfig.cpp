/*
 * Supplies the default styles of the Markdown renderer, the methods that derive a changed
 * configuration, and the hashes that go with equality. Each default is a function-local static
 * built on first use, and the default configuration copies the other defaults into itself. The
 * with-methods all go through one template that copies the whole configuration and assigns a
 * single field, so the source stays untouched and calls can be chained. The defaults are filled by
 * position, so they depend on the order of the fields in the header.
 */
#include "markdown/models/MarkdownRenderConfig.h"

#include "markdown/style/ColorTokens.h"
#include "markdown/style/Typography.h"

namespace vontel::markdown {

namespace {

constexpr int kCodeFontSize = 15;

// `field` is a pointer to the member to change. Its type and the value's are deduced separately,
// so the value only has to be assignable to the field.
template <typename Field, typename Value>
MarkdownRenderConfig replaced(const MarkdownRenderConfig& config, Field MarkdownRenderConfig::*field,
                              const Value& value) {
    MarkdownRenderConfig copy = config;
    copy.*field = value;
    return copy;
}

}  // namespace

// The reference points into this style and lives no longer than the style does.
const TextFonts& MarkdownHeadingTextStyle::fontsForLevel(int level) const {
    switch (level) {
    case 1: return h1Font;
    case 2: return h2Font;
    case 3: return h3Font;
    case 4: return h4Font;
    case 5: return h5Font;
    default: return h6Font;
    }
}

const MarkdownTextStyle& MarkdownRenderConfig::defaultBlockQuoteStyle() {
    // The language makes the first initialisation of a local static safe between threads, so the
    // parse thread and the main thread may both arrive here first.
    static const MarkdownTextStyle style{Typography::baseTextFonts(), ColorTokens::foregroundPrimary750()};
    return style;
}

const MarkdownHeadingTextStyle& MarkdownRenderConfig::defaultHeadingStyle() {
    // Level 1 is extra large and level 2 large; levels 3 to 6 share the medium fonts.
    static const MarkdownHeadingTextStyle style{
        Typography::extraLargeTextFonts(), Typography::largeTextFonts(),  Typography::mediumTextFonts(),
        Typography::mediumTextFonts(),     Typography::mediumTextFonts(), Typography::mediumTextFonts(),
        ColorTokens::foregroundPrimary750(),
    };
    return style;
}

const MarkdownTextStyle& MarkdownRenderConfig::defaultOrderedListStyle() {
    // Ordered lists take the 450 foreground, where paragraphs and quotes take 750.
    static const MarkdownTextStyle style{Typography::baseTextFonts(), ColorTokens::foregroundPrimary450()};
    return style;
}

const MarkdownTextStyle& MarkdownRenderConfig::defaultParagraphStyle() {
    static const MarkdownTextStyle style{Typography::baseTextFonts(), ColorTokens::foregroundPrimary750()};
    return style;
}

const MarkdownTableTextStyle& MarkdownRenderConfig::defaultTableStyle() {
    // Five colours of one type follow the fonts: header text, regular text, header background,
    // border, action button. The compiler would accept them in any order.
    static const MarkdownTableTextStyle style{
        Typography::smallTextFonts(),        ColorTokens::foregroundPrimary750(), ColorTokens::foregroundPrimary800(),
        ColorTokens::tableBackgroundHeader(), ColorTokens::strokeDefault250(),    ColorTokens::buttonForegroundRest(),
    };
    return style;
}

const MarkdownInlineTextStyle& MarkdownRenderConfig::defaultInlineStyle() {
    // The order is bold colour, link font and colour, then code font, text, background and
    // underline.
    static const MarkdownInlineTextStyle style{
        ColorTokens::foregroundPrimary750(),
        Typography::baseTextFonts().normal,
        ColorTokens::accent600(),
        Typography::monospacedSystemFont(kCodeFontSize, QFont::Normal),
        ColorTokens::foregroundPrimary750(),
        ColorTokens::tableBackgroundHeader(),
        ColorTokens::codeBlockForegroundHeader(),
    };
    return style;
}

const MarkdownRenderConfig& MarkdownRenderConfig::defaultConfig() {
    // The leading false turns text animation off, and std::nullopt stands for the standard text
    // menu. The first call also builds the defaults named here.
    static const MarkdownRenderConfig config{
        false,
        defaultBlockQuoteStyle(),
        defaultHeadingStyle(),
        defaultOrderedListStyle(),
        defaultParagraphStyle(),
        defaultTableStyle(),
        defaultInlineStyle(),
        std::nullopt,
        CitationConfig::defaultConfig(),
        CodeBlockConfig::defaultConfig(),
        defaultBlockSpacing,
    };
    return config;
}

MarkdownRenderConfig MarkdownRenderConfig::withShouldAnimateText(bool value) const {
    return replaced(*this, &MarkdownRenderConfig::shouldAnimateText, value);
}

MarkdownRenderConfig MarkdownRenderConfig::withBlockQuoteStyle(const MarkdownTextStyle& value) const {
    return replaced(*this, &MarkdownRenderConfig::blockQuoteStyle, value);
}

MarkdownRenderConfig MarkdownRenderConfig::withHeadingStyle(const MarkdownHeadingTextStyle& value) const {
    return replaced(*this, &MarkdownRenderConfig::headingStyle, value);
}

MarkdownRenderConfig MarkdownRenderConfig::withOrderedListStyle(const MarkdownTextStyle& value) const {
    return replaced(*this, &MarkdownRenderConfig::orderedListStyle, value);
}

MarkdownRenderConfig MarkdownRenderConfig::withParagraphStyle(const MarkdownTextStyle& value) const {
    return replaced(*this, &MarkdownRenderConfig::paragraphStyle, value);
}

MarkdownRenderConfig MarkdownRenderConfig::withTableStyle(const MarkdownTableTextStyle& value) const {
    return replaced(*this, &MarkdownRenderConfig::tableStyle, value);
}

MarkdownRenderConfig MarkdownRenderConfig::withInlineStyle(const MarkdownInlineTextStyle& value) const {
    return replaced(*this, &MarkdownRenderConfig::inlineStyle, value);
}

// Passing std::nullopt goes back to the standard menu.
MarkdownRenderConfig MarkdownRenderConfig::withTextContextMenu(const std::optional<TextContextMenu>& value) const {
    return replaced(*this, &MarkdownRenderConfig::textContextMenu, value);
}

MarkdownRenderConfig MarkdownRenderConfig::withBlockSpacing(qreal value) const {
    return replaced(*this, &MarkdownRenderConfig::blockSpacing, value);
}

// Replaces the nested configuration as a whole. To change only its theme, copy the present
// codeBlockConfig, set the theme there and pass the copy.
MarkdownRenderConfig MarkdownRenderConfig::withCodeBlockConfig(const CodeBlockConfig& value) const {
    return replaced(*this, &MarkdownRenderConfig::codeBlockConfig, value);
}

// Equal values must hash alike, so only what operator== compares may go into these hashes.
size_t qHash(const MarkdownTextStyle& style, size_t seed) {
    return qHashMulti(seed, style.textFonts, style.textColor);
}

size_t qHash(const MarkdownHeadingTextStyle& style, size_t seed) {
    // The result depends on the order of the arguments, so the same fonts on other levels normally
    // hash differently.
    return qHashMulti(seed, style.h1Font, style.h2Font, style.h3Font, style.h4Font, style.h5Font, style.h6Font,
                      style.textColor);
}

size_t qHash(const MarkdownTableTextStyle& style, size_t seed) {
    return qHashMulti(seed, style.textFonts, style.headerTextColor, style.regularTextColor,
                      style.headerBackgroundColor, style.borderColor, style.actionButtonColor);
}

size_t qHash(const MarkdownInlineTextStyle& style, size_t seed) {
    return qHashMulti(seed, style.boldTextColor, style.linkTextFont, style.linkTextColor, style.codeTextFont,
                      style.codeTextColor, style.codeBackgroundColor, style.codeUnderlineColor);
}

size_t qHash(const MarkdownRenderConfig& config, size_t seed) {
    // Each step's result seeds the next, so the fields hashed first still count in the final
    // value.
    seed = qHashMulti(seed, config.shouldAnimateText, config.blockQuoteStyle, config.headingStyle,
                      config.orderedListStyle, config.paragraphStyle, config.tableStyle, config.inlineStyle);
    // The 1 or 0 records whether a menu is present, so that an absent menu also leaves its mark on
    // the hash.
    seed = config.textContextMenu ? qHashMulti(seed, 1, *config.textContextMenu) : qHashMulti(seed, 0);
    return qHashMulti(seed, config.citationConfig, config.codeBlockConfig, config.blockSpacing);
}

}  // namespace vontel::markdown
