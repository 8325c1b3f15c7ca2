/*
 * Checks the icon catalogue as data, without rendering anything: names, order, hashes, weights,
 * system symbols and layers. The tables below are an independent copy of what the catalogue should
 * hold, keyed by raw value. Tests walk kAllVaskIcons and look each icon up in them, so an icon
 * missing from a table is expected to lack that symbol or weight. Adding an icon, weight or symbol
 * therefore means updating these tables and the fixed totals together.
 */
#include "IconTestSupport.h"

#include "icons/VaskIcon.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

#include <map>

using namespace vontel::icons;

namespace {

// Raw value to system symbol name. Several icons may share a symbol, as the three inbox-empty
// icons share tray; an icon not listed here must have none.
const std::map<QString, QString> kSystemSymbols{
    {"apple", "apple.logo"}, {"archive", "archivebox"}, {"arrow-down", "arrow.down"},
    {"arrow-up-right", "arrow.up.right"}, {"backdrop", "photo.on.rectangle"}, {"backdrop-2", "photo.on.rectangle"},
    {"blur", "aqi.medium"}, {"bullet-list", "list.bullet"}, {"calendar", "calendar"},
    {"camera", "camera"}, {"capture-plus", "plus.viewfinder"}, {"cart", "cart"},
    {"checklist", "checklist"}, {"checkmark", "checkmark"}, {"chevron-down", "chevron.down"},
    {"chevron-left", "chevron.left"}, {"chevron-right", "chevron.right"}, {"chevron-up", "chevron.up"},
    {"circle", "circle"}, {"clock", "alarm"}, {"cloud", "cloud"},
    {"cmd", "command"}, {"computer", "laptopcomputer"}, {"copy", "doc.on.doc"},
    {"copy-1", "doc.on.doc"}, {"counter", "1.circle"}, {"cursor", "cursorarrow"},
    {"cut", "scissors"}, {"dot-3-horizontal", "ellipsis"}, {"ellipse", "oval"},
    {"enter", "return"}, {"export", "square.and.arrow.up"}, {"eyedropper", "eyedropper.halffull"},
    {"folder", "folder"}, {"grid", "square.grid.3x3.fill"}, {"grip-vertical", "line.3.horizontal"},
    {"handle", "at"}, {"inbox-empty", "tray"}, {"inbox-empty-2", "tray"},
    {"inbox-empty-3", "tray"}, {"info", "info.circle"}, {"key", "key"},
    {"keyboard", "keyboard"}, {"line-diagonal", "line.diagonal"}, {"magnifier-plus", "plus.magnifyingglass"},
    {"movie", "film"}, {"pause", "pause"}, {"pen", "pencil.line"},
    {"phone", "iphone"}, {"pin", "pin"}, {"play", "play"},
    {"plus", "plus"}, {"rectangle", "rectangle"}, {"rotate-left", "arrow.counterclockwise"},
    {"save", "square.and.arrow.down"}, {"scan-text", "text.viewfinder"}, {"scribble", "scribble"},
    {"setting-slider", "slider.horizontal.3"}, {"signature", "signature"}, {"sun", "sun.max"},
    {"switch", "arrow.left.arrow.right"}, {"text", "textformat"}, {"text-box", "a.square.fill"},
    {"trash", "trash"}, {"wand", "sparkles"}, {"x", "xmark"},
};

// Icons with a fill weight. None of them appears in the duotone set, in line with the generator's
// refusal of icons that have both.
const QSet<QString> kFillIcons{"apple", "badge", "calendar-clock", "circle-arrow-down", "ellipse", "filter",
                               "inbox-empty", "info", "pause", "phone", "pin", "play", "rectangle", "sun", "text",
                               "think-bubble"};
const QSet<QString> kDuotoneIcons{"backdrop", "backdrop-2", "mosaic"};

// Records a failure for an unknown name and falls back to apple, so that the calling test can run
// on without reading an empty optional.
VaskIcon iconNamed(const char* raw) {
    const auto icon = vaskIconFromRawValue(QString::fromLatin1(raw));
    EXPECT_TRUE(icon.has_value()) << raw;
    return icon.value_or(VaskIcon::apple);
}

} // namespace

