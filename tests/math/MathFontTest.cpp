// The math font and its table: the compiled-in pair, the plist rules on fixture tables, and the
// generated table against the font's own MATH data read through HarfBuzz.
#include "LogCapture.h"

#include "math/render/MTFont.h"
#include "math/render/MTPlatformExtensions.h"

#include <gtest/gtest.h>
#include <hb-ot.h>
#include <hb.h>

#include <QFile>
#include <QFontInfo>

using namespace vontel::math;

namespace {

// The HarfBuzz fixture below opens this same path, so its raw data and the fixture tables belong
// to one font file.
const QString kFontResource = kMTFontDirectory + QStringLiteral("/latinmodern-math.otf");

// The macro has to expand to a string literal, because it is joined with the slash at compile
// time. File names pass through Latin-1, so they must stay within that range.
QString fixture(const char* name) {
    return QStringLiteral(VONTEL_MATH_FIXTURES "/") + QString::fromLatin1(name);
}

// Pairs the real font with a fixture plist, so glyph names resolve while the table varies. The
// size is fixed at 20, which turns font units into points by a factor of 20/1000: 250 units are
// 5.0 points. The error pointer may be left out when the cause does not matter.
MTFontPtr fixtureFont(const char* plist, QString* error = nullptr) {
    return MTFont::fontFromFiles(kFontResource, fixture(plist), 20, error);
}

// Equality of two font pointers here means the same object, not merely equal contents, which is
// how the test tells a cached font from a scaled copy.
TEST(MathFontTest, DefaultFontIsCachedAtItsSizeAndScaledCopiesShareTheTable) {
    auto& manager = MTFontManager::fontManager();
    const MTFontPtr font = manager.defaultFont();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->fontSize(), 20);
    EXPECT_EQ(manager.fontWithName(kMTFontNameLatinModern, 20), font);

    const MTFontPtr small = manager.fontWithName(kMTFontNameLatinModern, 14);
    ASSERT_TRUE(small);
    EXPECT_NE(small, font);
    EXPECT_EQ(small->fontSize(), 14);
    // Lengths scale with the size: an axis of 5.0 at 20 becomes 5.0 * 14 / 20 = 3.5 at 14. The
    // comparison allows a few units of rounding, since the two sides may multiply and divide in a
    // different order.
    EXPECT_DOUBLE_EQ(small->mathTable().axisHeight(), font->mathTable().axisHeight() * 14 / 20);
    EXPECT_DOUBLE_EQ(small->mathTable().fractionRuleThickness(), font->mathTable().fractionRuleThickness() * 14 / 20);
    // The cached font keeps the first size loaded.
    EXPECT_EQ(manager.fontWithName(kMTFontNameLatinModern, 20), font);
}

// Expected values are worked out for size 20 and 1000 units per em: one mu is an eighteenth of an
// em, about 1.11, and an axis height of 5.0 stands for 250 units.
TEST(MathFontTest, UnitsAndPercentagesFollowTheTable) {
    const MTFontPtr font = MTFontManager::fontManager().defaultFont();
    ASSERT_TRUE(font);
    const MTFontMathTable& table = font->mathTable();
    EXPECT_DOUBLE_EQ(table.fontUnitsToPt(1000), 20.0); // 1000 units per em
    EXPECT_DOUBLE_EQ(table.muUnit(), 20.0 / 18);
    EXPECT_DOUBLE_EQ(table.axisHeight(), 5.0);
    // Exact comparison is meant: the percentage passes through single precision, and 0.7f widened
    // to double is 0.699999988..., which differs from the double 0.7. A table that kept full
    // double precision would fail here.
    EXPECT_EQ(table.scriptScaleDown(), double(0.7f));
    EXPECT_EQ(table.scriptScriptScaleDown(), double(0.5f));
    // The delimiter sizes are multiples of the font size rather than font units: 20 * 1.01 = 20.2
    // in text and 20 * 2.39 = 47.8 in display style.
    EXPECT_DOUBLE_EQ(table.fractionDelimiterSize(), 20 * 1.01);
    EXPECT_DOUBLE_EQ(table.fractionDelimiterDisplayStyleSize(), 20 * 2.39);
    EXPECT_EQ(table.limitExtraAscenderDescender(), 0);
}

