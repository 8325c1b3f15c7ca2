#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace vontel::providers {

// The regional endpoint of the MiMo provider.
enum class MiMoCluster { cn, sgp, ams };

inline constexpr std::array kAllMiMoClusters{MiMoCluster::cn, MiMoCluster::sgp, MiMoCluster::ams};
inline constexpr const char* kMiMoClusterKey = "mimo_cluster";

QString rawValue(MiMoCluster cluster);

// Exact match only: no trimming, case-sensitive.
std::optional<MiMoCluster> miMoClusterFromRawValue(const QString& raw);

// How a caller reads the stored setting: anything but "sgp" or "ams", a missing value included, is cn.
MiMoCluster miMoClusterFromStoredValue(const std::optional<QString>& stored);

inline size_t qHash(MiMoCluster cluster, size_t seed = 0) noexcept { return ::qHash(rawValue(cluster), seed); }

} // namespace vontel::providers