TEST(VaskIconModel, RawValuesFollowTheKebabCaseRule) {
    // Covers numbers at the end and in the middle, several capitals, and the two enumerators whose
    // trailing underscore must not reach the raw value.
    const std::pair<VaskIcon, const char*> cases[] = {
        {VaskIcon::arrowUpRight2, "arrow-up-right-2"}, {VaskIcon::dot3Horizontal, "dot-3-horizontal"},
        {VaskIcon::copy1, "copy-1"},                    {VaskIcon::checklistSearch, "checklist-search"},
        {VaskIcon::xLogoIcon, "x-logo-icon"},           {VaskIcon::switch_, "switch"},
        {VaskIcon::export_, "export"},                  {VaskIcon::inboxEmpty3, "inbox-empty-3"},
        {VaskIcon::apple, "apple"},                     {VaskIcon::youtubeLogoIcon, "youtube-logo-icon"},
    };
    for (const auto& [icon, raw] : cases) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(rawValue(icon), QString::fromLatin1(raw));
        EXPECT_EQ(vaskIconFromRawValue(QString::fromLatin1(raw)), icon);
    }
}

TEST(VaskIconModel, AllCasesAreOrderedUniqueAndRoundTrip) {
    ASSERT_EQ(kAllVaskIcons.size(), 132u);
    EXPECT_EQ(kAllVaskIcons.front(), VaskIcon::apple);
    EXPECT_EQ(kAllVaskIcons.back(), VaskIcon::youtubeLogoIcon);
    QSet<QString> seen;
    for (std::size_t i = 0; i < kAllVaskIcons.size(); ++i) {
        const VaskIcon icon = kAllVaskIcons[i];
        // An enumerator's number is its position in the list, so inserting a case means keeping
        // the enumeration and the list in step.
        EXPECT_EQ(static_cast<std::size_t>(icon), i);
        const QString raw = rawValue(icon);
        EXPECT_FALSE(seen.contains(raw)) << raw.toStdString();
        seen.insert(raw);
        EXPECT_EQ(vaskIconFromRawValue(raw), icon) << raw.toStdString();
        if (i > 0) {
            // The strict comparison also rules out equal neighbours. A hyphen sorts before letters
            // and digits, so copy comes before copy-1.
            EXPECT_LT(rawValue(kAllVaskIcons[i - 1]), raw) << "raw values sort like the case names";
        }
        // An icon must hash like its raw value under the same seed, so the hash cannot simply be
        // taken from the enumerator's number.
        EXPECT_EQ(qHash(icon, 7), qHash(raw, 7));
    }
}

TEST(VaskIconModel, LookupIsExact) {
    // Near misses in letter case, separator, spacing and spelling. The list includes the case name
    // checklistSearch and the C++ spelling switch_, neither of which is a raw value.
    for (const char* raw : {"Checklist-search", "checklist_search", "checklist-search ", "checklistSearch", "", "copy1",
                            "-copy", "copy-", "switch_"}) {
        SCOPED_TRACE(raw);
        EXPECT_FALSE(vaskIconFromRawValue(QString::fromLatin1(raw)).has_value());
    }
}

TEST(VaskIconModel, WeightsHaveTheirRawValues) {
    EXPECT_EQ(vaskIconWeightFromRawValue(u"outline"), VaskIconWeight::outline);
    EXPECT_EQ(vaskIconWeightFromRawValue(u"fill"), VaskIconWeight::fill);
    EXPECT_EQ(vaskIconWeightFromRawValue(u"duotone"), VaskIconWeight::duotone);
    for (const char16_t* raw : {u"Duotone", u"bold", u"", u"fill "})
        EXPECT_FALSE(vaskIconWeightFromRawValue(raw).has_value());
    EXPECT_EQ(qHash(VaskIconWeight::fill, 3), qHash(QStringLiteral("fill"), 3));
}

TEST(VaskIconModel, PlatformColorsAreOpaqueAndIgnoreTheTopByte) {
    // The same colour with top bytes 00, FF and 01. The lower three bytes 6E, 56 and CF are 110,
    // 86 and 207, and alpha must come out as 255 each time.
    for (std::uint32_t value : {0x6E56CFu, 0xFF6E56CFu, 0x016E56CFu}) {
        const VaskIconGradient gradient{{0, 0}, {1, 1}, {value}, {0}};
        const QList<QColor> colors = gradient.platformColors();
        ASSERT_EQ(colors.size(), 1);
        EXPECT_EQ(colors[0], QColor(110, 86, 207, 255));
        EXPECT_EQ(colors[0].spec(), QColor::Rgb);
    }
    EXPECT_TRUE(VaskIconGradient{}.platformColors().isEmpty());
}

