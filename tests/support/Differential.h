#pragma once

// The random differentials against a reference (cmark-gfm) run their own rounds from their own
// seed in the suite. By hand they run longer and elsewhere: VONTEL_DIFFERENTIAL_SCALE multiplies
// their rounds, VONTEL_DIFFERENTIAL_SEED is added to their seeds.
#include <QtGlobal>

#include <cstdint>

namespace vontel::testing {

inline int differentialRounds(int rounds) {
    const int scale = qEnvironmentVariableIntValue("VONTEL_DIFFERENTIAL_SCALE");
    return scale > 1 ? rounds * scale : rounds;
}

inline std::uint32_t differentialSeed(std::uint32_t seed) {
    return seed + std::uint32_t(qEnvironmentVariableIntValue("VONTEL_DIFFERENTIAL_SEED"));
}

}  // namespace vontel::testing
