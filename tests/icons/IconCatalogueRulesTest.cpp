// The construction rules every drawing of the set keeps, checked layer by layer for each icon.
#include "IconTestSupport.h"

#include "icons/VaskIcon.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <array>
#include <cmath>
#include <map>
#include <optional>

using namespace vontel::icons;
using vontel::icons::test::testName;

namespace {

// End points must lie within the live range and the two handles of a curve within the wider
// control range. Both ranges hold for x and y alike, see checkGeometry().
constexpr double kLiveMin = 1.979;
constexpr double kLiveMax = 22.021;
constexpr double kControlMin = 1.42;
constexpr double kControlMax = 22.355;
// The usual factor for drawing a quarter circle as one cubic curve, 4/3 · (√2 − 1): each handle is
// this fraction of the radius long.
constexpr double kArcHandle = 0.5522847;

// Layer structure per weight: one token per layer. s stroke, f fill, b fill and stroke, e even-odd fill;
// in a fill or duotone weight a digit names the outline layer whose path it reuses and * a path of its own.
struct Structure {
    QString outline;
    QString fill; // null when the icon lacks the weight
    QString duotone;
};

// Builds the table from two lists: icons that have just an outline of plain strokes, grouped by
// their number of layers, and the others with their tokens written out per weight. An icon missing
// here fails its IconRules test, so a new icon needs an entry.
std::map<QString, Structure> expectedStructures() {
    std::map<QString, Structure> out;
    const std::pair<int, const char*> strokeOnly[] = {
        {1, "checkmark chevron-down chevron-down-small chevron-left chevron-left-small chevron-right "
            "chevron-right-small chevron-up chevron-up-small circle cloud cmd cursor double-checkmark-small feather "
            "hashtag line-diagonal lines scribble spacebar"},
        {2, "area arrow-down arrow-up-right-2 auto-size box-double-checkmark camera check-circle checklist clock "
            "computer copy-1 ellipse-half-hatched enter expand-simple focus-square folder handle key lines-sketch link "
            "plus rectangle-edit rectangle-half-hatched rotate-left screen signature squized-simple switch verify x "
            "x-logo-icon youtube-logo-icon"},
        {3, "archive area-scroll arrow-up-right bullet-list cart copy counter export eyedropper folder-movie "
            "folder-video image movie note-text paper pen save setting-slider speed sphere sub-task text-box "
            "translate trash world"},
        {4, "books box-file checklist-search cut grid-2 inbox-empty-2 inbox-empty-3 magnifier-plus task-list"},
        {5, "blur grid media scan-text scan-text-ocr"},
        {6, "capture-plus capture-plus-down"},
        {8, "wand"},
        {9, "keyboard"},
    };
    for (const auto& [count, names] : strokeOnly) {
        QStringList tokens;
        for (int i = 0; i < count; ++i)
            tokens << QStringLiteral("s");
        // The two empty initialisers give null strings, which mark the fill and duotone weights as
        // absent. An icon in the group for 3 gets the outline "s s s".
        for (const QString& name : QString::fromLatin1(names).split(QLatin1Char(' ')))
            out[name] = {tokens.join(QLatin1Char(' ')), {}, {}};
    }
    // Weights left out at the end of an entry are null pointers, and fromLatin1() turns those into
    // null strings. An icon with a duotone but no fill needs the explicit nullptr in the middle,
    // as "mosaic" has.
    const std::pair<const char*, std::array<const char*, 3>> others[] = {
        {"apple", {"s s", "b0 b1"}},
        {"area-record", {"s s s f"}},
        {"backdrop", {"s s", nullptr, "e* s0 s1"}},
        {"backdrop-2", {"s s", nullptr, "e* s0 s1"}},
        {"badge", {"s s", "s0 b*"}},
        {"blur-2", {"f f f f f f f f f f f f f f f f"}},
        {"calendar", {"s s f f f f f"}},
        {"calendar-clock", {"s s s", "s0 e* s1"}},
        {"circle-arrow-down", {"s s s", "e* s0"}},
        {"dot-3-horizontal", {"f f f"}},
        {"dot-3-vertical", {"f f f"}},
        {"ellipse", {"s", "b0"}},
        {"filter", {"s", "b0"}},
        {"grip-vertical", {"f f f f f f"}},
        {"inbox-empty", {"s s", "s0 b*"}},
        {"info", {"s s f", "e* s0"}},
        {"iphone-duo", {"s f"}},
        {"mosaic", {"f f f f f f", nullptr, "f0 f1 f2 f3 f4 f5"}},
        {"pause", {"s s", "b0 b1"}},
        {"pervix-cloud", {"s s f"}},
        {"pervix-logo-icon", {"e"}},
        {"phone", {"s s", "e* s0"}},
        {"pin", {"s s", "b0 s1"}},
        {"play", {"s", "b0"}},
        {"rectangle", {"s", "b0"}},
        {"rectangle-palette", {"s s f f f"}},
        {"rectangle-palette-color", {"s f f f f f f f"}},
        {"rectangle-palette-gradient", {"s f f f f"}},
        {"select-check", {"s f f s"}},
        {"select-language", {"s f f s s"}},
        {"sun", {"s s", "b0 s1"}},
        {"text", {"s s s", "e* s*"}},
        {"think-bubble", {"s s", "b0 b1"}},
        {"time", {"s s f f f"}},
        {"window", {"s s f f f"}},
        {"x-logo", {"e"}},
        {"youtube-logo", {"e"}},
    };
    for (const auto& [name, tokens] : others)
        out[QString::fromLatin1(name)] = {QString::fromLatin1(tokens[0]), QString::fromLatin1(tokens[1]),
                                          QString::fromLatin1(tokens[2])};
    return out;
}

// Layers whose opacity or colour differ from the default (opacity 1, no colour, no gradient).
struct Paint {
    double opacity = 1;
    std::optional<std::uint32_t> rgb;
    bool gradient = false;
};
// Keys are icon, weight and layer index joined by spaces, exactly as the IconRules test builds its
// trace text; a key spelled otherwise would silently match no layer. Layers without an entry are
// held to the defaults of Paint.
std::map<QString, Paint> expectedPaints() {
    return {
        {"backdrop duotone 0", {0.2, std::nullopt, false}},
        {"backdrop-2 duotone 0", {0.2, std::nullopt, false}},
        {"mosaic duotone 1", {0.2, std::nullopt, false}},
        {"mosaic duotone 5", {0.2, std::nullopt, false}},
        {"rectangle-palette-color outline 1", {1, 0x8B80F9, false}},
        {"rectangle-palette-color outline 2", {1, 0xF47F9C, false}},
        {"rectangle-palette-color outline 3", {1, 0xF4BB61, false}},
        {"rectangle-palette-color outline 4", {1, 0x53BDB1, false}},
        {"rectangle-palette-color outline 5", {0.85, 0xFFFFFF, false}},
        {"rectangle-palette-color outline 6", {0.85, 0xFFFFFF, false}},
        {"rectangle-palette-color outline 7", {0.85, 0xFFFFFF, false}},
        {"rectangle-palette-gradient outline 1", {1, std::nullopt, true}},
        {"rectangle-palette-gradient outline 2", {0.85, 0xFFFFFF, false}},
        {"rectangle-palette-gradient outline 3", {0.85, 0xFFFFFF, false}},
        {"rectangle-palette-gradient outline 4", {0.85, 0xFFFFFF, false}},
    };
}

// Even-odd is tested first because such a layer is filled as well and would otherwise count as
// 'f'. A layer with neither fill nor stroke comes out as 's', so the IconRules test checks for
// that separately.
char kindOf(const VaskIconLayer& layer) {
    if (layer.evenOdd)
        return 'e';
    if (layer.filled && layer.stroked)
        return 'b';
    return layer.filled ? 'f' : 's';
}

// Measures the distance to the nearest grid line in units of the grid, with a tolerance for binary
// fractions. With a unit of 0.1, 3.25 becomes 32.5 and fails; with 0.001 it becomes 3250 and
// passes.
bool onGrid(double v, double unit) { return std::abs(v / unit - std::round(v / unit)) < 1e-6; }

bool handleIs(double handle, double span, double unit) {
    // The ideal handle is rounded to the grid before the comparison, since drawings store rounded
    // values. A span of 9 gives 4.9705623, so 4.971 is expected at a unit of 0.001 and 5.0 at 0.1.
    return std::abs(handle - std::round(span * kArcHandle / unit) * unit) < 1e-9;
}

// inbox-empty-3 is drawn to one decimal, its handles too; its second layer rounds its corners freely.
struct Precision {
    // The grid step that coordinates and quarter-arc handles are rounded to.
    double unit = 0.001;
    // Turns off the quarter-arc check for the layer; grid, bounds and closure still apply.
    bool freeCorners = false;
};

class IconRules : public ::testing::TestWithParam<VaskIcon> {};

// Operations, grid, bounds and subpath closure of one path.
void checkGeometry(const VaskIconLayer& layer, Precision precision) {
    const auto& commands = layer.path.commands();
    // A failed ASSERT leaves just this function, so the calling test goes on with the next layer.
    // The checks here also allow front() to be read and make sure that a move sets the current
    // point before a curve uses it.
    ASSERT_FALSE(commands.empty());
    ASSERT_EQ(commands.front().op, VaskIconPath::Op::move);
    int open = 0, closed = 0;
    QPointF current;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const auto& c = commands[i];
        // A cubic carries two handles and then its end point, a close carries nothing, and the
        // other operations carry one point.
        const int points = c.op == VaskIconPath::Op::cubic ? 3 : c.op == VaskIconPath::Op::close ? 0 : 1;
        for (int p = 0; p < points; ++p) {
            const QPointF pt = c.points[p];
            EXPECT_TRUE(onGrid(pt.x(), precision.unit) && onGrid(pt.y(), precision.unit))
                << "off the " << precision.unit << " grid at command " << i;
            const bool control = c.op == VaskIconPath::Op::cubic && p < 2;
            const double lo = control ? kControlMin : kLiveMin;
            const double hi = control ? kControlMax : kLiveMax;
            EXPECT_TRUE(pt.x() >= lo && pt.x() <= hi && pt.y() >= lo && pt.y() <= hi)
                << (control ? "control point" : "point") << " (" << pt.x() << ", " << pt.y()
                << ") outside the live area at command " << i;
        }
        if (c.op == VaskIconPath::Op::move) {
            // A move must be followed by a drawing command: one at the end of the path, or right
            // before another move or a close, is rejected.
            ASSERT_TRUE(i + 1 < commands.size() && commands[i + 1].op != VaskIconPath::Op::move &&
                        commands[i + 1].op != VaskIconPath::Op::close)
                << "a subpath that draws nothing";
            // Looks ahead to whatever ends this subpath. Move, line, line, close counts as closed;
            // if another move or the end of the path comes first, it counts as open.
            std::size_t j = i + 1;
            while (j < commands.size() && commands[j].op != VaskIconPath::Op::move &&
                   commands[j].op != VaskIconPath::Op::close)
                ++j;
            (j < commands.size() && commands[j].op == VaskIconPath::Op::close ? closed : open)++;
        }
        if (c.op == VaskIconPath::Op::cubic && !precision.freeCorners) {
            // A curve whose handles lie along axis-parallel tangents is a quarter arc of a circle or an
            // ellipse: each handle is 0.5522847 times its radius, to three decimals.
            const QPointF c1 = c.points[0], c2 = c.points[1], end = c.points[2];
            // The horizontal and vertical distances between the ends are the two radii if the
            // curve is a quarter arc; they are equal for a circle and differ for an ellipse.
            const double dx = std::abs(end.x() - current.x()), dy = std::abs(end.y() - current.y());
            // This branch takes curves that leave horizontally and arrive vertically. From (12, 3)
            // to (21, 12) both spans are 9, so the handles must be (16.971, 3) and (21, 7.029).
            // The comparisons are exact because aligned points carry the same stored coordinate; a
            // curve that fits neither branch is not checked as an arc.
            if (c1.y() == current.y() && c2.x() == end.x() && c1.x() != current.x() && c2.y() != end.y()) {
                EXPECT_TRUE(handleIs(std::abs(c1.x() - current.x()), dx, precision.unit) &&
                            handleIs(std::abs(end.y() - c2.y()), dy, precision.unit))
                    << "quarter arc with wrong handles at command " << i;
            } else if (c1.x() == current.x() && c2.y() == end.y() && c1.y() != current.y() && c2.x() != end.x()) {
                // The mirrored case leaves vertically and arrives horizontally, so the first
                // handle is measured against the vertical span and the second against the
                // horizontal one.
                EXPECT_TRUE(handleIs(std::abs(c1.y() - current.y()), dy, precision.unit) &&
                            handleIs(std::abs(end.x() - c2.x()), dx, precision.unit))
                    << "quarter arc with wrong handles at command " << i;
            }
        }
        // The last point is the end point for a cubic too, which is where the next command starts.
        // This must stay below the arc check, which needs the previous end.
        if (points > 0)
            current = c.points[points - 1];
    }
    // An even-odd layer may have several closed contours, because the inner ones cut holes; a
    // plain fill gets exactly one.
    if (layer.filled) {
        EXPECT_EQ(open, 0) << "a filled layer with an open subpath";
        if (!layer.evenOdd) {
            EXPECT_EQ(closed, 1) << "a plain fill is exactly one closed contour";
        }
    }
    EXPECT_FALSE(open > 0 && closed > 0) << "a layer mixes open and closed subpaths";
}

