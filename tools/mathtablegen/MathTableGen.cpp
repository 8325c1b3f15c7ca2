// Extracts the OpenType MATH data of a font into the property list the typesetter reads: the
// constants, vertical and horizontal variants and assemblies, italic corrections and top accent
// positions, all in font units and keyed by glyph name.
//
//   vontel_mathtablegen <font.otf> <out.plist>
//
// Runs at build time; reads the font through HarfBuzz only.
#include <hb-ot.h>
#include <hb.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Pairs a key of the plist with the HarfBuzz constant whose value is written under it. The order
// of the table does not matter, as main sorts the values by key.
struct Constant {
    const char* key;
    hb_ot_math_constant_t constant;
};

// The plist's key spellings; MinConnectorOverlap is not a MATH constant and is added separately.
const Constant kConstants[] = {
    {"FractionNumeratorDisplayStyleShiftUp", HB_OT_MATH_CONSTANT_FRACTION_NUMERATOR_DISPLAY_STYLE_SHIFT_UP},
    {"FractionNumeratorShiftUp", HB_OT_MATH_CONSTANT_FRACTION_NUMERATOR_SHIFT_UP},
    {"FractionDenominatorDisplayStyleShiftDown", HB_OT_MATH_CONSTANT_FRACTION_DENOMINATOR_DISPLAY_STYLE_SHIFT_DOWN},
    {"FractionDenominatorShiftDown", HB_OT_MATH_CONSTANT_FRACTION_DENOMINATOR_SHIFT_DOWN},
    {"FractionNumDisplayStyleGapMin", HB_OT_MATH_CONSTANT_FRACTION_NUM_DISPLAY_STYLE_GAP_MIN},
    {"FractionNumeratorGapMin", HB_OT_MATH_CONSTANT_FRACTION_NUMERATOR_GAP_MIN},
    {"FractionDenomDisplayStyleGapMin", HB_OT_MATH_CONSTANT_FRACTION_DENOM_DISPLAY_STYLE_GAP_MIN},
    {"FractionDenominatorGapMin", HB_OT_MATH_CONSTANT_FRACTION_DENOMINATOR_GAP_MIN},
    {"FractionRuleThickness", HB_OT_MATH_CONSTANT_FRACTION_RULE_THICKNESS},
    {"SkewedFractionHorizontalGap", HB_OT_MATH_CONSTANT_SKEWED_FRACTION_HORIZONTAL_GAP},
    {"SkewedFractionVerticalGap", HB_OT_MATH_CONSTANT_SKEWED_FRACTION_VERTICAL_GAP},
    {"SuperscriptShiftUp", HB_OT_MATH_CONSTANT_SUPERSCRIPT_SHIFT_UP},
    {"SuperscriptShiftUpCramped", HB_OT_MATH_CONSTANT_SUPERSCRIPT_SHIFT_UP_CRAMPED},
    {"SubscriptShiftDown", HB_OT_MATH_CONSTANT_SUBSCRIPT_SHIFT_DOWN},
    {"SuperscriptBaselineDropMax", HB_OT_MATH_CONSTANT_SUPERSCRIPT_BASELINE_DROP_MAX},
    {"SubscriptBaselineDropMin", HB_OT_MATH_CONSTANT_SUBSCRIPT_BASELINE_DROP_MIN},
    {"SuperscriptBottomMin", HB_OT_MATH_CONSTANT_SUPERSCRIPT_BOTTOM_MIN},
    {"SubscriptTopMax", HB_OT_MATH_CONSTANT_SUBSCRIPT_TOP_MAX},
    {"SubSuperscriptGapMin", HB_OT_MATH_CONSTANT_SUB_SUPERSCRIPT_GAP_MIN},
    {"SuperscriptBottomMaxWithSubscript", HB_OT_MATH_CONSTANT_SUPERSCRIPT_BOTTOM_MAX_WITH_SUBSCRIPT},
    {"SpaceAfterScript", HB_OT_MATH_CONSTANT_SPACE_AFTER_SCRIPT},
    {"RadicalRuleThickness", HB_OT_MATH_CONSTANT_RADICAL_RULE_THICKNESS},
    {"RadicalExtraAscender", HB_OT_MATH_CONSTANT_RADICAL_EXTRA_ASCENDER},
    {"RadicalVerticalGap", HB_OT_MATH_CONSTANT_RADICAL_VERTICAL_GAP},
    {"RadicalDisplayStyleVerticalGap", HB_OT_MATH_CONSTANT_RADICAL_DISPLAY_STYLE_VERTICAL_GAP},
    {"RadicalKernBeforeDegree", HB_OT_MATH_CONSTANT_RADICAL_KERN_BEFORE_DEGREE},
    {"RadicalKernAfterDegree", HB_OT_MATH_CONSTANT_RADICAL_KERN_AFTER_DEGREE},
    {"RadicalDegreeBottomRaisePercent", HB_OT_MATH_CONSTANT_RADICAL_DEGREE_BOTTOM_RAISE_PERCENT},
    {"UpperLimitGapMin", HB_OT_MATH_CONSTANT_UPPER_LIMIT_GAP_MIN},
    {"UpperLimitBaselineRiseMin", HB_OT_MATH_CONSTANT_UPPER_LIMIT_BASELINE_RISE_MIN},
    {"LowerLimitGapMin", HB_OT_MATH_CONSTANT_LOWER_LIMIT_GAP_MIN},
    {"LowerLimitBaselineDropMin", HB_OT_MATH_CONSTANT_LOWER_LIMIT_BASELINE_DROP_MIN},
    {"AxisHeight", HB_OT_MATH_CONSTANT_AXIS_HEIGHT},
    {"ScriptPercentScaleDown", HB_OT_MATH_CONSTANT_SCRIPT_PERCENT_SCALE_DOWN},
    {"ScriptScriptPercentScaleDown", HB_OT_MATH_CONSTANT_SCRIPT_SCRIPT_PERCENT_SCALE_DOWN},
    {"MathLeading", HB_OT_MATH_CONSTANT_MATH_LEADING},
    {"DelimitedSubFormulaMinHeight", HB_OT_MATH_CONSTANT_DELIMITED_SUB_FORMULA_MIN_HEIGHT},
    {"AccentBaseHeight", HB_OT_MATH_CONSTANT_ACCENT_BASE_HEIGHT},
    {"FlattenedAccentBaseHeight", HB_OT_MATH_CONSTANT_FLATTENED_ACCENT_BASE_HEIGHT},
    {"DisplayOperatorMinHeight", HB_OT_MATH_CONSTANT_DISPLAY_OPERATOR_MIN_HEIGHT},
    {"OverbarExtraAscender", HB_OT_MATH_CONSTANT_OVERBAR_EXTRA_ASCENDER},
    {"OverbarRuleThickness", HB_OT_MATH_CONSTANT_OVERBAR_RULE_THICKNESS},
    {"OverbarVerticalGap", HB_OT_MATH_CONSTANT_OVERBAR_VERTICAL_GAP},
    {"UnderbarExtraDescender", HB_OT_MATH_CONSTANT_UNDERBAR_EXTRA_DESCENDER},
    {"UnderbarRuleThickness", HB_OT_MATH_CONSTANT_UNDERBAR_RULE_THICKNESS},
    {"UnderbarVerticalGap", HB_OT_MATH_CONSTANT_UNDERBAR_VERTICAL_GAP},
    {"StackTopDisplayStyleShiftUp", HB_OT_MATH_CONSTANT_STACK_TOP_DISPLAY_STYLE_SHIFT_UP},
    {"StackTopShiftUp", HB_OT_MATH_CONSTANT_STACK_TOP_SHIFT_UP},
    {"StackDisplayStyleGapMin", HB_OT_MATH_CONSTANT_STACK_DISPLAY_STYLE_GAP_MIN},
    {"StackGapMin", HB_OT_MATH_CONSTANT_STACK_GAP_MIN},
    {"StackBottomDisplayStyleShiftDown", HB_OT_MATH_CONSTANT_STACK_BOTTOM_DISPLAY_STYLE_SHIFT_DOWN},
    {"StackBottomShiftDown", HB_OT_MATH_CONSTANT_STACK_BOTTOM_SHIFT_DOWN},
    {"StretchStackTopShiftUp", HB_OT_MATH_CONSTANT_STRETCH_STACK_TOP_SHIFT_UP},
    {"StretchStackBottomShiftDown", HB_OT_MATH_CONSTANT_STRETCH_STACK_BOTTOM_SHIFT_DOWN},
    {"StretchStackGapAboveMin", HB_OT_MATH_CONSTANT_STRETCH_STACK_GAP_ABOVE_MIN},
    {"StretchStackGapBelowMin", HB_OT_MATH_CONSTANT_STRETCH_STACK_GAP_BELOW_MIN},
};