TEST(MathFontTest, UnknownNameGivesNoFontAndLogsOnce) {
    // The capture has to exist before the first lookup, or the single line that lookup logs would
    // be missed.
    vontel::test::LogCapture log;
    auto& manager = MTFontManager::fontManager();
    EXPECT_FALSE(manager.fontWithName(QStringLiteral("no-such-math-font"), 20));
    EXPECT_FALSE(manager.fontWithName(QStringLiteral("no-such-math-font"), 20));
    EXPECT_FALSE(manager.fontWithName(QString(), 20));
    const QStringList lines = log.lines();
    // Three failed lookups leave one line: the repeated name adds none, and neither does the null
    // name. The assertion is fatal because front() on an empty list is not allowed.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("Math font no-such-math-font unavailable"))) << lines.front().toStdString();
}

TEST(MathFontTest, BrokenTablesAreRefusedWithTheirCause) {
    // The cause is matched as a prefix, so a message may go on with details. The row without a
    // version ends after the colon and therefore accepts whatever follows it.
    struct Case {
        const char* plist;
        const char* cause;
    };
    const Case cases[] = {
        {"math-table-version-1.3.plist", "Invalid version of math table plist: 1.3"},
        {"math-table-no-version.plist", "Invalid version of math table plist: "},
        {"math-table-truncated.plist", "Unreadable math table plist"},
        {"no-such-file.plist", "Cannot read math font file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plist);
        // A fresh string for each row, so that a message left by the previous plist cannot satisfy
        // the check for this one.
        QString error;
        EXPECT_FALSE(fixtureFont(c.plist, &error));
        EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.cause))) << error.toStdString();
    }
}

