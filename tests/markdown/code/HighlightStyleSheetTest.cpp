/*
 * Checks how HighlightStyleSheet parses theme CSS and resolves the style of a token. A token is
 * given as a path of elements from the root down to its innermost span, and styleOf applies
 * matching rules and inheritance along it. The shipped themes and the built-in sheet are checked
 * for usable colours, a handwritten sheet for the cascade, and the rest covers single colour
 * values and malformed input.
 */
#include "markdown/models/CodeBlockConfig.h"
#include "markdown/models/HighlightStyleSheet.h"
#include "markdown/models/HighlightThemeLibrary.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vontel::markdown;

namespace {

using Element = HighlightStyleSheet::Element;

// Builds the path styleOf expects: the root elements, then one span per class list, outermost
// first. The last element is the one whose style is asked for, so {{"hljs-meta"}, {"hljs-string"}}
// means a string inside a meta span.
std::vector<Element> tokenPath(std::initializer_list<QStringList> spans) {
    std::vector<Element> path = HighlightStyleSheet::rootPath();
    for (const QStringList& classes : spans)
        path.push_back({QStringLiteral("span"), classes});
    return path;
}

}  // namespace

TEST(HighlightStyleSheetTest, EveryShippedThemeResolvesABaseColourAndABackground) {
    for (int index = 0; index < CodeBlockTheme::kNamedCount; ++index) {
        // The cast relies on the named themes being numbered from 0 to kNamedCount - 1 without
        // gaps.
        const CodeBlockTheme theme(static_cast<CodeBlockTheme::Named>(index));
        for (AppAppearance scheme : {AppAppearance::light, AppAppearance::dark}) {
            SCOPED_TRACE(theme.fileName().toStdString() + (scheme == AppAppearance::dark ? " dark" : " light"));
            const HighlightColors colors = theme.highlightColors(scheme);
            ASSERT_FALSE(colors.styleSheet.isEmpty());
            const HighlightStyleSheet sheet = HighlightStyleSheet::parse(colors.styleSheet);
            // These stop the test because the lines below dereference both values.
            ASSERT_TRUE(sheet.baseColor().has_value());
            ASSERT_TRUE(sheet.background().has_value());
            EXPECT_TRUE(sheet.baseColor()->isValid());
            EXPECT_TRUE(sheet.background()->isValid());
            // Keywords stand out from plain text in every theme.
            const auto keyword = sheet.styleOf(tokenPath({{QStringLiteral("hljs-keyword")}}));
            // A theme may set keywords apart by weight alone, so bold in the base colour passes
            // too.
            EXPECT_TRUE(keyword.color != sheet.baseColor() || keyword.bold.value_or(false));
            // The dark variant is darker than its text, the light one lighter.
            const bool darkBackground = sheet.background()->lightnessF() < sheet.baseColor()->lightnessF();
            // Compares the two lightness values with each other, not with a fixed limit, so a
            // mid-grey background counts as dark as long as its text is lighter.
            EXPECT_EQ(darkBackground, scheme == AppAppearance::dark);
        }
    }
}

TEST(HighlightStyleSheetTest, TheBuiltInSheetGivesTheCodeColourAndSevenTokenColours) {
    const HighlightStyleSheet sheet = HighlightStyleSheet::parse(CodeBlockTheme::builtInStyleSheet());
    EXPECT_EQ(sheet.baseColor(), QColor(0xFC, 0xFA, 0xF7));
    EXPECT_FALSE(sheet.background().has_value());
    struct Case {
        std::initializer_list<QStringList> spans;
        QColor color;
    };
    // A title takes its colour from the span around it: one inside hljs-class and one inside
    // hljs-function differ. Parameters have the base colour, yet a string inside them keeps the
    // string colour, because the innermost span with a colour of its own decides.
    const Case cases[] = {
        {{{"hljs-comment"}}, QColor(0xAA, 0x9C, 0x87)},
        {{{"hljs-class"}, {"hljs-title"}}, QColor(0xFF, 0xC4, 0x2F)},
        {{{"hljs-function"}, {"hljs-title"}}, QColor(0xE3, 0xB5, 0xFA)},
        {{{"hljs-keyword"}}, QColor(0x67, 0xAB, 0xF1)},
        {{{"hljs-string"}}, QColor(0x00, 0xB3, 0x60)},
        {{{"hljs-number"}}, QColor(0xF9, 0x6C, 0x00)},
        {{{"hljs-params"}}, QColor(0xFC, 0xFA, 0xF7)},
        {{{"hljs-function"}, {"hljs-params"}, {"hljs-string"}}, QColor(0x00, 0xB3, 0x60)},
    };
    for (const Case& c : cases) {
        const auto path = tokenPath(c.spans);
        SCOPED_TRACE(path.back().classes.join(u' ').toStdString());
        EXPECT_EQ(sheet.styleOf(path).color, c.color);
    }
}

