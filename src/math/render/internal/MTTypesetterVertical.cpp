// The typesetter's vertical constructions: fractions, radicals, large operators with their
// limits, delimiters of a height (\big and friends, \left ... \right), over- and underlines, and
// the glyph variants and assemblies they grow with.
#include "math/render/internal/MTTypesetter.h"

#include "math/lib/MTException.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vontel::math {

namespace {

// Shortfall rule of radical signs: a variant this close to the height is taken when the next is much taller.
constexpr double kShortfallTolerance = 0.03;
constexpr double kShortfallNextTaller = 1.3;
// A radical sign this much shorter than needed is built from parts instead.
constexpr double kRadicalConstructionThreshold = 0.97;
// Continued fractions: minimum ascent and descent of numerator and denominator (× size), margin in mu.
constexpr double kContinuedFractionMinAscent = 0.85;
constexpr double kContinuedFractionMinDescent = 0.35;
constexpr double kContinuedFractionMarginMu = 3;
// \left ... \right: the delimiter covers the content's reach from the axis (TeX's \delimiterfactor
// 901 and \delimitershortfall 5 pt).
constexpr double kDelimiterFactor = 901;
constexpr double kDelimiterShortfall = 5;
// Heights of \big, \Big, \bigg, \Bigg as multiples of the size, in single precision.
constexpr float kLargeDelimiterFactors[] = {1.2f, 1.623f, 2.047f, 2.47f};
// No assembly has more glyphs than this; a taller target gets the largest variant.
constexpr qsizetype kMaxAssemblyGlyphs = 1024;

} // namespace

// Measures in the current style font. glyphDisplay pairs the choice with m_styleFont again, so the
// style must not change between the two calls.
MTTypesetter::GlyphChoice MTTypesetter::glyphChoice(MTGlyph glyph) const {
    const MTGlyphMetrics metrics = m_styleFont->glyphMetrics(glyph);
    return {glyph, metrics.ascent, metrics.descent, metrics.width};
}

std::shared_ptr<MTGlyphDisplay> MTTypesetter::glyphDisplay(const GlyphChoice& choice, MTRange range) const {
    auto display = std::make_shared<MTGlyphDisplay>(choice.glyph, range, m_styleFont);
    display->setAscent(choice.ascent);
    display->setDescent(choice.descent);
    display->setWidth(choice.width);
    return display;
}

// One style smaller for the parts of a fraction, with ScriptScript as the floor. It reads m_style,
// which is why makeFraction applies a style override before asking.
MTLineStyle MTTypesetter::fractionStyle() const {
    switch (m_style) {
    case MTLineStyle::Display: return MTLineStyle::Text;
    case MTLineStyle::Text: return MTLineStyle::Script;
    default: return MTLineStyle::ScriptScript;
    }
}

// Overrides count from 1 while the enum is cast from 0, so 2 becomes MTLineStyle(1). Zero or
// anything above 4 leaves the current style in place.
MTLineStyle MTTypesetter::lineStyleForFractionStyle(quint64 styleOverride) const {
    if (styleOverride >= 1 && styleOverride <= 4)
        return MTLineStyle(styleOverride - 1);
    return m_style;
}

// The starting height of the numerator's baseline, which makeFraction raises further if the gap is
// too small. Without a rule the font's stack values apply instead of its fraction values.
double MTTypesetter::numeratorShiftUp(bool hasRule) const {
    const MTFontMathTable& t = m_styleFont->mathTable();
    const bool display = m_style == MTLineStyle::Display;
    if (hasRule)
        return display ? t.fractionNumeratorDisplayStyleShiftUp() : t.fractionNumeratorShiftUp();
    return display ? t.stackTopDisplayStyleShiftUp() : t.stackTopShiftUp();
}

double MTTypesetter::denominatorShiftDown(bool hasRule) const {
    const MTFontMathTable& t = m_styleFont->mathTable();
    const bool display = m_style == MTLineStyle::Display;
    if (hasRule)
        return display ? t.fractionDenominatorDisplayStyleShiftDown() : t.fractionDenominatorShiftDown();
    return display ? t.stackBottomDisplayStyleShiftDown() : t.stackBottomShiftDown();
}

