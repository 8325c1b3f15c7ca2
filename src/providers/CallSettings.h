#pragma once

#include "providers/MiMoCluster.h"

#include <QString>

namespace vontel::providers {

// The settings a caller reads for one call and hands over with it, so two calls on one shared
// client never see each other's settings. Each client reads only its own field.
struct CallSettings {
    // The custom endpoint's base address in its stored (normalised) form; empty when none is set.
    QString customBaseURL;
    MiMoCluster mimoCluster = MiMoCluster::cn;

    bool operator==(const CallSettings&) const = default;
};

} // namespace vontel::providers