// Replaces the three characters that matter in XML element text; quotes can stay because no
// escaped text goes into an attribute. Working character by character means the ampersand of a
// replacement is not escaped again. Other bytes pass unchanged, so UTF-8 survives.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// Builds the plist in memory, one element or tag per line, indented with a tab per open container.
// Each open needs a close with the same tag: the tag is not checked, and a close too many would
// wrap the unsigned depth round to a huge indent.
class Writer {
public:
    // Writes its text as it is, so callers pass finished markup; key and string do the escaping
    // for names.
    void line(const std::string& text) { m_out << std::string(m_depth, '\t') << text << '\n'; }
    void key(const std::string& k) { line("<key>" + escaped(k) + "</key>"); }
    void integer(long value) { line("<integer>" + std::to_string(value) + "</integer>"); }
    void string(const std::string& s) { line("<string>" + escaped(s) + "</string>"); }
    void boolean(bool value) { line(value ? "<true/>" : "<false/>"); }
    // The tag is written before the depth grows, and close lowers the depth before writing, so
    // both tags of a pair line up.
    void open(const char* tag) {
        line(std::string("<") + tag + ">");
        ++m_depth;
    }
    void close(const char* tag) {
        --m_depth;
        line(std::string("</") + tag + ">");
    }
    std::string text() const { return m_out.str(); }

private:
    std::ostringstream m_out;
    std::size_t m_depth = 0;
};