double MTTypesetter::numeratorGapMin() const {
    const MTFontMathTable& t = m_styleFont->mathTable();
    return m_style == MTLineStyle::Display ? t.fractionNumeratorDisplayStyleGapMin() : t.fractionNumeratorGapMin();
}

double MTTypesetter::denominatorGapMin() const {
    const MTFontMathTable& t = m_styleFont->mathTable();
    return m_style == MTLineStyle::Display ? t.fractionDenominatorDisplayStyleGapMin() : t.fractionDenominatorGapMin();
}

// The least clearance between numerator and denominator when there is no rule; with one, each side
// has its own minimum towards the rule.
double MTTypesetter::stackGapMin() const {
    const MTFontMathTable& t = m_styleFont->mathTable();
    return m_style == MTLineStyle::Display ? t.stackDisplayStyleGapMin() : t.stackGapMin();
}

double MTTypesetter::fractionDelimiterHeight() const {
    const MTFontMathTable& t = m_styleFont->mathTable();
    return m_style == MTLineStyle::Display ? t.fractionDelimiterDisplayStyleSize() : t.fractionDelimiterSize();
}

double MTTypesetter::radicalVerticalGap() const {
    const MTFontMathTable& t = m_styleFont->mathTable();
    return m_style == MTLineStyle::Display ? t.radicalDisplayStyleVerticalGap() : t.radicalVerticalGap();
}

// Typesets both parts, starts from the font's shifts and widens them until the minimum gaps hold,
// then wraps the result in delimiters and, for a continued fraction, in side margins. A style
// override lasts for the whole of this and is undone before returning.
MTDisplayPtr MTTypesetter::makeFraction(MTFraction& fraction) {
    const MTLineStyle previousStyle = m_style;
    const bool styleChanged = fraction.styleOverride != 0 && lineStyleForFractionStyle(fraction.styleOverride) != m_style;
    if (styleChanged)
        setStyle(lineStyleForFractionStyle(fraction.styleOverride));

    // The numerator is set uncramped and the denominator cramped, as TeX does, which keeps
    // superscripts in the denominator lower.
    const auto numerator = createLineForMathList(orEmptyList(fraction.numerator), m_font, fractionStyle(), false);
    const auto denominator = createLineForMathList(orEmptyList(fraction.denominator), m_font, fractionStyle(), true);
    if (fraction.isContinuedFraction) {
        const double size = m_styleFont->fontSize();
        for (const auto& part : {numerator, denominator}) {
            // Raising small parts to a common minimum keeps the levels of a continued fraction
            // evenly spaced. It has to come before the gaps are computed from these values. At
            // size 10 the ascent is at least 8.5 and the descent at least 3.5.
            part->setAscent(std::max(part->ascent(), kContinuedFractionMinAscent * size));
            part->setDescent(std::max(part->descent(), kContinuedFractionMinDescent * size));
        }
    }

    const MTFontMathTable& table = m_styleFont->mathTable();
    double up = numeratorShiftUp(fraction.hasRule());
    double down = denominatorShiftDown(fraction.hasRule());
    const double axis = table.axisHeight();
    const double thickness = fraction.hasRule() ? table.fractionRuleThickness() : 0;
    if (fraction.hasRule()) {
        // The space from the numerator's lower edge to the top of the rule. With up 7, descent 2,
        // axis 2.5 and thickness 0.4 it is 5 - 2.7 = 2.3; if the minimum is 3, up grows by 0.7 to
        // 7.7.
        const double numeratorGap = (up - numerator->descent()) - (axis + thickness / 2);
        if (numeratorGap < numeratorGapMin())
            up += numeratorGapMin() - numeratorGap;
        // The same on the other side, from the bottom of the rule to the denominator's upper edge.
        // The two sides are corrected independently, so a tall denominator does not move the
        // numerator.
        const double denominatorGap = (axis - thickness / 2) - (denominator->ascent() - down);
        if (denominatorGap < denominatorGapMin())
            down += denominatorGapMin() - denominatorGap;
    } else {
        // Without a rule the gap is measured between the parts themselves and any lack is shared
        // equally: a clearance of 1 against a minimum of 3 moves each part by 1.
        const double clearance = (up - numerator->descent()) - (denominator->ascent() - down);
        if (clearance < stackGapMin()) {
            up += (stackGapMin() - clearance) / 2;
            down += (stackGapMin() - clearance) / 2;
        }
    }

    auto display = std::make_shared<MTFractionDisplay>(numerator, denominator, m_currentPosition, fraction.indexRange());
    display->setNumeratorAlignment(fraction.numeratorAlignment);
    display->setNumeratorUp(up);
    display->setDenominatorDown(down);
    display->setLineThickness(thickness);
    display->setLinePosition(axis);

    MTDisplayPtr result = display;
    if (!fraction.leftDelimiter.isEmpty() || !fraction.rightDelimiter.isEmpty())
        result = addDelimitersToFractionDisplay(display, fraction);
    if (fraction.isContinuedFraction) {
        const double margin = kContinuedFractionMarginMu * m_styleFont->mathTable().muUnit();
        // From here the position is relative to the wrapper, which takes over the pen position;
        // keeping it on both would count it twice.
        result->setPosition(QPointF(margin, 0));
        auto wrapper = std::make_shared<MTMathListDisplay>(std::vector<MTDisplayPtr>{result}, fraction.indexRange());
        wrapper->setPosition(m_currentPosition);
        wrapper->setAscent(result->ascent());
        wrapper->setDescent(result->descent());
        wrapper->setWidth(result->width() + 2 * margin);
        result = wrapper;
    }
    // Comes last because the delimiters and the margin above still use the font of the overridden
    // style.
    if (styleChanged)
        setStyle(previousStyle);
    return result;
}

