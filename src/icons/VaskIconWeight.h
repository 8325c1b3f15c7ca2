#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace vontel::icons {

// outline is defined by every icon and is the fallback of every lookup.
enum class VaskIconWeight { outline, fill, duotone };

inline constexpr std::array kAllVaskIconWeights{VaskIconWeight::outline, VaskIconWeight::fill,
                                                VaskIconWeight::duotone};

QString rawValue(VaskIconWeight weight);
// Exactly "outline", "fill" or "duotone"; anything else gives none.
std::optional<VaskIconWeight> vaskIconWeightFromRawValue(QStringView raw);
size_t qHash(VaskIconWeight weight, size_t seed = 0);

} // namespace vontel::icons
