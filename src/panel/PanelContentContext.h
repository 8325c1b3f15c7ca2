#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace vontel::panel {

// What the panel window hands to the content it hosts. Every show builds fresh content with it.
struct PanelContentContext {
    static constexpr double kTranslationHeaderHeight = 42;

    // The height cap of the current placement, which the content's result area respects.
    double maximumPanelHeight = 0;
    double translationHeaderHeight = kTranslationHeaderHeight;
    // Takes every new height (> 0) of the whole content; the window resizes the panel to it.
    std::function<void(double height)> onContentHeightChange;
};

using PanelContentFactory = std::function<std::unique_ptr<QWidget>(const PanelContentContext& context)>;

} // namespace vontel::panel
