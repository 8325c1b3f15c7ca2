/*
 * Pins down how the render configuration behaves as a value: its defaults, its builders, its
 * equality and hashing, and the style sheets a code block theme yields. The builder tests start
 * from a fresh copy of the defaults, change a field and compare with another fresh copy, so they
 * lean on equality being by content. The theme tests ask a CodeBlockTheme for its HighlightColors
 * in light and dark and inspect the sheet and background that come back. Expected sizes and theme
 * positions are literals, so a deliberate change to a default must be made here as well.
 */
#include "markdown/models/CodeBlockConfig.h"
#include "markdown/models/HighlightThemeLibrary.h"
#include "markdown/models/MarkdownRenderConfig.h"
#include "markdown/models/TextContextMenu.h"
#include "markdown/style/ColorTokens.h"
#include "markdown/style/Typography.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QPixmap>

using namespace vontel::markdown;

namespace {

// Returns by value, so each call yields a separate object and no test can alter the defaults that
// another one compares against.
MarkdownRenderConfig defaults() {
    return MarkdownRenderConfig::defaultConfig();
}

}  // namespace

TEST(RenderConfigTest, DefaultsCarryTheDocumentedStyles) {
    // Binding the returned temporary to a const reference keeps it alive until the end of the
    // test.
    const MarkdownRenderConfig& config = defaults();
    EXPECT_FALSE(config.shouldAnimateText);
    EXPECT_FALSE(config.textContextMenu.has_value());
    EXPECT_EQ(config.blockSpacing, 30);
    EXPECT_EQ(config.paragraphStyle.textColor, ColorTokens::foregroundPrimary750());
    EXPECT_EQ(config.orderedListStyle.textColor, ColorTokens::foregroundPrimary450());
    EXPECT_EQ(config.tableStyle.regularTextColor, ColorTokens::foregroundPrimary800());
    EXPECT_EQ(config.inlineStyle.linkTextColor, ColorTokens::accent600());
    EXPECT_EQ(fontPointSize(config.tableStyle.textFonts.normal), 15);
    EXPECT_EQ(config.citationConfig, CitationConfig::defaultConfig());
    EXPECT_EQ(config.codeBlockConfig, CodeBlockConfig::defaultConfig());

    // Heading levels 3 to 6 look alike, and any other level takes h6.
    const MarkdownHeadingTextStyle& headings = config.headingStyle;
    EXPECT_EQ(fontPointSize(headings.fontsForLevel(1).normal), 28);
    EXPECT_EQ(fontPointSize(headings.fontsForLevel(2).normal), 24);
    // 0 and 7 lie just outside the valid heading levels on either side and must fall back to
    // h6Font instead of failing.
    for (int level : {3, 4, 5, 6, 0, 7}) {
        SCOPED_TRACE(level);
        EXPECT_EQ(headings.fontsForLevel(level), headings.h6Font);
        EXPECT_EQ(fontPointSize(headings.fontsForLevel(level).normal), 20);
    }
    // Inline code is smaller than the text around it, and monospaced.
    EXPECT_EQ(fontPointSize(config.inlineStyle.codeTextFont), 15);
    EXPECT_EQ(fontPointSize(config.paragraphStyle.textFonts.normal), 17);
    EXPECT_EQ(config.inlineStyle.linkTextFont, Typography::baseTextFonts().normal);
}

