#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vontel::kit {

class ScheduledWork;

// One anchor's delays: a tooltip shows 0.6 s after the pointer enters and hides 0.18 s after it
// leaves; coming back during the hide delay keeps it without a new delay. The visible state lives
// with the anchor and is reached through `visible`. Main thread; delays run on
// WorkScheduler::current().
class GlassTooltipTimer {
public:
    static constexpr std::chrono::milliseconds kShowDelay{600};
    static constexpr std::chrono::milliseconds kHideDelay{180};

    struct Visible {
        std::function<std::optional<QString>()> get;
        std::function<void(std::optional<QString>)> set;
    };

    // key: the anchor's key when the pointer enters, none when it leaves.
    void hover(const std::optional<QString>& key, const Visible& visible);
    void hideNow(const Visible& visible);

private:
    std::shared_ptr<ScheduledWork> m_showWork;
    std::shared_ptr<ScheduledWork> m_hideWork;
};

} // namespace vontel::kit