// Walks through what each query returns when the plist has no entry, an empty entry or a partial
// one. Callers get a usable value in these cases: zero, the glyph itself, half the advance, or no
// assembly.
TEST(MathFontTest, MissingEntriesHaveTheirDefaults) {
    QString error;
    const MTFontPtr font = fixtureFont("math-table-minimal.plist", &error);
    ASSERT_TRUE(font) << error.toStdString();
    const MTFontMathTable& table = font->mathTable();
    const MTGlyph parenleft = font->getGlyphWithName(QStringLiteral("parenleft"));
    const MTGlyph bracketleft = font->getGlyphWithName(QStringLiteral("bracketleft"));
    const MTGlyph a = font->getGlyphWithName(QStringLiteral("a"));
    const MTGlyph b = font->getGlyphWithName(QStringLiteral("b"));
    // Glyph 0 is the missing-glyph slot in OpenType, so a nonzero id shows that the name led to a
    // real glyph. Without this, the comparisons below could agree on glyph 0 alone.
    ASSERT_NE(parenleft, 0);
    ASSERT_NE(b, 0);

    EXPECT_EQ(table.axisHeight(), 5.0);
    EXPECT_EQ(table.subscriptShiftDown(), 0.0);              // absent
    // The entry counts as 40 whole units: 40 * 20 / 1000.0 = 0.8 points.
    EXPECT_EQ(table.fractionRuleThickness(), 40 * 20 / 1000.0); // fractions truncated
    EXPECT_EQ(table.scriptScriptScaleDown(), 0.0);
    // Percentages keep their fraction and do not scale with the font size; truncating this one as
    // lengths are truncated would give 0.
    EXPECT_EQ(table.scriptScaleDown(), 0.699999988079071);

    // A list that starts with the glyph itself: the next one is larger.
    EXPECT_EQ(table.getLargerGlyph(parenleft), font->getGlyphWithName(QStringLiteral("parenleft.v1")));
    EXPECT_EQ(table.getVerticalVariantsForGlyph(parenleft).size(), 3u);
    // No list, or an empty one: the glyph itself.
    EXPECT_EQ(table.getVerticalVariantsForGlyph(b), std::vector<MTGlyph>{b});
    // Getting the same glyph back is the sign that there is nothing larger, so a loop that steps
    // up through sizes must stop on it.
    EXPECT_EQ(table.getLargerGlyph(b), b);
    EXPECT_EQ(table.getVerticalVariantsForGlyph(bracketleft), std::vector<MTGlyph>{bracketleft});
    // Vertical and horizontal variants are kept apart: the three vertical sizes of the parenthesis
    // do not show up here.
    EXPECT_EQ(table.getHorizontalVariantsForGlyph(parenleft), std::vector<MTGlyph>{parenleft});

    // In points at size 20: 2.0 is 100 units, and the accent position 6.0 below is 300 units.
    EXPECT_EQ(table.getItalicCorrection(font->getGlyphWithName(QStringLiteral("integral"))), 2.0);
    EXPECT_EQ(table.getItalicCorrection(b), 0.0);
    EXPECT_EQ(table.getTopAccentAdjustment(a), 6.0);
    EXPECT_DOUBLE_EQ(table.getTopAccentAdjustment(b), font->glyphAdvance(b) / 2);
    // Guards the line above, which would also hold if both the adjustment and the advance were
    // zero.
    EXPECT_GT(table.getTopAccentAdjustment(b), 0);

    // An entry without parts is no assembly; parts are read in order, in points.
    EXPECT_FALSE(table.getVerticalGlyphAssemblyForGlyph(parenleft));
    EXPECT_FALSE(table.getHorizontalGlyphAssemblyForGlyph(parenleft));
    const auto brace = table.getVerticalGlyphAssemblyForGlyph(font->getGlyphWithName(QStringLiteral("braceleft")));
    // Both assertions are fatal because the lines below dereference the assembly and index its two
    // parts.
    ASSERT_TRUE(brace);
    ASSERT_EQ(brace->size(), 2u);
    EXPECT_EQ((*brace)[0].glyph, font->getGlyphWithName(QStringLiteral("uni23A9")));
    EXPECT_EQ((*brace)[0].fullAdvance, 20.0);
    EXPECT_EQ((*brace)[0].endConnectorLength, 10.0);
    EXPECT_FALSE((*brace)[0].isExtender);
    EXPECT_TRUE((*brace)[1].isExtender);
    EXPECT_EQ((*brace)[1].startConnectorLength, 10.0);
}