TEST(RenderConfigTest, BuildersReplaceOneFieldEach) {
    // Setting a field to the value it already has (30 is the default spacing) must give an equal
    // config, since equality looks at contents and not at whether a builder ran.
    EXPECT_EQ(defaults().withBlockSpacing(30), defaults());
    EXPECT_NE(defaults().withBlockSpacing(0), defaults());
    // Unequal configs may share a hash in principle; this asks that blockSpacing feeds the hash at
    // all, by taking two values that must not collide. Equal configs, as on the next line, have to
    // hash alike.
    EXPECT_NE(qHash(defaults().withBlockSpacing(0)), qHash(defaults()));
    EXPECT_EQ(qHash(defaults().withBlockSpacing(30)), qHash(defaults()));

    const MarkdownRenderConfig animated = defaults().withShouldAnimateText(true);
    EXPECT_NE(animated, defaults());
    EXPECT_EQ(animated.withShouldAnimateText(false), defaults());

    const MarkdownTextStyle red{Typography::smallTextFonts(), Color(QColor(Qt::red))};
    const MarkdownTableTextStyle table{Typography::baseTextFonts(), Color(QColor(Qt::red)), Color(QColor(Qt::red)),
                                       Color(QColor(Qt::red)), Color(QColor(Qt::red)), Color(QColor(Qt::red))};
    // The inline and heading styles start from their defaults and change a single colour, so the
    // checks below also show that one nested colour is enough to make two configs differ.
    MarkdownInlineTextStyle inlineStyle = MarkdownRenderConfig::defaultInlineStyle();
    inlineStyle.codeTextColor = Color(QColor(Qt::red));
    MarkdownHeadingTextStyle headings = MarkdownRenderConfig::defaultHeadingStyle();
    headings.textColor = Color(QColor(Qt::red));
    const CodeBlockConfig code{CodeBlockTheme::Named::xcode, std::nullopt, std::nullopt};
    // One group with one item, the smallest menu that fills each nesting level. The default config
    // has no menu at all, so any menu counts as a change.
    const TextContextMenu menu{{TextContextMenuGroup{QStringLiteral("G"), {}, false, {{"id", "Title", std::nullopt, {}}}}}};

    // One entry for each of the eight styles and settings replaced through a builder here. A new
    // builder of this kind needs an entry in this table and a matching call in the restoring chain
    // below.
    const std::pair<const char*, MarkdownRenderConfig> changes[] = {
        {"block quote", defaults().withBlockQuoteStyle(red)},
        {"heading", defaults().withHeadingStyle(headings)},
        {"ordered list", defaults().withOrderedListStyle(red)},
        {"paragraph", defaults().withParagraphStyle(red)},
        {"table", defaults().withTableStyle(table)},
        {"inline", defaults().withInlineStyle(inlineStyle)},
        {"context menu", defaults().withTextContextMenu(menu)},
        {"code block", defaults().withCodeBlockConfig(code)},
    };
    for (const auto& [name, changed] : changes) {
        SCOPED_TRACE(name);
        EXPECT_NE(changed, defaults());
        // Only the one field moved: everything else still matches the defaults.
        MarkdownRenderConfig restored = changed.withBlockQuoteStyle(defaults().blockQuoteStyle)
                                            .withHeadingStyle(defaults().headingStyle)
                                            .withOrderedListStyle(defaults().orderedListStyle)
                                            .withParagraphStyle(defaults().paragraphStyle)
                                            .withTableStyle(defaults().tableStyle)
                                            .withInlineStyle(defaults().inlineStyle)
                                            .withTextContextMenu(std::nullopt)
                                            .withCodeBlockConfig(defaults().codeBlockConfig);
        // The chain resets all eight fields from the table, so this equality rests on each
        // restoring call taking effect and on the fields it does not reset, such as blockSpacing,
        // shouldAnimateText and citationConfig, having kept their defaults.
        EXPECT_EQ(restored, defaults());
    }
    // Being different from the defaults is not enough: the stored value must be the very one
    // handed in.
    EXPECT_EQ(defaults().withParagraphStyle(red).paragraphStyle, red);
    EXPECT_EQ(defaults().withTextContextMenu(menu).textContextMenu, std::optional<TextContextMenu>(menu));

    // Here the field is assigned directly instead of through a builder. The configs can differ
    // only if citations are enabled by default.
    MarkdownRenderConfig noCitations = defaults();
    noCitations.citationConfig.isEnabled = false;
    EXPECT_NE(noCitations, defaults());
}

