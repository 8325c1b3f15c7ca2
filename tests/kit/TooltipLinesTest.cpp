/*
 * Checks how tooltip text is broken into lines and how a bubble's width follows from those breaks.
 * The line breaker takes its measure as a function, so the first two tests pass a count of
 * characters and their expected lines can be checked by counting. The last test uses a real font's
 * metrics instead, where a host name that may not be split pushes the bubble past its cap.
 */
#include "kit/settings/SystemFont.h"
#include "kit/tooltip/GlassTooltipBubble.h"
#include "kit/tooltip/TooltipLines.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace vontel::kit;

namespace {

// One point per character, so a line's width is its length.
qreal perCharacter(QStringView text) { return qreal(text.size()); }

// One text with the width it is broken at, in characters, and the lines expected; the name only
// labels a failure.
struct Case {
    const char* name;
    QString text;
    qreal width;
    QStringList lines;
};

} // namespace

TEST(TooltipLinesTest, AddressesAndPathsBreakOnlyBeforeTheirSlashesOrNotAtAll) {
    const QString gemini = QStringLiteral("https://generativelanguage.googleapis.com/v1beta/openai/");
    const std::vector<Case> cases = {
        {"plain words wrap between words", QStringLiteral("The custom endpoint needs a model name."), 20,
         {"The custom endpoint", "needs a model name."}},
        {"an address that fits goes whole to the next line", QStringLiteral("Endpoint: https://a.example.com/v1"), 25,
         {"Endpoint:", "https://a.example.com/v1"}},
        {"a path that fits whole is not broken after a slash",
         QStringLiteral("Vontel appends /chat/completions itself."), 20,
         {"Vontel appends", "/chat/completions", "itself."}},
        {"a path wider than the line breaks before a slash", QStringLiteral("/chat/completions"), 10,
         {"/chat", "/completions"}},
        {"the host stays whole and the scheme stays with it", QStringLiteral("Endpoint: ") + gemini, 20,
         {"Endpoint:", "https://generativelanguage.googleapis.com", "/v1beta/openai/"}},
        {"a closing slash stays on its segment", QStringLiteral("/v1beta/openai/"), 8, {"/v1beta", "/openai/"}},
        {"segments that fit share a line", QStringLiteral("https://h.io/a/b/c/d/e/f"), 16, {"https://h.io/a/b", "/c/d/e/f"}},
        {"a home path", QStringLiteral("Stored in ~/.config/Vontel/Vontel.conf"), 16,
         {"Stored in", "~/.config/Vontel", "/Vontel.conf"}},
        {"Chinese breaks between ideographs", QStringLiteral("自定义接口必须填写模型名称"), 5,
         {"自定义接口", "必须填写模", "型名称"}},
        {"a path inside Chinese text keeps to its own rules", QStringLiteral("会自动加上 /chat/completions。"), 12,
         {"会自动加上", "/chat", "/completions。"}},
        {"a plain word wider than the line breaks between letters", QStringLiteral("abcdefghij"), 4,
         {"abcd", "efgh", "ij"}},
        {"an empty text is one empty line", QString(), 10, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TooltipLines::lines(c.text, c.width, perCharacter), c.lines);
    }
}

TEST(TooltipLinesTest, TheWidestLineIsWiderThanTheLineOnlyForASegmentNoBreakMaySplit) {
    // The scheme and host together are 41 characters and have no break inside them, so the result
    // is 41 although the line allows 20.
    EXPECT_EQ(TooltipLines::widestLine(QStringLiteral("Endpoint: https://generativelanguage.googleapis.com/v1"), 20,
                                       perCharacter),
              41);
    // Both lines of this text, "The custom endpoint" and "needs a model name.", are 19 long, so
    // the result is the width really used, not the 20 allowed.
    EXPECT_EQ(TooltipLines::widestLine(QStringLiteral("The custom endpoint needs a model name."), 20, perCharacter), 19);
    // A plain word may be split between letters, so it never forces a line wider than the limit.
    EXPECT_EQ(TooltipLines::widestLine(QStringLiteral("abcdefghij"), 4, perCharacter), 4);
}

// The provider pane's endpoint hint, 200 pt wide at most: the bubble widens to keep the host name
// whole rather than break it.
TEST(TooltipLinesTest, AWrappedBubbleWidensToKeepAHostNameWhole) {
    const QFont font = systemFont(11);
    const QFontMetricsF metrics(font);
    const QString host = QStringLiteral("https://generativelanguage.googleapis.com");
    const QString text = QStringLiteral("Endpoint: ") + host + QStringLiteral("/v1beta/openai/");
    const qreal width = GlassTooltipBubble::width(text, font, 200);
    EXPECT_GE(width, metrics.horizontalAdvance(host));
    // The upper bound keeps the bubble from growing to the whole address: it may exceed the host's
    // own width only by rounding up and 2 points.
    EXPECT_LE(width, std::ceil(metrics.horizontalAdvance(host)) + 2);
    // Text without an address keeps its cap.
    EXPECT_EQ(GlassTooltipBubble::width(QString(60, QLatin1Char('x')) + QLatin1Char(' ') + QString(60, QLatin1Char('x')),
                                        font, 200),
              std::min<qreal>(200, std::ceil(metrics.horizontalAdvance(QString(60, QLatin1Char('x')) + QLatin1Char(' ') +
                                                                         QString(60, QLatin1Char('x')))) + 2));
}