// Sets the fraction between its delimiters in a list of its own. The delimiters get the font's
// fixed size for the style, not a height measured from the fraction. Either side may be empty, but
// not both.
MTDisplayPtr MTTypesetter::addDelimitersToFractionDisplay(const std::shared_ptr<MTFractionDisplay>& display,
                                                          const MTFraction& fraction) {
    mtAssert(!fraction.leftDelimiter.isEmpty() || !fraction.rightDelimiter.isEmpty(),
             "Fraction should have a delimiters to call this function");
    const double height = fractionDelimiterHeight();
    std::vector<MTDisplayPtr> parts;
    double x = 0;
    if (!fraction.leftDelimiter.isEmpty()) {
        auto left = findGlyphForBoundary(fraction.leftDelimiter, height);
        left->setPosition(QPointF(0, 0));
        x = left->width();
        parts.push_back(left);
    }
    // The fraction was created at the pen position. It becomes relative to the list here, and the
    // list takes the pen position instead.
    display->setPosition(QPointF(x, 0));
    parts.push_back(display);
    if (!fraction.rightDelimiter.isEmpty()) {
        auto right = findGlyphForBoundary(fraction.rightDelimiter, height);
        right->setPosition(QPointF(x + display->width(), 0));
        parts.push_back(right);
    }
    auto list = std::make_shared<MTMathListDisplay>(std::move(parts), fraction.indexRange());
    list->setPosition(m_currentPosition);
    return list;
}

