/*
 * Converts clusters to and from their stored names, with a lenient reader on top that falls back
 * to cn.
 */
#include "MiMoCluster.h"

namespace vontel::providers {

QString rawValue(MiMoCluster cluster) {
    switch (cluster) {
    case MiMoCluster::cn: return QStringLiteral("cn");
    case MiMoCluster::sgp: return QStringLiteral("sgp");
    case MiMoCluster::ams: return QStringLiteral("ams");
    }
    return QStringLiteral("cn");
}

std::optional<MiMoCluster> miMoClusterFromRawValue(const QString& raw) {
    for (MiMoCluster cluster : kAllMiMoClusters) {
        if (rawValue(cluster) == raw)
            return cluster;
    }
    return std::nullopt;
}

MiMoCluster miMoClusterFromStoredValue(const std::optional<QString>& stored) {
    if (!stored)
        return MiMoCluster::cn;
    // An unknown name takes the same default as a missing one: "SGP" matches no raw value, as case
    // counts, and gives cn.
    return miMoClusterFromRawValue(*stored).value_or(MiMoCluster::cn);
}

} // namespace vontel::providers
