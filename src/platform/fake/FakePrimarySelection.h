#pragma once

#include "platform/PrimarySelection.h"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace vontel::platform {

// A primary selection owned by one scripted window, and what we offered as the selection.
class FakePrimarySelection : public PrimarySelection {
public:
    // From the event loop, as the desktop's is.
    void readTextOwnedBy(WindowId window, QObject* context, std::function<void(std::optional<QString>)> done,
                         std::optional<ServerTime> at) override {
        ++reads;
        readTimes.push_back(at);
        std::optional<QString> answer = owner && *owner == window ? text : std::nullopt;
        QTimer::singleShot(0, context, [answer, done = std::move(done)] { done(answer); });
    }
    bool offersText() override { return !owner && !offered.empty(); }
    std::optional<std::chrono::steady_clock::time_point> takenOverAt() const override { return takenOver; }
    bool clickedSinceTaken() override { return clicked; }
    bool claimedSinceLastPress(std::optional<ServerTime> before) override {
        pressesBefore.push_back(before);
        return current;
    }
    bool isOwnedBy(WindowId window) override {
        ++ownerQuestions;
        return owner && *owner == window;
    }
    bool isKnownToTake(WindowId window) override {
        return (owner && *owner == window) || std::find(takers.begin(), takers.end(), window) != takers.end();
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
    std::optional<std::chrono::steady_clock::time_point> takenOver;
    // Whether a click came after the selection was taken; nothing tells unless a test says.
    bool clicked = true;
    // Whether the selection was made since the user's last press.
    bool current = true;
    // The times asked about, in order.
    std::vector<std::optional<ServerTime>> pressesBefore;
    std::vector<QString> offered;
    // Windows whose applications have owned the selection before.
    std::vector<WindowId> takers;
    int reads = 0;
    // The times the reads asked at, in order.
    std::vector<std::optional<ServerTime>> readTimes;
    int ownerQuestions = 0;
    // How many of our next claims the server refuses.
    int refusedClaims = 0;
};

} // namespace vontel::platform