// Sets the radicand cramped, finds a sign tall enough for radicand, gap and rule together, and
// hangs the sign so that its top meets the top of the rule.
std::shared_ptr<MTRadicalDisplay> MTTypesetter::makeRadical(const MTMathListPtr& radicand, MTRange range) {
    const MTFontMathTable& table = m_styleFont->mathTable();
    const auto inner = createLineForMathList(radicand, m_font, m_style, true);
    double gap = radicalVerticalGap();
    const double thickness = table.radicalRuleThickness();
    const double innerHeight = inner->ascent() + inner->descent();
    const auto sign = getRadicalGlyphWithHeight(innerHeight + gap + thickness);

    // A sign is rarely the exact height. Half of the surplus widens the gap above the radicand and
    // the rest hangs below it. With a radicand 10 high, gap 1 and rule 0.5, a sign of 13.5 is 2
    // too tall, so the gap becomes 2.
    const double excess = (sign->ascent() + sign->descent()) - (innerHeight + gap + thickness);
    if (excess > 0)
        gap += excess / 2;
    const double radicalAscent = thickness + gap + inner->ascent();
    // A positive shift lowers the sign. Continuing with a radicand ascent of 7, the top of the
    // rule is at 0.5 + 2 + 7 = 9.5, so a sign with an ascent of 13.5 goes down by 4.
    sign->setShiftDown(-(radicalAscent - sign->ascent()));

    auto display = std::make_shared<MTRadicalDisplay>(inner, sign, m_currentPosition, range);
    display->setAscent(radicalAscent + table.radicalExtraAscender());
    display->setTopKern(table.radicalExtraAscender());
    display->setLineThickness(thickness);
    // What the sign has left below the baseline, 13.5 - 9.5 = 4 in the same example, unless the
    // radicand itself reaches lower.
    display->setDescent(std::max(sign->ascent() + sign->descent() - radicalAscent, inner->descent()));
    display->setWidth(sign->width() + inner->width());
    return display;
}

MTTypesetter::ShiftedDisplayPtr MTTypesetter::getRadicalGlyphWithHeight(double height) {
    const MTGlyph radical = findGlyphForCharacterAtIndex(0, QStringLiteral("\u221A"));
    const GlyphChoice choice = findGlyph(radical, height, true);
    if (choice.ascent + choice.descent < kRadicalConstructionThreshold * height)
        if (auto construction = constructGlyph(radical, height))
            return construction;
    return glyphDisplay(choice, MTRange{kMTNotFound, 0});
}

// Takes the first variant at least as tall as height, or the last one if none is, so callers check
// the height they got. The variants are expected from small to large, with at least one in the
// list.
MTTypesetter::GlyphChoice MTTypesetter::findGlyph(MTGlyph glyph, double height, bool allowShortfall) const {
    const std::vector<MTGlyph> variants = m_styleFont->mathTable().getVerticalVariantsForGlyph(glyph);
    std::size_t chosen = variants.size() - 1;
    for (std::size_t i = 0; i < variants.size(); ++i) {
        const GlyphChoice candidate = glyphChoice(variants[i]);
        if (candidate.ascent + candidate.descent >= height) {
            chosen = i;
            break;
        }
    }
    GlyphChoice result = glyphChoice(variants[chosen]);
    // Avoids a big jump in size for a tiny lack. For a height of 100 with variants of 98 and 130,
    // the smaller is 2 short, within 3, and 130 is above 1.3 × 98 = 127.4, so 98 is taken. Were
    // the taller one 120, it would stay.
    if (allowShortfall && chosen > 0) {
        const GlyphChoice before = glyphChoice(variants[chosen - 1]);
        const double beforeHeight = before.ascent + before.descent;
        if (height - beforeHeight <= kShortfallTolerance * height &&
            result.ascent + result.descent >= kShortfallNextTaller * beforeHeight)
            result = before;
    }
    return result;
}

// Builds the glyph from the font's vertical parts, or gives null when there are none or they
// cannot reach the height. Both callers then fall back to a variant.
MTTypesetter::ShiftedDisplayPtr MTTypesetter::constructGlyph(MTGlyph glyph, double height) {
    const auto parts = m_styleFont->mathTable().getVerticalGlyphAssemblyForGlyph(glyph);
    if (!parts || parts->empty())
        return nullptr;
    Assembly assembly;
    if (!constructGlyphWithParts(*parts, height, assembly))
        return nullptr;
    auto display = std::make_shared<MTGlyphConstructionDisplay>(assembly.glyphs, assembly.offsets, m_styleFont);
    display->setWidth(m_styleFont->glyphAdvance(assembly.glyphs.front()));
    // The assembly stands on the baseline with its whole size as ascent. Callers bring it into
    // place with setShiftDown, so they need not know whether they hold a variant or an assembly.
    display->setAscent(assembly.size);
    display->setDescent(0);
    return display;
}