TEST(TextContextMenuTest, ImagesTakeNoPartInEquality) {
    // QPixmap needs a running QGuiApplication, so this test depends on one having been created
    // before it starts.
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::red);
    const TextContextMenuItem plain{"copy", "Copy", QStringLiteral("sub"), {}};
    const TextContextMenuItem withImage{"copy", "Copy", QStringLiteral("sub"), QIcon(pixmap)};
    EXPECT_EQ(plain, withImage);
    EXPECT_EQ(qHash(plain), qHash(withImage));
    // The extra parentheses keep the commas inside the braces from being read as separators
    // between macro arguments.
    EXPECT_NE(plain, (TextContextMenuItem{"copy", "Copy", QString(), {}}));
    // A subtitle that is present but holds a null string is not the same as no subtitle: the
    // optional's state counts, not just its text.
    EXPECT_NE((TextContextMenuItem{"copy", "Copy", QString(), {}}), (TextContextMenuItem{"copy", "Copy", std::nullopt, {}}));

    const TextContextMenuGroup first{std::nullopt, {}, true, {plain}};
    const TextContextMenuGroup second{QStringLiteral("More"), QIcon(pixmap), false, {plain}};
    // The images differ at both levels, on the group and on the item inside it, and neither may
    // affect the result.
    EXPECT_EQ(first, (TextContextMenuGroup{std::nullopt, QIcon(pixmap), true, {withImage}}));
    // The same groups in another order make another menu.
    EXPECT_NE((TextContextMenu{{first, second}}), (TextContextMenu{{second, first}}));
    EXPECT_EQ(qHash(TextContextMenu{{first, second}}), qHash(TextContextMenu{{first, second}}));
}

TEST(CodeBlockConfigTest, BuiltInStyleSheetIsExact) {
    // The seven rules, written out from their selectors and colours: each selector on its own
    // line, an empty line between rules except after the fourth and the fifth, no final break.
    const std::pair<QStringList, const char*> rules[] = {
        {{"code"}, "#FCFAF7"},
        {{".hljs-comment", ".hljs-meta"}, "#AA9C87"},
        {{".hljs-built_in", ".hljs-class .hljs-title"}, "#FFC42F"},
        {{".hljs-doctag", ".hljs-formula", ".hljs-keyword", ".hljs-literal"}, "#67ABF1"},
        {{".hljs-addition", ".hljs-attribute", ".hljs-meta-string", ".hljs-regexp", ".hljs-string"}, "#00B360"},
        {{".hljs-attr", ".hljs-number", ".hljs-selector-attr", ".hljs-selector-class", ".hljs-selector-pseudo",
          ".hljs-template-variable", ".hljs-type", ".hljs-variable"},
         "#F96C00"},
        {{".hljs-bullet", ".hljs-link", ".hljs-selector-id", ".hljs-symbol", ".hljs-title"}, "#E3B5FA"},
    };
    QString expected;
    for (size_t i = 0; i < std::size(rules); ++i) {
        // Index i names the rule about to be added, so 4 and 5 are the gaps after the fourth and
        // the fifth rule, which get a single line break.
        if (i > 0)
            expected += (i == 4 || i == 5) ? QStringLiteral("\n") : QStringLiteral("\n\n");
        expected += rules[i].first.join(QStringLiteral(",\n")) + QStringLiteral(" {\ncolor: ") +
                    QLatin1String(rules[i].second) + QStringLiteral("\n}");
    }
    EXPECT_EQ(CodeBlockTheme::builtInStyleSheet(), expected);
    // The selectors with their separators take 416 characters, the seven rule bodies 19 each
    // (133), and the gaps 4 * 2 + 2 * 1 = 10, which makes 559. This guards against the expected
    // text and the sheet being changed together by accident.
    EXPECT_EQ(expected.size(), 559);
}

