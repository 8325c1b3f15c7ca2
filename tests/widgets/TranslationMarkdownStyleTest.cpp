/*
 * Checks the render configuration that TranslationMarkdownStyle::renderConfig builds: fonts,
 * colours, citation and code block settings, block spacing and the animation flag. Two helpers
 * carry the repeated comparisons: one holds a markdown colour against a theme token in both
 * appearances, the other checks the faces and line metrics of a font set. Each test builds its own
 * configuration, so no state passes between tests. The last one compares two whole configurations,
 * which is why the others may pass either value of the flag.
 */
#include "widgets/theme/Theme.h"
#include "widgets/translation/TranslationMarkdownStyle.h"

#include "markdown/citation/CitationCoder.h"
#include "markdown/models/CodeBlockConfig.h"

#include <gtest/gtest.h>

using namespace vontel::widgets;
using vontel::markdown::AppAppearance;
using vontel::markdown::MarkdownRenderConfig;
using vontel::markdown::TextFonts;

namespace {

// The two colour types differ: the markdown one is resolved for an appearance, the token has a
// separate accessor for each. Comparing both sides catches a colour that is right in light only.
void expectToken(const vontel::markdown::Color& actual, const Color& token) {
    EXPECT_EQ(actual.resolved(AppAppearance::light), token.light());
    EXPECT_EQ(actual.resolved(AppAppearance::dark), token.dark());
}

void expectFonts(const TextFonts& fonts, int size, QFont::Weight weight, qreal lineHeight) {
    EXPECT_EQ(fonts.normal.pixelSize(), size);
    EXPECT_EQ(fonts.normal.weight(), weight);
    // The three optional faces are dereferenced below, so an absent one has to end the helper
    // here. The assertion returns from this helper only; the caller's loop still goes on to its
    // next row.
    ASSERT_TRUE(fonts.bold && fonts.italic && fonts.boldItalic);
    EXPECT_EQ(fonts.bold->weight(), QFont::DemiBold) << "the bold face is semibold at every size";
    EXPECT_EQ(fonts.bold->pixelSize(), size);
    EXPECT_TRUE(fonts.italic->italic());
    EXPECT_EQ(fonts.italic->weight(), weight);
    EXPECT_TRUE(fonts.boldItalic->italic());
    EXPECT_EQ(fonts.boldItalic->weight(), QFont::DemiBold);
    EXPECT_EQ(fonts.preferredLetterSpacing, 0.0);
    EXPECT_EQ(fonts.preferredLineHeight, lineHeight);
}

} // namespace

TEST(TranslationMarkdownStyle, FontsOfEveryTextStyle) {
    const MarkdownRenderConfig config = TranslationMarkdownStyle::renderConfig(true);
    struct FontCase {
        const char* name;
        // A reference into the configuration, not a copy, so the configuration has to outlive the
        // table.
        const TextFonts& fonts;
        int size;
        QFont::Weight weight;
        qreal lineHeight;
    };
    const FontCase cases[] = {
        {"paragraph", config.paragraphStyle.textFonts, 14, QFont::Normal, 20},
        {"block quote", config.blockQuoteStyle.textFonts, 14, QFont::Normal, 20},
        {"ordered list", config.orderedListStyle.textFonts, 14, QFont::Normal, 20},
        {"h1", config.headingStyle.h1Font, 22, QFont::DemiBold, 28},
        {"h2", config.headingStyle.h2Font, 18, QFont::DemiBold, 24},
        {"h3", config.headingStyle.h3Font, 16, QFont::DemiBold, 22},
        {"h4", config.headingStyle.h4Font, 14, QFont::DemiBold, 20},
        {"h5", config.headingStyle.h5Font, 14, QFont::DemiBold, 20},
        {"h6", config.headingStyle.h6Font, 14, QFont::DemiBold, 20},
        {"table", config.tableStyle.textFonts, 13, QFont::Normal, 18},
    };
    for (const FontCase& c : cases) {
        // Names the table row in a failure message, since every row fails on the same lines of
        // expectFonts.
        SCOPED_TRACE(c.name);
        expectFonts(c.fonts, c.size, c.weight, c.lineHeight);
    }
    // Links and citations must use the paragraph's normal face; comparing the whole font also
    // catches a change in family or style, not just in size.
    EXPECT_EQ(config.inlineStyle.linkTextFont, config.paragraphStyle.textFonts.normal);
    EXPECT_EQ(config.citationConfig.font, config.paragraphStyle.textFonts.normal);
    EXPECT_EQ(config.inlineStyle.codeTextFont.pixelSize(), 13);
    EXPECT_EQ(config.inlineStyle.codeTextFont.styleHint(), QFont::Monospace);
    EXPECT_EQ(config.inlineStyle.codeTextFont.weight(), QFont::Normal);
}

