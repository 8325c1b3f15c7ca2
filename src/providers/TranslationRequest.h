#pragma once

#include <QStringList>

namespace vontel::providers {

// The text fragments of a page, in document order, to be translated together.
struct TranslationRequest {
    QStringList strings;

    bool operator==(const TranslationRequest&) const = default;
};

} // namespace vontel::providers