// Joins parts end to end, for vertical and horizontal glyphs alike, until they reach target.
// Length comes from two sources: repeating the extenders, and sliding the parts apart within the
// overlap their connectors allow. The fewest repetitions that suffice are used. When it returns
// false, assembly is left as it was.
bool MTTypesetter::constructGlyphWithParts(const std::vector<MTGlyphPart>& parts, double target,
                                           Assembly& assembly) const {
    const double overlapMin = m_styleFont->mathTable().minConnectorOverlap();
    const auto extenders = std::count_if(parts.begin(), parts.end(), [](const MTGlyphPart& p) { return p.isExtender; });
    const auto others = qsizetype(parts.size()) - extenders;
    // Shares what the cap leaves after the fixed parts among the extenders: 3 fixed parts and 1
    // extender allow 1021 repetitions. Without an extender the single layout with 0 repetitions is
    // all that is tried.
    const qsizetype maxRepeats = extenders ? (kMaxAssemblyGlyphs - others) / extenders : 0;

    // The parts with every extender repeated n times, laid out at their smallest overlap.
    struct Layout {
        std::vector<const MTGlyphPart*> sequence;
        std::vector<float> offsets;
        double minSize = 0;
        double maxSize = 0;
        // The stretch allowed at every joint, taken from the tightest one, because the parts are
        // spread by equal amounts.
        double maxDelta = 0;
        // A layout that is too long even at its shortest counts as reaching the target. An empty
        // one does not, as happens with 0 repetitions when all parts are extenders.
        bool reaches(double target) const { return !sequence.empty() && (minSize >= target || target <= maxSize); }
    };
    const auto layout = [&](qsizetype repeats) {
        Layout l;
        // Repeats stand next to each other at the extender's own place, so the order of the parts
        // is kept.
        for (const MTGlyphPart& part : parts)
            for (qsizetype i = 0, count = part.isExtender ? repeats : 1; i < count; ++i)
                l.sequence.push_back(&part);
        if (l.sequence.empty())
            return l;
        double offset = 0;
        l.maxDelta = std::numeric_limits<double>::max();
        l.offsets.push_back(0);
        for (std::size_t i = 1; i < l.sequence.size(); ++i) {
            const MTGlyphPart& previous = *l.sequence[i - 1];
            const MTGlyphPart& part = *l.sequence[i];
            // Two parts can overlap no further than the shorter of the connectors that meet. For a
            // part 10 long with connectors 3 and 4 and a minimum overlap of 1, the step to the
            // next part runs from 7 to 9, a stretch of 2.
            const double maxOverlap = std::min(previous.endConnectorLength, part.startConnectorLength);
            const double minStep = previous.fullAdvance - maxOverlap;
            const double maxStep = previous.fullAdvance - overlapMin;
            l.maxDelta = std::min(l.maxDelta, maxStep - minStep);
            offset += minStep;
            l.offsets.push_back(float(offset));
        }
        const std::size_t count = l.sequence.size();
        // Three such parts start at 0, 7 and 14, so the shortest size is 14 + 10 = 24, and two
        // joints with a stretch of 2 allow up to 28. A single part has no joint, and its maxDelta
        // is still the starting value, hence the test for count.
        l.minSize = double(l.offsets.back()) + l.sequence.back()->fullAdvance;
        l.maxSize = count > 1 ? l.minSize + l.maxDelta * double(count - 1) : l.minSize;
        return l;
    };

    // The fewest repetitions that reach the target. From two repetitions on, every further one adds
    // the same steps, so the sizes only grow and the count can be searched for instead of counted up to.
    qsizetype repeats = -1;
    // These counts are tried one by one because each can bring in a new kind of joint, extender to
    // extender first at two, and a tighter joint changes the stretch for all.
    for (qsizetype n = 0; n <= std::min<qsizetype>(2, maxRepeats); ++n)
        if (layout(n).reaches(target)) {
            repeats = n;
            break;
        }
    // The largest count is tested first: the search needs an upper end that reaches the target,
    // and if this one does not, no count will.
    if (repeats < 0 && maxRepeats > 2 && layout(maxRepeats).reaches(target)) {
        qsizetype low = 2; // does not reach
        qsizetype high = maxRepeats;
        // low never reaches the target and high always does. Once they are neighbours, high is the
        // fewest that works, and about ten layouts are enough for a thousand repetitions.
        while (high - low > 1) {
            const qsizetype middle = low + (high - low) / 2;
            (layout(middle).reaches(target) ? high : low) = middle;
        }
        repeats = high;
    }
    // No extender, extenders that add nothing, or a target beyond any sensible assembly: the caller
    // takes the largest variant.
    if (repeats < 0)
        return false;

    Layout chosen = layout(repeats);
    mtAssert(chosen.sequence.size() == chosen.offsets.size(), "Offsets should match the glyphs");
    std::vector<MTGlyph> glyphs;
    glyphs.reserve(chosen.sequence.size());
    for (const MTGlyphPart* part : chosen.sequence)
        glyphs.push_back(part->glyph);
    const double lastAdvance = chosen.sequence.back()->fullAdvance;
    // Already long enough at the largest overlap, so the parts stay as they are and the result may
    // exceed the target.
    if (chosen.minSize >= target) {
        assembly = {std::move(glyphs), std::move(chosen.offsets), chosen.minSize};
        return true;
    }
    const std::size_t count = glyphs.size();
    // Getting here means minSize < target <= maxSize, which a single part cannot satisfy, so the
    // divisor is at least 1. For three glyphs with a shortest size of 24 and a target of 27, the
    // spread is 1.5, within the stretch of 2.
    const double spread = (target - chosen.minSize) / double(count - 1);
    // Every joint before a glyph pushes it along, so the shift adds up: offsets 0, 7 and 14 become
    // 0, 8.5 and 17.
    for (std::size_t i = 1; i < count; ++i)
        chosen.offsets[i] = float(double(chosen.offsets[i]) + double(i) * spread);
    // Recomputed from the stored offsets, as rounding them to float can move the end slightly off
    // the target.
    const double size = double(chosen.offsets.back()) + lastAdvance;
    assembly = {std::move(glyphs), std::move(chosen.offsets), size};
    return true;
}