// Runs once per icon. For each weight it compares the layers with the tokens of
// expectedStructures() and the paint with expectedPaints(), checks which outline path is reused,
// and hands each layer to checkGeometry().
TEST_P(IconRules, EveryLayerKeepsTheConstructionRules) {
    const VaskIcon icon = GetParam();
    const QString raw = rawValue(icon);
    const auto structures = expectedStructures();
    const auto paints = expectedPaints();
    const auto found = structures.find(raw);
    ASSERT_NE(found, structures.end()) << "no expected structure for " << raw.toStdString();
    const auto outline = layers(icon, VaskIconWeight::outline);
    ASSERT_TRUE(outline.has_value());

    for (VaskIconWeight weight : kAllVaskIconWeights) {
        const QString& expected = weight == VaskIconWeight::outline ? found->second.outline
                                : weight == VaskIconWeight::fill    ? found->second.fill
                                                                    : found->second.duotone;
        const auto list = layers(icon, weight);
        // Presence is checked in both directions: a weight that the table lacks must not exist in
        // the set, and one that it names must.
        ASSERT_EQ(list.has_value(), !expected.isNull()) << rawValue(weight).toStdString();
        if (!list)
            continue;
        const QStringList tokens = expected.split(QLatin1Char(' '));
        // Has to stop the test on a mismatch, because the loop below uses the layer index to pick
        // the token.
        ASSERT_EQ(static_cast<int>(list->size()), tokens.size()) << rawValue(weight).toStdString();
        for (std::size_t i = 0; i < list->size(); ++i) {
            const VaskIconLayer& layer = (*list)[i];
            // Gives for example "mosaic duotone 5", which is both the failure trace and the key
            // into the expected paints.
            const QString where = QStringLiteral("%1 %2 %3").arg(raw, rawValue(weight)).arg(i);
            SCOPED_TRACE(where.toStdString());
            const QString token = tokens[static_cast<int>(i)];

            EXPECT_EQ(kindOf(layer), token[0].toLatin1());
            EXPECT_TRUE(layer.filled || layer.stroked);
            EXPECT_TRUE(!layer.evenOdd || (layer.filled && !layer.stroked));
            // A colour of its own or a gradient is allowed just on layers that are filled without
            // a stroke, and the next check rules out having both.
            EXPECT_TRUE(!(layer.fillRGB || layer.gradient) || (layer.filled && !layer.stroked));
            EXPECT_FALSE(layer.fillRGB && layer.gradient);

            const auto paint = paints.find(where);
            const Paint expectedPaint = paint == paints.end() ? Paint{} : paint->second;
            EXPECT_EQ(layer.opacity, expectedPaint.opacity);
            EXPECT_EQ(layer.fillRGB, expectedPaint.rgb);
            EXPECT_EQ(layer.gradient.has_value(), expectedPaint.gradient);

            // A token of one letter, as in the outline weights, says nothing about the path. "b0"
            // requires the path of outline layer 0, and "e*" a path that differs from that of each
            // outline layer.
            if (token.size() > 1) {
                if (token[1] == QLatin1Char('*')) {
                    for (const VaskIconLayer& o : *outline)
                        EXPECT_NE(layer.path, o.path) << "expected a path of its own";
                } else {
                    const int k = token[1].digitValue();
                    // Guards the index below against a digit in the table that names a layer the
                    // outline does not have.
                    ASSERT_LT(k, static_cast<int>(outline->size()));
                    EXPECT_EQ(layer.path, (*outline)[static_cast<std::size_t>(k)].path)
                        << "expected the path of outline layer " << k;
                }
            }
            Precision precision;
            // The index is that of the layer, so corners are free on the second layer and the
            // coarser grid holds for the whole icon.
            if (icon == VaskIcon::inboxEmpty3)
                precision = {0.1, i == 1};
            checkGeometry(layer, precision);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllIcons, IconRules, ::testing::ValuesIn(kAllVaskIcons),
                         [](const ::testing::TestParamInfo<VaskIcon>& info) { return testName(info.param); });

// Fixed totals over the whole set, as a cross-check on the tables above. Adding or changing an
// icon means updating these numbers together with its table entry.
TEST(IconCatalogue, TotalsOfListsLayersAndKinds) {
    int lists = 0, total = 0, coloured = 0, gradients = 0, dimmed = 0;
    std::map<char, int> kinds;
    for (VaskIcon icon : kAllVaskIcons) {
        for (VaskIconWeight w : weights(icon)) {
            const auto list = layers(icon, w);
            ++lists;
            EXPECT_GE(list->size(), 1u);
            EXPECT_LE(list->size(), 16u);
            for (const VaskIconLayer& layer : *list) {
                ++total;
                ++kinds[kindOf(layer)];
                // Each condition counts as 0 or 1, so these lines count the layers that meet it.
                coloured += layer.fillRGB.has_value();
                gradients += layer.gradient.has_value();
                dimmed += layer.opacity < 1;
            }
        }
    }
    EXPECT_EQ(lists, 151);
    EXPECT_EQ(total, 416);
    // The four kinds add up to 416, the total above, so no layer is left uncounted.
    EXPECT_EQ(kinds['s'], 319);
    EXPECT_EQ(kinds['f'], 73);
    EXPECT_EQ(kinds['b'], 14);
    EXPECT_EQ(kinds['e'], 10);
    // Ten layers have a fill colour: seven on the colour palette and the three white dots of the gradient palette.
    EXPECT_EQ(coloured, 10);
    EXPECT_EQ(gradients, 1);
    // Four duotone layers at 0.2 and the six white palette dots at 0.85.
    EXPECT_EQ(dimmed, 10);
}

// 416 layers draw 341 distinct shapes; 48 shapes serve more than one layer, 123 layers in all.
TEST(IconCatalogue, RecurringShapesAreTheOnesTheSetNames) {
    // Counts the layers for each path, keyed by its text notation, so two layers share a shape
    // when their notations are identical. The totals fit together: 341 shapes less 48 shared ones
    // leaves 293 used once, and 293 + 123 = 416 layers.
    std::map<QString, int> uses;
    for (VaskIcon icon : kAllVaskIcons)
        for (VaskIconWeight w : weights(icon)) {
            const auto list = layers(icon, w);
            for (const VaskIconLayer& layer : *list)
                ++uses[layer.path.toNotation()];
        }
    int shared = 0, sharedLayers = 0;
    for (const auto& [path, count] : uses) {
        if (count > 1) {
            ++shared;
            sharedLayers += count;
        }
    }
    EXPECT_EQ(uses.size(), 341u);
    EXPECT_EQ(shared, 48);
    EXPECT_EQ(sharedLayers, 123);
}

// Each pair names two layers as icon, weight and index, and their paths must be equal. Redrawing a
// shared part in one icon means redrawing it in its sibling.
TEST(IconCatalogue, SiblingIconsShareTheirCommonShapes) {
    struct Shared {
        const char* a;
        const char* b;
    };
    const Shared shared[] = {
        {"area-record outline 0", "area-scroll outline 0"},
        {"bullet-list outline 0", "task-list outline 0"},
        {"bullet-list outline 1", "task-list outline 1"},
        {"capture-plus outline 4", "capture-plus-down outline 4"},
        {"capture-plus outline 5", "capture-plus-down outline 5"},
        {"dot-3-horizontal outline 1", "dot-3-vertical outline 1"},
        {"inbox-empty-2 outline 2", "inbox-empty-3 outline 2"},
        {"inbox-empty-2 outline 3", "inbox-empty-3 outline 3"},
        {"select-check outline 0", "select-language outline 0"},
        {"select-check outline 2", "select-language outline 2"},
    };
    for (const auto& [a, b] : shared) {
        SCOPED_TRACE(std::string(a) + " / " + b);
        const auto ra = test::parseLayerRef(QString::fromLatin1(a));
        const auto rb = test::parseLayerRef(QString::fromLatin1(b));
        // Tells a mistyped reference apart from a path that differs, and has to hold before either
        // value is dereferenced.
        ASSERT_TRUE(ra && rb);
        const auto pa = test::layerPath(*ra);
        const auto pb = test::layerPath(*rb);
        ASSERT_TRUE(pa && pb);
        EXPECT_EQ(*pa, *pb);
    }
}

TEST(IconCatalogue, DuotoneBaseIsTheBandBetweenTheTwoOutlineShapes) {
    for (VaskIcon icon : {VaskIcon::backdrop, VaskIcon::backdrop2}) {
        SCOPED_TRACE(rawValue(icon).toStdString());
        const auto outline = layers(icon, VaskIconWeight::outline);
        const auto duotone = layers(icon, VaskIconWeight::duotone);
        // Copies the first outline path and appends the second, in that order. As the layer is
        // filled even-odd, the area that both shapes enclose stays empty and the band between them
        // is painted.
        VaskIconPath band = (*outline)[0].path;
        band.append((*outline)[1].path);
        EXPECT_EQ((*duotone)[0].path, band);
    }
}

TEST(IconCatalogue, KnockOutDiscsStartAtTheTop) {
    for (VaskIcon icon : {VaskIcon::calendarClock, VaskIcon::circleArrowDown, VaskIcon::info}) {
        SCOPED_TRACE(rawValue(icon).toStdString());
        const auto fill = layers(icon, VaskIconWeight::fill);
        // Points into the list held by fill, which outlives its use here. If a fill had several
        // even-odd layers, the last one would be taken.
        const VaskIconLayer* knockOut = nullptr;
        for (const auto& layer : *fill)
            if (layer.evenOdd)
                knockOut = &layer;
        ASSERT_NE(knockOut, nullptr);
        const QPointF start = knockOut->path.commands().front().points[0];
        // The bounds cover the whole path including its cut-out, and they describe the disc
        // because the cut-out lies within it. A disc with bounds from (3, 3) to (21, 21) would
        // have to start at (12, 3).
        const QRectF disc = knockOut->path.toPainterPath().boundingRect();
        EXPECT_DOUBLE_EQ(start.y(), disc.top());
        EXPECT_DOUBLE_EQ(start.x(), disc.center().x());
    }
}

} // namespace