// One piece of a stretched glyph, with lengths in font units. Extractor::assembly fills it by
// position, so the order of the fields counts: swapping two of the three lengths would still
// compile and mix up their values.
struct Part {
    std::string glyph;
    long advance, startConnector, endConnector;
    bool extender;
};

// Reads per-glyph MATH data and hands it back as names and plain numbers, so the results outlive
// the font. The font is borrowed: main creates it, and destroys it after the last query.
class Extractor {
public:
    explicit Extractor(hb_font_t* font) : m_font(font) {}

    // Glyph 57 becomes "gid57" when the font gives it no name or an empty one. Map keys, variants
    // and assembly parts all get their spelling here, so a reference in one table matches the key
    // in another.
    std::string name(hb_codepoint_t glyph) const {
        char buffer[128];
        if (hb_font_get_glyph_name(m_font, glyph, buffer, sizeof buffer) && buffer[0])
            return buffer;
        return "gid" + std::to_string(glyph);
    }

    // Returns the names in the order the font lists them, or an empty list for a glyph without
    // variants in that direction.
    std::vector<std::string> variants(hb_codepoint_t glyph, hb_direction_t direction) const {
        std::vector<std::string> names;
        hb_ot_math_glyph_variant_t variants[64];
        unsigned offset = 0;
        for (;;) {
            // The count goes in as the room in the buffer and comes back as the number filled, so
            // it is set anew for each round. With 70 variants the first round gives 64 and the
            // second 6; the offset then reaches the total of 70 and the loop ends.
            unsigned count = std::size(variants);
            const unsigned total = hb_ot_math_get_glyph_variants(m_font, glyph, direction, offset, &count, variants);
            for (unsigned i = 0; i < count; ++i)
                names.push_back(name(variants[i].glyph));
            offset += count;
            // The test for zero ends the loop even if the total promises more than the call
            // delivers.
            if (count == 0 || offset >= total)
                break;
        }
        return names;
    }

