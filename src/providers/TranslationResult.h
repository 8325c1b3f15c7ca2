#pragma once

#include <QStringList>

namespace vontel::providers {

// The translated fragments in the order of the model's reply; their number is not checked here.
struct TranslationResult {
    QStringList translations;

    bool operator==(const TranslationResult&) const = default;
};

} // namespace vontel::providers
