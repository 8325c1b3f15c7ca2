#pragma once

#include <QtGlobal>

#include <optional>

namespace vontel::markdown {

// Where a view's first line lies, from the view's top: its middle, on which bullets and boxes are
// centred, and its baseline when the view shows text, on which numbers stand.
struct FirstLine {
    qreal center = 0;
    std::optional<qreal> baseline;

    FirstLine shifted(qreal dy) const {
        return {center + dy, baseline ? std::optional<qreal>(*baseline + dy) : std::nullopt};
    }
};

}  // namespace vontel::markdown