    // Pages through the parts in the same way as variants and keeps the font's order. The null
    // argument declines the italic correction of the whole assembly, which is not written out.
    std::vector<Part> assembly(hb_codepoint_t glyph, hb_direction_t direction) const {
        std::vector<Part> parts;
        hb_ot_math_glyph_part_t buffer[64];
        unsigned offset = 0;
        for (;;) {
            unsigned count = std::size(buffer);
            const unsigned total =
                hb_ot_math_get_glyph_assembly(m_font, glyph, direction, offset, &count, buffer, nullptr);
            // The extender bit, which marks a part that may be repeated to reach a length, is
            // masked out of the flags; other bits are dropped.
            for (unsigned i = 0; i < count; ++i)
                parts.push_back({name(buffer[i].glyph), buffer[i].full_advance, buffer[i].start_connector_length,
                                 buffer[i].end_connector_length,
                                 (buffer[i].flags & HB_OT_MATH_GLYPH_PART_FLAG_EXTENDER) != 0});
            offset += count;
            if (count == 0 || offset >= total)
                break;
        }
        return parts;
    }

    // HarfBuzz answers half the advance (in whole font units) where the font has no value; the
    // reader computes that itself in points, so such an answer is left out.
    bool topAccent(hb_codepoint_t glyph, long* value) const {
        const hb_position_t attachment = hb_ot_math_get_glyph_top_accent_attachment(m_font, glyph);
        // Whole-number division, to agree with HarfBuzz's own fallback: an advance of 501 gives
        // 250. A font value of exactly 250 is then left out as well, while 251 is kept. When the
        // answer is false, the caller's value stays untouched.
        const hb_position_t halfAdvance = hb_font_get_glyph_h_advance(m_font, glyph) / 2;
        if (attachment == halfAdvance)
            return false;
        *value = attachment;
        return true;
    }

private:
    hb_font_t* m_font;
};

// The map is sorted by glyph name, so the entries come out in that order and not by glyph id, and
// the same tables give the same text each time.
void writeVariants(Writer& w, const char* key, const std::map<std::string, std::vector<std::string>>& table) {
    w.key(key);
    w.open("dict");
    for (const auto& [glyph, names] : table) {
        w.key(glyph);
        w.open("array");
        for (const auto& n : names)
            w.string(n);
        w.close("array");
    }
    w.close("dict");
}

// Each glyph gets a dict whose single key, "parts", holds the array, one level deeper than the
// variants.
void writeAssemblies(Writer& w, const char* key, const std::map<std::string, std::vector<Part>>& table) {
    w.key(key);
    w.open("dict");
    for (const auto& [glyph, parts] : table) {
        w.key(glyph);
        w.open("dict");
        w.key("parts");
        w.open("array");
        for (const Part& part : parts) {
            // The keys of a part are written by hand in alphabetical order, like the sorted keys
            // of the maps around them.
            w.open("dict");
            w.key("advance");
            w.integer(part.advance);
            w.key("endConnector");
            w.integer(part.endConnector);
            w.key("extender");
            w.boolean(part.extender);
            w.key("glyph");
            w.string(part.glyph);
            w.key("startConnector");
            w.integer(part.startConnector);
            w.close("dict");
        }
        w.close("array");
        w.close("dict");
    }
    w.close("dict");
}