TEST(TranslationMarkdownStyle, ColoursAreTheThemeTokensInBothAppearances) {
    const MarkdownRenderConfig config = TranslationMarkdownStyle::renderConfig(false);
    expectToken(config.blockQuoteStyle.textColor, Theme::Neutral::textLow());
    expectToken(config.headingStyle.textColor, Theme::Neutral::textHigh());
    expectToken(config.paragraphStyle.textColor, Theme::Neutral::textHigh());
    expectToken(config.orderedListStyle.textColor, Theme::Neutral::textHigh());
    expectToken(config.tableStyle.headerTextColor, Theme::Neutral::textHigh());
    expectToken(config.tableStyle.regularTextColor, Theme::Neutral::textHigh());
    expectToken(config.tableStyle.headerBackgroundColor, Theme::Neutral::bgElement());
    expectToken(config.tableStyle.borderColor, Theme::Neutral::borderStrong());
    expectToken(config.tableStyle.actionButtonColor, Theme::Blue::textLow());
    expectToken(config.inlineStyle.boldTextColor, Theme::Neutral::textHigh());
    expectToken(config.inlineStyle.linkTextColor, Theme::Blue::textLow());
    expectToken(config.inlineStyle.codeTextColor, Theme::Neutral::textHigh());
    expectToken(config.inlineStyle.codeBackgroundColor, Theme::Neutral::bgElement());
    expectToken(config.inlineStyle.codeUnderlineColor, Theme::Neutral::borderStrong());
    expectToken(config.citationConfig.textColor, Theme::Neutral::textHigh());
    expectToken(config.citationConfig.backgroundColor, Theme::Neutral::bgElement());
}

TEST(TranslationMarkdownStyle, NoCitationsNoMenuDefaultCodeBlocksAndTwelvePointsBetweenBlocks) {
    const MarkdownRenderConfig config = TranslationMarkdownStyle::renderConfig(false);
    EXPECT_FALSE(config.citationConfig.isEnabled);
    // Citations are off, yet the coder must still equal the default one.
    EXPECT_EQ(config.citationConfig.coder, vontel::markdown::CitationCoder::defaultCoder());
    EXPECT_FALSE(config.textContextMenu.has_value());
    EXPECT_EQ(config.codeBlockConfig, vontel::markdown::CodeBlockConfig::defaultConfig());
    EXPECT_EQ(config.blockSpacing, 12.0);
}

TEST(TranslationMarkdownStyle, AnimationIsTheOnlyDifference) {
    const MarkdownRenderConfig still = TranslationMarkdownStyle::renderConfig(false);
    const MarkdownRenderConfig animated = TranslationMarkdownStyle::renderConfig(true);
    EXPECT_FALSE(still.shouldAnimateText);
    EXPECT_TRUE(animated.shouldAnimateText);
    // Once the flag is made equal, the two configurations must match as a whole, so a renderConfig
    // that let its argument change another compared field would fail here.
    EXPECT_EQ(still.withShouldAnimateText(true), animated);
}
