/*
 * Checks how a text and its corrections become segments for display: plain pieces, chips for
 * corrected phrases, and line breaks. build() is run over a table of cases, and each result is
 * tested twice, once for where the cuts fall and once for whether the pieces rejoin to the input.
 * The remaining tests cover grouping by correction identifier, splitting into paragraphs,
 * searching for a phrase, and deciding whether a piece may begin a new row.
 */
#include "widgets/corrections/SegmentBuilder.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace vontel;
using namespace vontel::widgets;

namespace {

Correction fix(const QString& original, const QString& corrected) {
    return {original, corrected, QStringLiteral("pattern"), QStringLiteral("explanation")};
}

// The segments in a compact form: plain tokens as they are, chips in [brackets], line breaks as ⏎.
QStringList describe(const QList<TextSegment>& segments) {
    // Brackets are not escaped, so a case's text should not itself contain square brackets or ⏎.
    QStringList result;
    for (const TextSegment& segment : segments) {
        if (segment.isLineBreak)
            result << QStringLiteral("⏎");
        else if (segment.isChip())
            result << QLatin1Char('[') + segment.text + QLatin1Char(']');
        else
            result << segment.text;
    }
    return result;
}

QString joined(const QList<TextSegment>& segments) {
    // Line breaks are spelled out as \n here rather than read from the segment's text, so the
    // comparison does not depend on what that text holds.
    QString text;
    for (const TextSegment& segment : segments)
        text += segment.isLineBreak ? QStringLiteral("\n") : segment.text;
    return text;
}

struct BuildCase {
    // Also becomes the suffix of the test's name, so it must be unique and made of letters, digits
    // or underscores only, as GoogleTest requires.
    const char* name;
    QString text;
    QList<Correction> corrections;
    QStringList expected;
};

// Test names carry the case's name rather than its bytes.
[[maybe_unused]] void PrintTo(const BuildCase& item, std::ostream* out) { *out << item.name; }

class SegmentBuilderBuild : public ::testing::TestWithParam<BuildCase> {};

} // namespace

TEST_P(SegmentBuilderBuild, CutsTheTextAndRebuildsItExactly) {
    const BuildCase& item = GetParam();
    const QList<TextSegment> segments = SegmentBuilder::build(item.text, item.corrections);
    EXPECT_EQ(describe(segments), item.expected);
    EXPECT_EQ(joined(segments), item.text) << "nothing dropped, added or reordered";
}