// Finds a delimiter of at least the given height: a variant if one is tall enough, otherwise an
// assembly, otherwise the tallest variant. Shortfall is not allowed here, unlike for radicals.
// Just the character at the start of the string is used.
MTTypesetter::ShiftedDisplayPtr MTTypesetter::findGlyphForBoundary(const QString& delimiter, double height) {
    const MTGlyph glyph = findGlyphForCharacterAtIndex(0, delimiter);
    const GlyphChoice choice = findGlyph(glyph, height, false);
    ShiftedDisplayPtr display;
    if (choice.ascent + choice.descent < height)
        display = constructGlyph(glyph, height);
    if (!display)
        display = glyphDisplay(choice, MTRange{kMTNotFound, 0});
    // Centred on the math axis.
    display->setShiftDown(0.5 * (display->ascent() - display->descent()) - m_styleFont->mathTable().axisHeight());
    return display;
}

double MTTypesetter::targetHeightForLargeDelimiterSize(quint64 size) const {
    // Sizes count from 1, and values outside the table go to its nearest end, so 0 acts as 1 and 9
    // as 4. Size 2 in a font of size 10 asks for about 16.23.
    const quint64 index = std::clamp<quint64>(size, 1, std::size(kLargeDelimiterFactors)) - 1;
    return m_styleFont->fontSize() * double(kLargeDelimiterFactors[index]);
}

// Without a character the display has a range but no glyph, so the atom keeps its place in the
// formula.
MTDisplayPtr MTTypesetter::makeLargeDelimiter(MTLargeDelimiter& delimiter) {
    if (delimiter.nucleus().isEmpty()) {
        auto empty = std::make_shared<MTDisplay>();
        empty->setRange(delimiter.indexRange());
        return empty;
    }
    return findGlyphForBoundary(delimiter.nucleus(), targetHeightForLargeDelimiterSize(delimiter.delimiterSize()));
}