TEST(CodeBlockConfigTest, HandsTheHighlighterTheRightColourSet) {
    const CodeBlockConfig& config = CodeBlockConfig::defaultConfig();
    EXPECT_EQ(config.backgroundColor, std::optional<Color>(ColorTokens::codeBlockBackground750()));
    EXPECT_FALSE(config.foregroundColor.has_value());
    const HighlightColors light = config.theme.highlightColors(AppAppearance::light);
    // The built-in theme has one sheet for both appearances, unlike the named themes tried below.
    EXPECT_EQ(light, config.theme.highlightColors(AppAppearance::dark));
    EXPECT_EQ(light.styleSheet, CodeBlockTheme::builtInStyleSheet());
    // The built-in rules set only text colours, so no background can come out of them; the default
    // config carries its own in backgroundColor.
    EXPECT_TRUE(light.background.isEmpty());

    // The first argument is the light sheet and the second the dark one; swapping them would still
    // compile, as both are strings.
    const CodeBlockTheme custom = CodeBlockTheme::custom(QStringLiteral("A"), QStringLiteral("B"));
    EXPECT_EQ(custom.highlightColors(AppAppearance::light).styleSheet, QStringLiteral("A"));
    EXPECT_EQ(custom.highlightColors(AppAppearance::dark).styleSheet, QStringLiteral("B"));

    const CodeBlockTheme xcode = CodeBlockTheme::Named::xcode;
    // The index follows the position in Named, so inserting a theme before xcode shifts this
    // number.
    EXPECT_EQ(xcode.index(), 29);
    const HighlightColors xcodeLight = xcode.highlightColors(AppAppearance::light);
    EXPECT_TRUE(xcodeLight.styleSheet.contains(QStringLiteral("XCode style")));
    EXPECT_EQ(xcodeLight.background, QStringLiteral("#fff"));
    EXPECT_NE(xcode.highlightColors(AppAppearance::dark).styleSheet, xcodeLight.styleSheet);
    // The enum value is wrapped explicitly because a member function cannot be called on the
    // enumerator itself.
    EXPECT_TRUE(CodeBlockTheme(CodeBlockTheme::Named::a11y).highlightColors(AppAppearance::dark)
                    .styleSheet.contains(QStringLiteral("a11y-dark")));
}

TEST(CodeBlockConfigTest, EveryNamedThemeShipsBothVariants) {
    // The cast relies on the Named values running from 0 without gaps up to kNamedCount - 1.
    for (int index = 0; index < CodeBlockTheme::kNamedCount; ++index) {
        const CodeBlockTheme theme = static_cast<CodeBlockTheme::Named>(index);
        SCOPED_TRACE(theme.fileName().toStdString());
        EXPECT_EQ(theme.index(), index);
        for (AppAppearance scheme : {AppAppearance::light, AppAppearance::dark}) {
            const HighlightColors colors = theme.highlightColors(scheme);
            // A keyword rule shows that a real highlighting sheet was loaded, not an empty or
            // missing one; the trace names the theme that fails.
            EXPECT_TRUE(colors.styleSheet.contains(QStringLiteral(".hljs-keyword")));
            EXPECT_FALSE(colors.background.isEmpty());
        }
    }
    // The background must come from the .hljs rule itself. The earlier .hljs-keyword rule has one
    // too, and a search for the first background would return red instead of #123.
    EXPECT_EQ(HighlightThemeLibrary::background(QStringLiteral(".hljs-keyword { background: red }\n.hljs{color:#000;background:#123}")),
              QStringLiteral("#123"));
}

TEST(CodeBlockConfigTest, ThemeEqualityAndHashing) {
    const CodeBlockTheme a = CodeBlockTheme::custom(QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_EQ(a, CodeBlockTheme::custom(QStringLiteral("x"), QStringLiteral("y")));
    EXPECT_EQ(qHash(a), qHash(CodeBlockTheme::custom(QStringLiteral("x"), QStringLiteral("y"))));
    EXPECT_NE(a, CodeBlockTheme::custom(QStringLiteral("x"), QStringLiteral("z")));
    // Custom themes come after the named ones: xcode has 29, and a custom theme has 30 whatever
    // its sheets hold.
    EXPECT_EQ(a.index(), 30);
    const CodeBlockTheme named = CodeBlockTheme::Named::github;
    // Carries the same two sheets as the named theme, yet must not equal it: which kind of theme
    // it is counts as well as what it yields.
    const CodeBlockTheme lookalike = CodeBlockTheme::custom(named.highlightColors(AppAppearance::light).styleSheet,
                                                            named.highlightColors(AppAppearance::dark).styleSheet);
    EXPECT_NE(named, lookalike);
    EXPECT_EQ(named, CodeBlockTheme(CodeBlockTheme::Named::github));
    EXPECT_NE(named, CodeBlockTheme(CodeBlockTheme::Named::google));
}
