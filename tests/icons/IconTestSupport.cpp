/*
 * Turns the text forms used by the icon tests into catalogue values and measures the ink in
 * rendered images. A layer reference is parsed into a LayerRef, which layerPath() then looks up,
 * while parseNotation() builds the path it is compared with. Malformed text and absent layers come
 * back as an empty optional, so the calling test decides how to report them.
 */
#include "IconTestSupport.h"

#include <QColor>
#include <QStringList>

namespace vontel::icons::test {

std::optional<VaskIconPath> parseNotation(const QString& text) {
    VaskIconPath path;
    for (const QString& part : text.split(QLatin1Char(';'))) {
        const QStringList w = part.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // An empty part spoils the whole text: "M 1 2;" splits into "M 1 2" and "", so a trailing
        // semicolon is malformed.
        if (w.isEmpty())
            return std::nullopt;
        std::vector<double> v;
        for (int i = 1; i < w.size(); ++i) {
            bool ok = false;
            v.push_back(w[i].toDouble(&ok));
            if (!ok)
                return std::nullopt;
        }
        // A command counts only with its exact number of coordinates: two for M and L, six for C,
        // none for Z.
        const QString op = w[0];
        if (op == QLatin1String("M") && v.size() == 2)
            path.moveTo({v[0], v[1]});
        else if (op == QLatin1String("L") && v.size() == 2)
            path.lineTo({v[0], v[1]});
        else if (op == QLatin1String("C") && v.size() == 6)
            path.cubicTo({v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]});
        else if (op == QLatin1String("Z") && v.empty())
            path.closeSubpath();
        else
            return std::nullopt;
    }
    return path;
}

std::optional<LayerRef> parseLayerRef(const QString& text) {
    const QStringList w = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w.size() != 3)
        return std::nullopt;
    const auto icon = vaskIconFromRawValue(w[0]);
    const auto weight = vaskIconWeightFromRawValue(w[1]);
    bool ok = false;
    const int index = w[2].toInt(&ok);
    if (!icon || !weight || !ok)
        return std::nullopt;
    return LayerRef{*icon, *weight, index};
}

QString describe(const LayerRef& ref) {
    return QStringLiteral("%1 %2 %3").arg(rawValue(ref.icon), rawValue(ref.weight)).arg(ref.index);
}

std::optional<VaskIconPath> layerPath(const LayerRef& ref) {
    const auto list = layers(ref.icon, ref.weight);
    // The index comes from text and may be negative, so both ends are checked before the cast to
    // an unsigned type.
    if (!list || ref.index < 0 || ref.index >= static_cast<int>(list->size()))
        return std::nullopt;
    return (*list)[static_cast<std::size_t>(ref.index)].path;
}

int alphaAt(const QImage& image, int x, int y) { return image.pixelColor(x, y).alpha(); }

double inkArea(const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        sum += rowInk(image, y);
    return sum;
}

double rowInk(const QImage& image, int y) {
    double sum = 0;
    for (int x = 0; x < image.width(); ++x)
        sum += alphaAt(image, x, y);
    return sum / 255.0;
}

// GoogleTest allows only letters, digits and underscores in parameterised test names, so the
// hyphens must go.
std::string testName(VaskIcon icon) { return rawValue(icon).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString(); }

} // namespace vontel::icons::test

namespace vontel::icons {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to live in the namespace of
// VaskIcon.
void PrintTo(VaskIcon icon, std::ostream* os) { *os << rawValue(icon).toStdString(); }
} // namespace vontel::icons
