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
    bool offersText() override { return !owner && !offered.empty(); }
    bool isOwnedBy(WindowId window) override {
        ++ownerQuestions;
        return owner && *owner == window;
    }
    void setText(const QString& offered) override {
        if (refusedClaims > 0) {
            --refusedClaims;
            return;
        }
        owner.reset();
        text = offered;
        this->offered.push_back(offered);
    }

    std::optional<WindowId> owner;
    std::optional<QString> text;
    std::vector<QString> offered;
    int reads = 0;
    int ownerQuestions = 0;
    // How many of our next claims the server refuses.
    int refusedClaims = 0;
};

} // namespace vontel::platform