TEST(VaskIconModel, WeightsAndSystemSymbolsMatchTheCatalogue) {
    int fill = 0, duotone = 0, symbols = 0;
    for (VaskIcon icon : kAllVaskIcons) {
        const QString raw = rawValue(icon);
        SCOPED_TRACE(raw.toStdString());
        // The comparison below depends on order: weights() has to list outline first, then fill or
        // duotone.
        std::vector<VaskIconWeight> expected{VaskIconWeight::outline};
        if (kFillIcons.contains(raw))
            expected.push_back(VaskIconWeight::fill);
        if (kDuotoneIcons.contains(raw))
            expected.push_back(VaskIconWeight::duotone);
        EXPECT_EQ(weights(icon), expected);
        // Adds 1 for a match and 0 otherwise. Only icons in the catalogue are counted, so a
        // misspelt table entry leaves its total short.
        fill += kFillIcons.contains(raw);
        duotone += kDuotoneIcons.contains(raw);

        const auto it = kSystemSymbols.find(raw);
        if (it == kSystemSymbols.end()) {
            EXPECT_FALSE(sfSymbol(icon).has_value());
        } else {
            EXPECT_EQ(sfSymbol(icon), it->second);
            ++symbols;
        }

        for (VaskIconWeight w : kAllVaskIconWeights) {
            const auto list = layers(icon, w);
            // layers() must report a weight the icon lacks as absent. The fallback to the outline
            // belongs to resolvedLayers(), which the render tests cover.
            const bool defined = std::find(expected.begin(), expected.end(), w) != expected.end();
            ASSERT_EQ(list.has_value(), defined) << rawValue(w).toStdString();
            if (list) {
                EXPECT_FALSE(list->empty());
            }
        }
    }
    // These totals equal the sizes of the three tables, which shows that each entry was matched by
    // an icon.
    EXPECT_EQ(fill, 16);
    EXPECT_EQ(duotone, 3);
    EXPECT_EQ(symbols, 66);
    EXPECT_EQ(sfSymbol(VaskIcon::copy), QStringLiteral("doc.on.doc"));
    EXPECT_EQ(sfSymbol(VaskIcon::copy1), QStringLiteral("doc.on.doc"));
    EXPECT_FALSE(sfSymbol(VaskIcon::checklistSearch).has_value());
}

// Asks for the same layers twice and compares the results field by field, so one call must not
// change what the next returns.
TEST(VaskIconModel, LayersAreBuiltAnewAndAlike) {
    for (VaskIcon icon : kAllVaskIcons) {
        for (VaskIconWeight w : weights(icon)) {
            const auto a = layers(icon, w);
            const auto b = layers(icon, w);
            ASSERT_TRUE(a && b);
            ASSERT_EQ(a->size(), b->size());
            for (std::size_t i = 0; i < a->size(); ++i) {
                const VaskIconLayer& x = (*a)[i];
                const VaskIconLayer& y = (*b)[i];
                EXPECT_EQ(x.path, y.path);
                EXPECT_EQ(std::tie(x.filled, x.stroked, x.evenOdd, x.opacity, x.fillRGB),
                          std::tie(y.filled, y.stroked, y.evenOdd, y.opacity, y.fillRGB));
                // Only the presence of a gradient is compared here; its contents are checked in
                // TheOneGradient.
                EXPECT_EQ(x.gradient.has_value(), y.gradient.has_value());
            }
        }
    }
}

TEST(VaskIconModel, TheOneGradient) {
    const auto list = layers(iconNamed("rectangle-palette-gradient"), VaskIconWeight::outline);
    // Settles the size before layer 1 is read, and stops the test if the weight is absent.
    ASSERT_TRUE(list && list->size() == 5);
    const auto& gradient = (*list)[1].gradient;
    ASSERT_TRUE(gradient.has_value());
    EXPECT_EQ(gradient->start, QPointF(14, 12));
    EXPECT_EQ(gradient->end, QPointF(18, 20));
    // Colours and locations pair up by index, so both lists have four entries and the locations
    // run from 0 to 1.
    EXPECT_EQ(gradient->colors, (std::vector<std::uint32_t>{0x6E56CF, 0xD6409F, 0xFFC53D, 0x12A594}));
    EXPECT_EQ(gradient->locations, (std::vector<double>{0, 0.33, 0.67, 1}));
}