TEST(HighlightStyleSheetTest, CascadeFollowsSpecificityOrderAndInheritance) {
    // Some rules here must leave no trace: the one inside the comment, the ::selection pair and
    // the @media block. The pre code.hljs rule does match the root but sets no colour, so .hljs
    // still supplies #333.
    const HighlightStyleSheet sheet = HighlightStyleSheet::parse(QStringLiteral(R"css(
/* a comment { color: red } */
pre code.hljs { display: block; padding: 1em }
.hljs { color: #333; background: #fafafa url(x.png) }
.hljs-title { color: #111 }
.hljs-title.class_, .hljs-title.function_ { color: #0a0 }
.hljs-meta .hljs-string { color: rgb(0, 0, 255) }
.hljs-string { color: #c00 }
.hljs-addition { background-color: #dfd }
.hljs-comment { color: #4448; font-style: italic; font-weight: 700 }
.hljs-operator { opacity: 0.5; color: #000 }
.hljs-keyword { color: #00f !important; text-decoration: underline }
.hljs::selection, .hljs ::selection { color: red }
@media screen and (-ms-high-contrast: active) { .hljs-keyword { color: highlight } }
.xml .hljs-tag { color: navy }
.hljs-doctag > .hljs-type { color: #ff0 }
)css"));
    using Style = HighlightStyleSheet::Style;
    const QColor page(0xFA, 0xFA, 0xFA);
    // Builds an expected style from a colour and the page background, which tokens without a
    // background of their own take over. Whole styles are compared, so a case names only what
    // differs, and a stray bold or underline fails it.
    auto style = [&](const QColor& color, const std::function<void(Style&)>& more = {}) {
        Style s;
        s.color = color;
        s.background = page;
        if (more)
            more(s);
        return s;
    };
    struct Case {
        const char* name;
        std::vector<Element> path;
        Style expected;
    };
    // The meta string is blue although .hljs-string comes later, since two classes outweigh one.
    // #4448 doubles each digit, giving 44 44 44 with alpha 88, and weight 700 counts as bold.
    // Opacity stays a separate value and leaves the colour's alpha alone. The xml path is written
    // out because the rule needs that class on the code element. The grandchild misses the > rule
    // and falls back to the inherited #333.
    const Case cases[] = {
        {"root", HighlightStyleSheet::rootPath(), style(QColor(0x33, 0x33, 0x33))},
        {"plain title", tokenPath({{"hljs-title"}}), style(QColor(0x11, 0x11, 0x11))},
        {"compound wins by specificity", tokenPath({{"hljs-title", "function_"}}), style(QColor(0, 0xAA, 0))},
        {"descendant wins over later single class", tokenPath({{"hljs-meta"}, {"hljs-string"}}),
         style(QColor(0, 0, 255))},
        {"string alone", tokenPath({{"hljs-string"}}), style(QColor(0xCC, 0, 0))},
        {"background passes down", tokenPath({{"hljs-addition"}, {"hljs-string"}}),
         style(QColor(0xCC, 0, 0), [](Style& s) { s.background = QColor(0xDD, 0xFF, 0xDD); })},
        {"short hex with alpha, italic, bold", tokenPath({{"hljs-comment"}}),
         style(QColor(0x44, 0x44, 0x44, 0x88), [](Style& s) { s.italic = s.bold = true; })},
        {"opacity", tokenPath({{"hljs-operator"}}), style(QColor(0, 0, 0), [](Style& s) { s.opacity = 0.5; })},
        {"important and underline; media and selection skipped", tokenPath({{"hljs-keyword"}}),
         style(QColor(0, 0, 255), [](Style& s) { s.underline = true; })},
        {"language class of the root", {{"pre", {}}, {"code", {"hljs", "xml"}}, {"span", {"hljs-tag"}}},
         style(QColor(Qt::darkBlue))},
        {"child combinator, child", tokenPath({{"hljs-doctag"}, {"hljs-type"}}), style(QColor(0xFF, 0xFF, 0))},
        {"child combinator, grandchild", tokenPath({{"hljs-doctag"}, {"hljs-x"}, {"hljs-type"}}),
         style(QColor(0x33, 0x33, 0x33))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sheet.styleOf(c.path), c.expected);
    }
}

TEST(HighlightStyleSheetTest, ColourValues) {
    struct Case {
        const char* text;
        std::optional<QColor> color;
    };
    // Short forms double each digit, so #abcd is AA BB CC with alpha DD. In eight digits CSS puts
    // alpha last, while QColor's own string format puts it first, so #A1B2C380 cannot simply be
    // handed to QColor. Text that names no single colour, such as inherit or a gradient, gives
    // nullopt.
    const Case cases[] = {
        {"#abc", QColor(0xAA, 0xBB, 0xCC)},
        {"#abcd", QColor(0xAA, 0xBB, 0xCC, 0xDD)},
        {"#A1B2C3", QColor(0xA1, 0xB2, 0xC3)},
        {"#A1B2C380", QColor(0xA1, 0xB2, 0xC3, 0x80)},
        {"white", QColor(Qt::white)},
        {"rgb(255, 0, 0)", QColor(255, 0, 0)},
        {"rgba(0, 0, 255, 0)", QColor(0, 0, 255, 0)},
        {"transparent", QColor(Qt::transparent)},
        {"#12", std::nullopt},
        {"inherit", std::nullopt},
        {"linear-gradient(160deg, #652487 0%, #443ac3 35%)", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HighlightStyleSheet::parseColor(QString::fromLatin1(c.text)), c.color);
    }
}

TEST(HighlightStyleSheetTest, BrokenSheetsGiveWhatTheyCanWithoutFailing) {
    // Only requires that parsing ends and the base colour can be asked for; what each broken sheet
    // yields is left open, apart from the @import case below.
    for (const char* css : {"", "}}}", ".hljs { color: #123", "@import url(x.css); .hljs { color: #123 }",
                            "/* open comment .hljs { color: #123 }", ".hljs {{ color: red }"}) {
        SCOPED_TRACE(css);
        const HighlightStyleSheet sheet = HighlightStyleSheet::parse(QString::fromLatin1(css));
        (void)sheet.baseColor();
    }
    // The @import is skipped up to its semicolon and the rule after it still counts; #123 widens
    // to 11 22 33.
    EXPECT_EQ(HighlightStyleSheet::parse(QStringLiteral("@import url(x.css); .hljs { color: #123 }")).baseColor(),
              QColor(0x11, 0x22, 0x33));
}