// An empty table still writes its key with an empty dict, so the section is present for every
// font.
void writeNumbers(Writer& w, const char* key, const std::map<std::string, long>& table) {
    w.key(key);
    w.open("dict");
    for (const auto& [name, value] : table) {
        w.key(name);
        w.integer(value);
    }
    w.close("dict");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <font.otf> <out.plist>\n", argv[0]);
        return 2;
    }
    // The _or_fail form returns null for an unreadable file, where the plain form would return an
    // empty blob that looks like a valid one.
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(argv[1]);
    if (!blob) {
        std::fprintf(stderr, "mathtablegen: cannot read %s\n", argv[1]);
        return 1;
    }
    // Index 0 takes the first face of the file. Data that is no font still yields a face, one
    // without tables, and is turned away by the MATH check below.
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face); // scale = units per em, so every answer is in font units
    // Without this check HarfBuzz would answer zero for the constants, and the result would be a
    // well-formed but useless plist.
    if (!hb_ot_math_has_data(face)) {
        std::fprintf(stderr, "mathtablegen: %s has no MATH table\n", argv[1]);
        return 1;
    }

    const Extractor extract(font);
    std::map<std::string, std::vector<std::string>> vVariants, hVariants;
    std::map<std::string, std::vector<Part>> vAssembly, hAssembly;
    std::map<std::string, long> italic, accents;
    const unsigned glyphCount = hb_face_get_glyph_count(face);
    for (hb_codepoint_t glyph = 0; glyph < glyphCount; ++glyph) {
        // The name is the key in all the tables, so if two glyphs share one, the entry of the
        // higher glyph id replaces the earlier one.
        const std::string name = extract.name(glyph);
        // Bottom-to-top asks for the vertical variants and left-to-right for the horizontal ones.
        // Empty answers are not stored, so a glyph appears in a table only if the font has
        // something for it.
        if (auto v = extract.variants(glyph, HB_DIRECTION_BTT); !v.empty())
            vVariants[name] = std::move(v);
        if (auto h = extract.variants(glyph, HB_DIRECTION_LTR); !h.empty())
            hVariants[name] = std::move(h);
        if (auto a = extract.assembly(glyph, HB_DIRECTION_BTT); !a.empty())
            vAssembly[name] = std::move(a);
        if (auto a = extract.assembly(glyph, HB_DIRECTION_LTR); !a.empty())
            hAssembly[name] = std::move(a);
        // HarfBuzz answers zero where the font has no correction, so zero is skipped; negative
        // corrections are kept.
        if (const hb_position_t correction = hb_ot_math_get_glyph_italics_correction(font, glyph))
            italic[name] = correction;
        if (long accent = 0; extract.topAccent(glyph, &accent))
            accents[name] = accent;
    }

    // The whole text is built before the output file is opened, so a failure up to here leaves an
    // existing file as it was.
    Writer w;
    w.line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    w.line("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">");
    // Written with line and not open, which keeps the outer dict unindented; the closing tag at
    // the end is written the same way.
    w.line("<plist version=\"1.0\">");
    w.open("dict");
    writeNumbers(w, "accents", accents);
    // Collected in a map first, so that MinConnectorOverlap takes its sorted place among the
    // others. The constants with Percent in their key are percentages, not font units.
    std::map<std::string, long> constants;
    for (const Constant& c : kConstants)
        constants[c.key] = hb_ot_math_get_constant(font, c.constant);
    // The MATH table holds one overlap for both directions. The direction only picks the scale to
    // apply, and both scales are the units per em here.
    constants["MinConnectorOverlap"] = hb_ot_math_get_min_connector_overlap(font, HB_DIRECTION_BTT);
    writeNumbers(w, "constants", constants);
    writeAssemblies(w, "h_assembly", hAssembly);
    writeVariants(w, "h_variants", hVariants);
    writeNumbers(w, "italic", italic);
    writeAssemblies(w, "v_assembly", vAssembly);
    writeVariants(w, "v_variants", vVariants);
    w.key("version");
    // A fixed string, not a number and not read from the font.
    w.string("1.4");
    w.close("dict");
    w.line("</plist>");

    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);

    // Binary mode keeps the line ends as a bare newline on every platform.
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << w.text();
    // Closing flushes what is still buffered, so the test after it catches a failed open, a failed
    // write and an error that shows only at the flush, such as a full disk.
    out.close();
    if (!out) {
        std::fprintf(stderr, "mathtablegen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
