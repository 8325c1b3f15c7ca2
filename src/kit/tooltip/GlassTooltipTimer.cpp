/*
 * Turns pointer arrivals and departures into delayed calls of the anchor's visible setter, holding
 * at most one pending show.
 */
#include "kit/tooltip/GlassTooltipTimer.h"

#include "kit/WorkScheduler.h"

namespace vontel::kit {

namespace {

void cancel(std::shared_ptr<ScheduledWork>& work) {
    if (work)
        work->cancel();
    work.reset();
}

} // namespace

void GlassTooltipTimer::hover(const std::optional<QString>& key, const Visible& visible) {
    if (key) {
        // Returning within 180 ms drops the pending hide, so the bubble stays without a flicker.
        cancel(m_hideWork);
        if (visible.get()) {
            visible.set(key);
            return;
        }
        cancel(m_showWork);
        m_showWork = WorkScheduler::current().schedule(kShowDelay, [set = visible.set, key] { set(key); });
        return;
    }
    // Leaving before 600 ms have passed means the tooltip never appears.
    cancel(m_showWork);
    if (!visible.get())
        return;
    m_hideWork = WorkScheduler::current().schedule(kHideDelay, [set = visible.set] { set(std::nullopt); });
}

void GlassTooltipTimer::hideNow(const Visible& visible) {
    cancel(m_showWork);
    cancel(m_hideWork);
    visible.set(std::nullopt);
}

} // namespace vontel::kit