// Typesets the content first, since the delimiters are sized from it, and gives both sides the
// same height. A boundary that is missing or has no character leaves its side null.
MTDisplayPtr MTTypesetter::makeInner(MTInner& inner, quint64 index) {
    mtAssert(inner.leftBoundary() || inner.rightBoundary(), "Inner should have a boundary to call this function");
    const auto content = createLineForMathList(orEmptyList(inner.innerList), m_font, m_style, m_cramped);
    const double axis = m_styleFont->mathTable().axisHeight();
    // The delimiters are centred on the axis, so what counts is the content's farther reach from
    // it, above or below. With ascent 22.5, descent 12.5 and axis 2.5 the reaches are 20 and 15,
    // and delta is 20.
    const double delta = std::max(content->ascent() - axis, content->descent() + axis);
    // The larger of the two rules wins. For delta 20 they give 36.04 and 35, so the factor
    // decides; for delta 50 they give 90.1 and 95, so the shortfall does. The delimiter may thus
    // end slightly short of tall content.
    const double height = std::max(delta / 500 * kDelimiterFactor, 2 * delta - kDelimiterShortfall);
    MTDisplayPtr left;
    MTDisplayPtr right;
    if (inner.leftBoundary() && !inner.leftBoundary()->nucleus().isEmpty())
        left = findGlyphForBoundary(inner.leftBoundary()->nucleus(), height);
    if (inner.rightBoundary() && !inner.rightBoundary()->nucleus().isEmpty())
        right = findGlyphForBoundary(inner.rightBoundary()->nucleus(), height);
    return std::make_shared<MTInnerDisplay>(content, left, right, index);
}

// Sets the operator as text or as one glyph centred on the axis, then hands it to
// addLimitsToDisplay, which adds the scripts and moves the pen. It takes the shared pointer
// because the text display keeps the atom in its list.
MTDisplayPtr MTTypesetter::makeLargeOp(const std::shared_ptr<MTLargeOperator>& atom) {
    MTLargeOperator& op = *atom;
    // Limits go above and below in display style alone; in the other styles the scripts stand
    // beside the operator.
    const bool limits = op.limits && m_style == MTLineStyle::Display;
    const QString& nucleus = op.nucleus();
    if (nucleus.size() != 1) {
        // A named operator (lim, sin, …) set as text.
        MTLineText text;
        text.append(nucleus);
        auto line = std::make_shared<MTCTLineDisplay>(std::move(text), m_currentPosition, op.indexRange(), m_styleFont,
                                                      std::vector<MTMathAtomPtr>{atom});
        return addLimitsToDisplay(line, op, 0);
    }
    MTGlyph glyph = findGlyphForCharacterAtIndex(0, nucleus);
    // Display style uses a larger form of the symbol. Glyph 0 means the font lacks the character,
    // so there is nothing to enlarge.
    if (m_style == MTLineStyle::Display && glyph != 0)
        glyph = m_styleFont->mathTable().getLargerGlyph(glyph);
    const double delta = m_styleFont->mathTable().getItalicCorrection(glyph);
    auto display = glyphDisplay(glyphChoice(glyph), op.indexRange());
    // Taking off the italic correction lets a subscript beside a slanted sign, such as an
    // integral, tuck in under it. With limits the full width stays, and delta shifts the limits
    // instead.
    if (op.subScript() && !limits)
        display->setWidth(display->width() - delta);
    // Ascent 12, descent 2 and axis 2.5 give a shift of 5 - 2.5 = 2.5 down, so the glyph runs from
    // 9.5 to -4.5 with its middle at 2.5.
    display->setShiftDown(0.5 * (display->ascent() - display->descent()) - m_styleFont->mathTable().axisHeight());
    display->setPosition(m_currentPosition);
    return addLimitsToDisplay(display, op, delta);
}

