#pragma once

#include "platform/PrimarySelection.h"

#include <vector>

namespace vontel::platform {

// A primary selection owned by one scripted window, and what we offered as the selection.
class FakePrimarySelection : public PrimarySelection {
public:
    std::optional<QString> textOwnedBy(WindowId window) override {
        ++reads;
        if (!owner || !(*owner == window))
            return std::nullopt;
        return text;
    }
    void setText(const QString& offered) override {
        owner.reset();
        text = offered;
        this->offered.push_back(offered);
    }

    std::optional<WindowId> owner;
    std::optional<QString> text;
    std::vector<QString> offered;
    int reads = 0;
};

} // namespace vontel::platform
