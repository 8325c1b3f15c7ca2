#pragma once

#include "markdown/citation/CitationCoder.h"
#include "markdown/style/Color.h"

#include <QFont>

namespace vontel::markdown {

// Whether citation links become pills, by which convention, and how the pills look.
struct CitationConfig {
    bool isEnabled = true;
    CitationCoder coder;
    QFont font;
    Color textColor;
    Color backgroundColor;

    static const CitationConfig& defaultConfig();

    bool operator==(const CitationConfig& other) const = default;
};

size_t qHash(const CitationConfig& config, size_t seed = 0);

}  // namespace vontel::markdown