// A plain piece ends after its first space, and a further space stands alone: "I  like" gives "I
// ", " ", "like". Corrections are placed longest phrase first, at the first occurrence, and one
// that overlaps an earlier placement is dropped: with "a big dog" placed, "big" finds its first
// occurrence inside it and gets no chip, although a later "big" is free. Two corrections to "the"
// likewise leave one chip. When a match ignores case or accents, the chip shows the text's
// spelling, so rejoining still yields the input.
INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentBuilderBuild,
    ::testing::Values(
        BuildCase{"Empty", QString(), {}, {}},
        BuildCase{"NoCorrections", QStringLiteral("I  like\ncats."), {},
                  {QStringLiteral("I "), QStringLiteral(" "), QStringLiteral("like"), QStringLiteral("⏎"),
                   QStringLiteral("cats.")}},
        BuildCase{"Found", QStringLiteral("Hello world"), {fix(QStringLiteral("wrld"), QStringLiteral("world"))},
                  {QStringLiteral("Hello "), QStringLiteral("[world]")}},
        BuildCase{"AtStartAndEnd", QStringLiteral("Their going home"),
                  {fix(QStringLiteral("hom"), QStringLiteral("home")), fix(QStringLiteral("There"), QStringLiteral("Their"))},
                  {QStringLiteral("[Their]"), QStringLiteral(" "), QStringLiteral("going "), QStringLiteral("[home]")}},
        BuildCase{"NotFoundOrEmpty", QStringLiteral("a cat"),
                  {fix(QStringLiteral("dgo"), QStringLiteral("dog")), fix(QStringLiteral("x"), QString())},
                  {QStringLiteral("a "), QStringLiteral("cat")}},
        BuildCase{"RepeatedPhraseOnlyFirstOccurrence", QStringLiteral("the cat and the cat"),
                  {fix(QStringLiteral("teh"), QStringLiteral("the")), fix(QStringLiteral("hte"), QStringLiteral("the"))},
                  {QStringLiteral("[the]"), QStringLiteral(" "), QStringLiteral("cat "), QStringLiteral("and "),
                   QStringLiteral("the "), QStringLiteral("cat")}},
        BuildCase{"LongerFirstThenOverlapDropped", QStringLiteral("a big dog and a big cat"),
                  {fix(QStringLiteral("bgi"), QStringLiteral("big")), fix(QStringLiteral("a bg dog"), QStringLiteral("a big dog"))},
                  {QStringLiteral("[a big dog]"), QStringLiteral(" "), QStringLiteral("and "), QStringLiteral("a "),
                   QStringLiteral("big "), QStringLiteral("cat")}},
        BuildCase{"IgnoringCaseShowsTheTextsSpelling", QStringLiteral("the end"),
                  {fix(QStringLiteral("Teh"), QStringLiteral("The"))},
                  {QStringLiteral("[the]"), QStringLiteral(" "), QStringLiteral("end")}},
        BuildCase{"IgnoringDiacritics", QStringLiteral("a cafe here"),
                  {fix(QStringLiteral("caffe"), QStringLiteral("café"))},
                  {QStringLiteral("a "), QStringLiteral("[cafe]"), QStringLiteral(" "), QStringLiteral("here")}},
        BuildCase{"CanonicallyEquivalent", QStringLiteral("a cafe\u0301 here"),
                  {fix(QStringLiteral("cafe"), QStringLiteral("caf\u00e9"))},
                  {QStringLiteral("a "), QStringLiteral("[cafe\u0301]"), QStringLiteral(" "), QStringLiteral("here")}},
        BuildCase{"InsideAWord", QStringLiteral("concatenate it"), {fix(QStringLiteral("kat"), QStringLiteral("cat"))},
                  {QStringLiteral("con"), QStringLiteral("[cat]"), QStringLiteral("enate "), QStringLiteral("it")}},
        BuildCase{"TextOrderWhateverTheInputOrder", QStringLiteral("one two three"),
                  {fix(QStringLiteral("tree"), QStringLiteral("three")), fix(QStringLiteral("on"), QStringLiteral("one"))},
                  {QStringLiteral("[one]"), QStringLiteral(" "), QStringLiteral("two "), QStringLiteral("[three]")}},
        BuildCase{"ChineseText", QStringLiteral("我们今天去公园。\n他很高兴"),
                  {fix(QStringLiteral("公圆"), QStringLiteral("公园")), fix(QStringLiteral("高心"), QStringLiteral("高兴"))},
                  {QStringLiteral("我们今天去"), QStringLiteral("[公园]"), QStringLiteral("。"), QStringLiteral("⏎"),
                   QStringLiteral("他很"), QStringLiteral("[高兴]")}},
        BuildCase{"CarriageReturnLineFeedIsNoLineBreak", QStringLiteral("a\r\nb"), {},
                  {QStringLiteral("a\r\nb")}},
        BuildCase{"ChipKeepsItsLineFeed", QStringLiteral("one\ntwo three"),
                  {fix(QStringLiteral("one two"), QStringLiteral("one\ntwo"))},
                  {QStringLiteral("[one\ntwo]"), QStringLiteral(" "), QStringLiteral("three")}},
        BuildCase{"HtmlStaysCharacters", QStringLiteral("<b>bold</b> text"),
                  {fix(QStringLiteral("<i>"), QStringLiteral("<b>"))},
                  {QStringLiteral("[<b>]"), QStringLiteral("bold</b> "), QStringLiteral("text")}}),
    [](const ::testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });

TEST(SegmentBuilderTest, CorrectionsWithOneIdentifierShareOneGroup) {
    // An identifier joins the two phrases with a hyphen, so "a" with "x-y" and "a-x" with "y" both
    // yield "a-x-y".
    const QList<TextSegment> segments =
        SegmentBuilder::build(QStringLiteral("y or x-y"), {fix(QStringLiteral("a"), QStringLiteral("x-y")),
                                                          fix(QStringLiteral("a-x"), QStringLiteral("y"))});
    // ASSERT rather than EXPECT: the lines below index up to segment 3, which is valid only if the
    // list has this shape.
    ASSERT_EQ(describe(segments), (QStringList{QStringLiteral("[y]"), QStringLiteral(" "), QStringLiteral("or "),
                                               QStringLiteral("[x-y]")}));
    EXPECT_EQ(segments[0].groupID, QStringLiteral("a-x-y"));
    EXPECT_EQ(segments[3].groupID, QStringLiteral("a-x-y"));
    EXPECT_NE(segments[1].groupID, segments[2].groupID) << "plain segments never share a group";
    EXPECT_NE(segments[0].id, segments[3].id);
}

TEST(SegmentBuilderTest, ParagraphsFollowLineBreaks) {
    struct Case {
        QString text;
        QList<int> sizes;
    };
    // There is one paragraph more than there are line breaks, so an empty text has one empty
    // paragraph and a trailing line feed adds an empty one at the end.
    const Case cases[] = {
        {QString(), {0}},
        {QStringLiteral("a\n\nb"), {1, 0, 1}},
        {QStringLiteral("a b\n"), {2, 0}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.text.toStdString());
        QList<int> sizes;
        for (const SegmentParagraph& paragraph : SegmentBuilder::paragraphs(SegmentBuilder::build(item.text, {})))
            sizes << int(paragraph.size());
        EXPECT_EQ(sizes, item.sizes);
    }
}

TEST(SegmentBuilderTest, FindMatchesWholeCharactersOnly) {
    // A letter with its accent is one character: its bare letter is no match in an exact search.
    EXPECT_FALSE(SegmentBuilder::find(QStringLiteral("cafe\u0301"), QStringLiteral("cafe"), false));
    // A range is a start and a length in UTF-16 units. The combining accent is a unit of its own,
    // so the match is 5 long, not 4; in the next check, {2, 5} covers units 2 to 6.
    EXPECT_EQ(SegmentBuilder::find(QStringLiteral("cafe\u0301"), QStringLiteral("cafe"), true),
              (SegmentBuilder::Range{0, 5}));
    EXPECT_EQ(SegmentBuilder::find(QStringLiteral("x ÉCOLE"), QStringLiteral("école"), true), (SegmentBuilder::Range{2, 5}));
}

TEST(SegmentBuilderTest, APieceThatMayNotStartALineJoinsTheOneBeforeIt) {
    using Join = FlowLayout::Join;
    struct Case {
        const char* before;
        const char* piece;
        Join join;
    };
    // A space at the end of the text before, or two ideographs side by side, lets a new row begin.
    // A piece made of punctuation and spaces hangs, even after a space, as ", " does after "bread
    // ". "con" and "cat" are parts of one word, so they keep together. " with " starts with a
    // space but holds a word, which makes it keep rather than hang. With nothing before it, even a
    // comma is free.
    const Case cases[] = {
        {"word ", "next", Join::free},
        {"store", ", ", Join::hang},
        {"store", ". ", Join::hang},
        {"store", " ", Join::hang},
        {"bread ", ", ", Join::hang},
        {"con", "cat", Join::keep},
        {"cat", " with ", Join::keep},
        {"替换", "为", Join::free},
        {"他", "，", Join::hang},
        {"", ", ", Join::free},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + "|" + c.piece);
        // The table's narrow strings hold Chinese characters, so they must be decoded as UTF-8;
        // Latin-1 would turn each into several characters.
        EXPECT_EQ(SegmentBuilder::joinOf(QString::fromUtf8(c.before), QString::fromUtf8(c.piece)), c.join);
    }
}
