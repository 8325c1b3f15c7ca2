/*
 * Turns the theme's colours and a small table of font sizes into the configuration that the
 * Markdown renderer takes. Each row of the table becomes a full set of four faces through
 * textFonts(), and each theme colour is converted once and then shared by the styles that use it.
 * The style structs are filled by position, so the order of the values matters: swapping two
 * colours would still compile.
 */
#include "widgets/translation/TranslationMarkdownStyle.h"

#include "markdown/citation/CitationCoder.h"
#include "markdown/models/CodeBlockConfig.h"
#include "markdown/style/Typography.h"
#include "widgets/theme/Theme.h"

#include <QtMath>

namespace vontel::widgets {

namespace {

struct FontSet {
    qreal size;
    QFont::Weight weight;
    qreal lineHeight;
};

// Each row reads size, weight, line height, so body text is 14 points on a 20 point line.
constexpr FontSet kBody{14, QFont::Normal, 20};
constexpr FontSet kHeading1{22, QFont::DemiBold, 28};
constexpr FontSet kHeading2{18, QFont::DemiBold, 24};
constexpr FontSet kHeading3{16, QFont::DemiBold, 22};
// The same size and line height as body text; only the weight sets these headings apart.
constexpr FontSet kHeadings4to6{14, QFont::DemiBold, 20};
constexpr FontSet kTable{13, QFont::Normal, 18};
constexpr int kCodeFontSize = 13;

// Passes on both variants of the token instead of the one in force now, so a configuration already
// built holds the colours for either appearance.
markdown::Color markdownColor(const Color& token) { return markdown::Color::dynamic(token.light(), token.dark()); }

markdown::TextFonts fontsOf(const FontSet& set) { return TranslationMarkdownStyle::textFonts(set.size, set.weight, set.lineHeight); }

// Works on a copy, so the upright face passed in stays upright.
QFont italicOf(const QFont& font) {
    QFont italic = font;
    italic.setItalic(true);
    return italic;
}

} // namespace

markdown::TextFonts TranslationMarkdownStyle::textFonts(qreal size, QFont::Weight weight, qreal lineHeight) {
    // The system font is asked for in whole points, so a size of 13.5 becomes 14. The line height
    // is not rounded.
    const int points = qRound(size);
    markdown::TextFonts fonts;
    fonts.normal = markdown::Typography::systemFont(points, weight);
    // Bold is semibold whatever the weight passed in. For headings, which are semibold already,
    // the bold face equals the normal one and bold words do not stand out by weight.
    fonts.bold = markdown::Typography::systemFont(points, QFont::DemiBold);
    fonts.italic = italicOf(fonts.normal);
    // Reads the bold face through its optional, so it has to come after the line that sets it.
    fonts.boldItalic = italicOf(*fonts.bold);
    fonts.preferredLetterSpacing = 0;
    fonts.preferredLineHeight = lineHeight;
    return fonts;
}

// Only the animation flag depends on the argument, so two configurations built with different
// flags have the same fonts, colours and spacing.
markdown::MarkdownRenderConfig TranslationMarkdownStyle::renderConfig(bool animatesText) {
    const markdown::TextFonts body = fontsOf(kBody);
    const markdown::Color textHigh = markdownColor(Theme::Neutral::textHigh());
    const markdown::Color textLow = markdownColor(Theme::Neutral::textLow());
    const markdown::Color bgElement = markdownColor(Theme::Neutral::bgElement());
    const markdown::Color borderStrong = markdownColor(Theme::Neutral::borderStrong());
    const markdown::Color blueTextLow = markdownColor(Theme::Blue::textLow());

    markdown::MarkdownRenderConfig config;
    config.shouldAnimateText = animatesText;
    config.blockQuoteStyle = {body, textLow};
    // One set of fonts for each level from 1 to 6, then the colour they share. Levels 4, 5 and 6
    // look alike.
    config.headingStyle = {fontsOf(kHeading1),     fontsOf(kHeading2),     fontsOf(kHeading3),
                           fontsOf(kHeadings4to6), fontsOf(kHeadings4to6), fontsOf(kHeadings4to6),
                           textHigh};
    config.orderedListStyle = {body, textHigh};
    config.paragraphStyle = {body, textHigh};
    config.tableStyle = {fontsOf(kTable), textHigh, textHigh, bgElement, borderStrong, blueTextLow};
    // Inline code has its own monospaced face at 13 points, one less than the body text around it.
    config.inlineStyle = {textHigh,
                          body.normal,
                          blueTextLow,
                          markdown::Typography::monospacedSystemFont(kCodeFontSize, QFont::Normal),
                          textHigh,
                          bgElement,
                          borderStrong};
    config.textContextMenu = std::nullopt;
    config.citationConfig = {false, markdown::CitationCoder::defaultCoder(), body.normal, textHigh, bgElement};
    config.codeBlockConfig = markdown::CodeBlockConfig::defaultConfig();
    config.blockSpacing = kBlockSpacing;
    return config;
}

} // namespace vontel::widgets
