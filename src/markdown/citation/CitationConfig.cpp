/*
 * Supplies the default citation settings as one shared instance, built on the first call, and a
 * hash over the same fields that equality compares.
 */
#include "markdown/citation/CitationConfig.h"

#include "markdown/style/ColorTokens.h"
#include "markdown/style/Typography.h"

namespace vontel::markdown {

namespace {

constexpr int kPillFontSize = 10;

}  // namespace

const CitationConfig& CitationConfig::defaultConfig() {
    // Values are matched to fields by declaration order; the two colours share a type, so swapping
    // them would still compile.
    static const CitationConfig config{true, CitationCoder::defaultCoder(),
                                       Typography::systemFont(kPillFontSize, QFont::Normal),
                                       ColorTokens::foregroundPrimary750(), ColorTokens::overlayBlack5()};
    return config;
}

size_t qHash(const CitationConfig& config, size_t seed) {
    return qHashMulti(seed, config.isEnabled, config.coder, config.font, config.textColor, config.backgroundColor);
}

}  // namespace vontel::markdown