// Finishes an operator in one of three ways: alone, with limits above and below, or with scripts
// beside it. Each way moves the pen past the result, unlike the other makers here, which leave the
// pen where it was.
MTDisplayPtr MTTypesetter::addLimitsToDisplay(const MTDisplayPtr& display, MTLargeOperator& op, double delta) {
    if (!op.superScript() && !op.subScript()) {
        m_currentPosition.rx() += display->width();
        return display;
    }
    // The same condition as in makeLargeOp. The two have to agree, as the width there was narrowed
    // on the assumption that scripts would stand beside the operator.
    if (op.limits && m_style == MTLineStyle::Display) {
        MTMathListDisplayPtr upper;
        MTMathListDisplayPtr lower;
        if (op.superScript())
            upper = createLineForMathList(op.superScript(), m_font, scriptStyle(), superScriptCramped());
        if (op.subScript())
            lower = createLineForMathList(op.subScript(), m_font, scriptStyle(), subscriptCramped());
        mtAssert(upper || lower, "Atleast one of superscript or subscript should have been present.");
        // Half the italic correction goes in as the limits' shift, so that they can follow the
        // slant of the sign.
        auto limits = std::make_shared<MTLargeOpLimitsDisplay>(display, upper, lower, delta / 2, 0);
        if (upper)
            limits->setUpperLimitGap(upperLimitGapFor(*upper));
        if (lower)
            limits->setLowerLimitGap(lowerLimitGapFor(*lower));
        limits->setPosition(m_currentPosition);
        limits->setRange(op.indexRange());
        m_currentPosition.rx() += limits->width();
        return limits;
    }
    // The pen passes the operator before the scripts are made, by the width already narrowed for a
    // subscript.
    m_currentPosition.rx() += display->width();
    makeScripts(op, display, op.indexRange().location, delta);
    return display;
}

// Keeps two minimums at once: the clear gap, and the height of the limit's baseline above the
// operator. With a gap of 1 and a rise of 2.5, a limit descending 0.5 gets a gap of 2, while one
// descending 2 gets 1. makeStack uses it for lists set over a base.
double MTTypesetter::upperLimitGapFor(const MTDisplay& upperLimit) const {
    const MTFontMathTable& t = m_styleFont->mathTable();
    return std::max(t.upperLimitGapMin(), t.upperLimitBaselineRiseMin() - upperLimit.descent());
}

// The mirror image, where the limit's ascent counts towards the drop of its baseline. With a gap
// of 1 and a drop of 6, an ascent of 4 gives a gap of 2 and an ascent of 7 gives 1.
double MTTypesetter::lowerLimitGapFor(const MTDisplay& lowerLimit) const {
    const MTFontMathTable& t = m_styleFont->mathTable();
    return std::max(t.lowerLimitGapMin(), t.lowerLimitBaselineDropMin() - lowerLimit.ascent());
}

// Keeps the current cramping, as a line below does not press on superscripts; makeOverline always
// cramps its content.
MTDisplayPtr MTTypesetter::makeUnderline(MTUnderLine& underline) {
    const MTFontMathTable& t = m_styleFont->mathTable();
    const auto inner = createLineForMathList(orEmptyList(underline.innerList), m_font, m_style, m_cramped);
    auto display = std::make_shared<MTLineDisplay>(inner, m_currentPosition, underline.indexRange());
    // Negative because the line lies below the baseline. Its thickness is not part of the shift
    // but is counted in the descent, together with the extra space under the line.
    display->setLineShiftUp(-(inner->descent() + t.underbarVerticalGap()));
    display->setLineThickness(t.underbarRuleThickness());
    display->setAscent(inner->ascent());
    display->setDescent(inner->descent() + t.underbarVerticalGap() + t.underbarRuleThickness() +
                        t.underbarExtraDescender());
    display->setWidth(inner->width());
    return display;
}

MTDisplayPtr MTTypesetter::makeOverline(MTOverLine& overline) {
    const MTFontMathTable& t = m_styleFont->mathTable();
    const auto inner = createLineForMathList(orEmptyList(overline.innerList), m_font, m_style, true);
    auto display = std::make_shared<MTLineDisplay>(inner, m_currentPosition, overline.indexRange());
    display->setLineShiftUp(inner->ascent() + t.overbarVerticalGap());
    display->setLineThickness(t.overbarRuleThickness());
    // From the content upwards: gap, line, extra space. An ascent of 7 with a gap of 1.5, a line
    // of 0.5 and an extra 0.5 puts the line at 8.5 and the top at 9.5.
    display->setAscent(inner->ascent() + t.overbarVerticalGap() + t.overbarRuleThickness() + t.overbarExtraAscender());
    display->setDescent(inner->descent());
    display->setWidth(inner->width());
    return display;
}

} // namespace vontel::math