// The generated table agrees with the font's MATH data read straight through HarfBuzz.
class GeneratedTableTest : public ::testing::Test {
protected:
    // Opens the font a second time through HarfBuzz, building blob, face and font in that order. A
    // fatal failure here skips the test body, but TearDown still runs; the handles start as null,
    // which the HarfBuzz destroy functions accept.
    void SetUp() override {
        QFile file(kFontResource);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        m_bytes = file.readAll();
        // The blob refers to the bytes without copying them, and no destroy callback is given, so
        // m_bytes must stay alive and unchanged as long as the blob is in use.
        m_blob = hb_blob_create(m_bytes.constData(), unsigned(m_bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        m_face = hb_face_create(m_blob, 0);
        // A new HarfBuzz font is scaled to the face's units per em, so the positions it reports
        // are plain font units, as pt() expects. Setting another scale would break the
        // comparisons.
        m_hb = hb_font_create(m_face);
        m_font = MTFontManager::fontManager().defaultFont();
        ASSERT_TRUE(m_font);
    }
    void TearDown() override {
        hb_font_destroy(m_hb);
        hb_face_destroy(m_face);
        hb_blob_destroy(m_blob);
    }
    // Gives 0 when the font has no glyph for the character.
    MTGlyph glyph(char32_t c) const {
        hb_codepoint_t g = 0;
        hb_font_get_nominal_glyph(m_hb, c, &g);
        return MTGlyph(g);
    }
    // Converts with the table's own function, so both sides go through the same arithmetic and can
    // be compared exactly. The factor itself is checked in UnitsAndPercentagesFollowTheTable.
    double pt(hb_position_t units) const { return m_font->mathTable().fontUnitsToPt(units); }

    QByteArray m_bytes;
    hb_blob_t* m_blob = nullptr;
    hb_face_t* m_face = nullptr;
    hb_font_t* m_hb = nullptr;
    MTFontPtr m_font;
};

TEST_F(GeneratedTableTest, ConstantsMatchTheFont) {
    const MTFontMathTable& table = m_font->mathTable();
    // Pins the raw value first: 250 units at size 20 are 5.0 points.
    EXPECT_EQ(hb_ot_math_get_constant(m_hb, HB_OT_MATH_CONSTANT_AXIS_HEIGHT), 250);
    EXPECT_EQ(table.axisHeight(), pt(250));
    EXPECT_EQ(table.fractionNumeratorDisplayStyleGapMin(),
              pt(hb_ot_math_get_constant(m_hb, HB_OT_MATH_CONSTANT_FRACTION_NUM_DISPLAY_STYLE_GAP_MIN)));
    EXPECT_EQ(table.superscriptShiftUpCramped(),
              pt(hb_ot_math_get_constant(m_hb, HB_OT_MATH_CONSTANT_SUPERSCRIPT_SHIFT_UP_CRAMPED)));
    // MATH stores one minimum overlap for both directions; the direction passed here only selects
    // the scale.
    EXPECT_EQ(table.minConnectorOverlap(), pt(hb_ot_math_get_min_connector_overlap(m_hb, HB_DIRECTION_BTT)));
    // HarfBuzz gives a whole percentage. Dividing in float and then widening repeats the table's
    // rounding; dividing in double would miss by a tiny amount and fail the exact check.
    EXPECT_EQ(table.radicalDegreeBottomRaisePercent(),
              double(float(hb_ot_math_get_constant(m_hb, HB_OT_MATH_CONSTANT_RADICAL_DEGREE_BOTTOM_RAISE_PERCENT)) / 100.0f));
}

TEST_F(GeneratedTableTest, ParenthesisVariantsAndThreePartAssembly) {
    const MTGlyph paren = glyph(U'(');
    const MTFontMathTable& table = m_font->mathTable();

    hb_ot_math_glyph_variant_t variants[32];
    // Goes in as the room in the array and comes back as the number written. If our table listed
    // more than 32 variants, the size check below would fail instead of passing on a cut list.
    unsigned count = 32;
    hb_ot_math_get_glyph_variants(m_hb, paren, HB_DIRECTION_BTT, 0, &count, variants);
    const std::vector<MTGlyph> ours = table.getVerticalVariantsForGlyph(paren);
    ASSERT_EQ(ours.size(), count);
    // Needed for variants[1] below. Entry 0 is the parenthesis at its normal size, so entry 1 is
    // the next larger one.
    ASSERT_GT(count, 1u);
    for (unsigned i = 0; i < count; ++i)
        EXPECT_EQ(ours[i], variants[i].glyph) << i;
    EXPECT_EQ(table.getLargerGlyph(paren), variants[1].glyph);

    hb_ot_math_glyph_part_t parts[8];
    unsigned partCount = 8;
    // The last argument would receive the italic correction of the assembly, which is not compared
    // here.
    hb_ot_math_get_glyph_assembly(m_hb, paren, HB_DIRECTION_BTT, 0, &partCount, parts, nullptr);
    ASSERT_EQ(partCount, 3u);
    const auto assembly = table.getVerticalGlyphAssemblyForGlyph(paren);
    ASSERT_TRUE(assembly);
    ASSERT_EQ(assembly->size(), 3u);
    for (unsigned i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((*assembly)[i].glyph, parts[i].glyph);
        EXPECT_EQ((*assembly)[i].fullAdvance, pt(parts[i].full_advance));
        EXPECT_EQ((*assembly)[i].startConnectorLength, pt(parts[i].start_connector_length));
        EXPECT_EQ((*assembly)[i].endConnectorLength, pt(parts[i].end_connector_length));
        EXPECT_EQ((*assembly)[i].isExtender, (parts[i].flags & HB_OT_MATH_GLYPH_PART_FLAG_EXTENDER) != 0);
    }
    // The middle part is the one that may be repeated to reach a given height.
    EXPECT_TRUE((*assembly)[1].isExtender);
    EXPECT_FALSE(table.getHorizontalGlyphAssemblyForGlyph(paren));
}

TEST_F(GeneratedTableTest, ItalicCorrectionsAndAccents) {
    const MTFontMathTable& table = m_font->mathTable();
    const MTGlyph integral = glyph(U'∫');
    const hb_position_t correction = hb_ot_math_get_glyph_italics_correction(m_hb, integral);
    // Makes sure that the comparison below is not just zero against zero.
    EXPECT_GT(correction, 0);
    EXPECT_EQ(table.getItalicCorrection(integral), pt(correction));

    // A glyph with its own attachment point, and one where the font has none (half the advance).
    const MTGlyph italicA = glyph(U'𝑎');
    EXPECT_EQ(table.getTopAccentAdjustment(italicA), pt(hb_ot_math_get_glyph_top_accent_attachment(m_hb, italicA)));
    const MTGlyph plus = glyph(U'+');
    EXPECT_DOUBLE_EQ(table.getTopAccentAdjustment(plus), m_font->glyphAdvance(plus) / 2);
}

TEST(MathFontTest, TextFontsFollowTheTextStyle) {
    // QFontInfo describes the font that was really matched, not the one requested, so this needs a
    // fixed-pitch font on the machine.
    EXPECT_TRUE(QFontInfo(MTFontManager::textFontForStyle(MTTextStyle::Typewriter, 20)).fixedPitch());
    EXPECT_TRUE(MTFontManager::textFontForStyle(MTTextStyle::Bold, 20).bold());
    EXPECT_EQ(MTFontManager::textFontForStyle(MTTextStyle::Italic, 20).style(), QFont::StyleItalic);
    const QFont plain = MTFontManager::textFontForStyle(MTTextStyle::Plain, 14);
    EXPECT_EQ(plain, MTFontManager::textFontForStyle(MTTextStyle::SansSerif, 14));
    // The size is in pixels; a font set up in points would report -1 here.
    EXPECT_EQ(plain.pixelSize(), 14);
    EXPECT_FALSE(plain.bold());
}

// Separates two kinds of bad input: text without a leading # gives no colour, while # followed by
// unreadable digits gives black or whatever was read up to that point.
TEST(MathColorTest, ColorFromHexString) {
    // An empty optional means that no colour is expected, which is not the same as black.
    struct Case {
        const char* text;
        std::optional<QColor> color;
    };
    // Three digits are doubled, so F00 reads as FF0000. Of ff000080 the lower six digits, 000080,
    // remain, giving blue 0x80. In 12g456 only 0x12 is read and lands in the lowest byte, blue.
    const Case cases[] = {
        {"#F00", QColor(255, 0, 0)},
        {"#00ff00", QColor(0, 255, 0)},
        {"#0000FF", QColor(0, 0, 255)},
        {"#123456", QColor(0x12, 0x34, 0x56)},
        {"00ff00", std::nullopt},
        {"", std::nullopt},
        {"#", QColor(0, 0, 0)},
        {"#zz", QColor(0, 0, 0)},
        {"#ff000080", QColor(0, 0, 0x80)}, // the lower six digits count
        {"#12g456", QColor(0, 0, 0x12)},   // reading stops at the first non-digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto color = colorFromHexString(QString::fromLatin1(c.text));
        // Fatal, so that the expected colour is dereferenced below only when it exists.
        ASSERT_EQ(color.has_value(), c.color.has_value());
        if (color) {
            EXPECT_EQ(color->rgba(), c.color->rgba());
            EXPECT_EQ(color->alphaF(), 1.0);
        }
    }
}

} // namespace
