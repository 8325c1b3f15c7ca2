/*
 * Looks icons up in constant tables and builds fresh path, gradient and layer values from them. An
 * icon's enum value indexes kIcons, whose entry holds a first layer and a layer count for each
 * weight. Each layer in turn points to a run of drawing commands and perhaps a gradient. layers()
 * follows that chain and copies the data out.
 */
#include "icons/VaskIcon.h"

#include "icons/VaskIconTables.h"

#include <QHash>

#include <algorithm>
#include <cstring>

namespace vontel::icons {

namespace {

const tables::Icon& entry(VaskIcon icon) { return tables::kIcons[static_cast<std::size_t>(icon)]; }

int weightIndex(VaskIconWeight weight) { return static_cast<int>(weight); }

VaskIconPath buildPath(const tables::Layer& layer) {
    VaskIconPath path;
    for (std::uint32_t i = 0; i < layer.commandCount; ++i) {
        const tables::Command& c = tables::kCommands[layer.firstCommand + i];
        const double* v = c.values;
        switch (c.op) {
        case 'M':
            path.moveTo({v[0], v[1]});
            break;
        case 'L':
            path.lineTo({v[0], v[1]});
            break;
        case 'C':
            path.cubicTo({v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]});
            break;
        // Any op other than M, L or C closes the subpath and reads none of the command's values.
        default:
            path.closeSubpath();
            break;
        }
    }
    return path;
}

// Colours and locations are copied by their own counts, so the table must keep the two equal for
// the pairing by index to hold.
VaskIconGradient buildGradient(const tables::Gradient& g) {
    return {{g.startX, g.startY},
            {g.endX, g.endY},
            std::vector<std::uint32_t>(g.colors, g.colors + g.colorCount),
            std::vector<double>(g.locations, g.locations + g.locationCount)};
}

} // namespace

QString rawValue(VaskIcon icon) { return QString::fromLatin1(entry(icon).rawValue); }

std::optional<VaskIcon> vaskIconFromRawValue(QStringView raw) {
    // Raw values sort like the case names, so the table is ordered by raw value too.
    const QByteArray key = raw.toUtf8();
    const auto* first = tables::kIcons;
    const auto* last = tables::kIcons + kVaskIconCount;
    // The binary search compares bytes with strcmp, so the table must stay in that order or
    // existing names would be missed.
    const auto* it = std::lower_bound(first, last, key, [](const tables::Icon& icon, const QByteArray& k) {
        return std::strcmp(icon.rawValue, k.constData()) < 0;
    });
    // An unknown name lands on the next larger entry or on the end, so the end is tested before
    // the entry is read.
    if (it == last || key != it->rawValue)
        return std::nullopt;
    // The position in the table is the enum value, the reverse of entry(), so both must keep one
    // order.
    return static_cast<VaskIcon>(it - first);
}

size_t qHash(VaskIcon icon, size_t seed) { return ::qHash(rawValue(icon), seed); }

std::vector<VaskIconWeight> weights(VaskIcon icon) {
    std::vector<VaskIconWeight> out;
    for (VaskIconWeight w : kAllVaskIconWeights)
        if (entry(icon).firstLayer[weightIndex(w)] >= 0)
            out.push_back(w);
    return out;
}

std::optional<QString> sfSymbol(VaskIcon icon) {
    if (!entry(icon).sfSymbol)
        return std::nullopt;
    return QString::fromLatin1(entry(icon).sfSymbol);
}

std::optional<std::vector<VaskIconLayer>> layers(VaskIcon icon, VaskIconWeight weight) {
    const tables::Icon& e = entry(icon);
    const int first = e.firstLayer[weightIndex(weight)];
    // A negative first layer marks a weight the icon lacks; it must be caught before the cast
    // below turns it into a huge index.
    if (first < 0)
        return std::nullopt;
    std::vector<VaskIconLayer> out;
    out.reserve(e.layerCount[weightIndex(weight)]);
    for (std::size_t i = 0; i < e.layerCount[weightIndex(weight)]; ++i) {
        const tables::Layer& l = tables::kLayers[static_cast<std::size_t>(first) + i];
        VaskIconLayer layer;
        // A negative index means no gradient, and the layer's field keeps its default.
        if (l.gradient >= 0)
            layer.gradient = buildGradient(tables::kGradients[l.gradient]);
        if (l.hasFillRGB)
            layer.fillRGB = l.fillRGB;
        layer.filled = l.filled;
        layer.stroked = l.stroked;
        layer.evenOdd = l.evenOdd;
        layer.opacity = l.opacity;
        layer.path = buildPath(l);
        out.push_back(std::move(layer));
    }
    return out;
}

QString rawValue(VaskIconWeight weight) {
    switch (weight) {
    case VaskIconWeight::outline:
        return QStringLiteral("outline");
    case VaskIconWeight::fill:
        return QStringLiteral("fill");
    case VaskIconWeight::duotone:
        return QStringLiteral("duotone");
    }
    return {};
}

std::optional<VaskIconWeight> vaskIconWeightFromRawValue(QStringView raw) {
    for (VaskIconWeight w : kAllVaskIconWeights)
        if (raw == rawValue(w))
            return w;
    return std::nullopt;
}

size_t qHash(VaskIconWeight weight, size_t seed) { return ::qHash(rawValue(weight), seed); }

} // namespace vontel::icons
