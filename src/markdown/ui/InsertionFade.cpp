/*
 * Fades a new widget in from its construction time, repainting it on each frame tick; without text
 * animation it is opaque at once.
 */
#include "markdown/ui/InsertionFade.h"

#include "markdown/ui/FrameTick.h"

#include <QWidget>

#include <algorithm>

namespace vontel::markdown {

InsertionFade::InsertionFade(QWidget* owner, const MarkdownContext& context)
    : QObject(owner), m_owner(owner), m_context(context) {
    if (!context.animatesText())
        return;
    m_start = context.clock->now();
    FrameTick::shared().add(this, [this] { return tick(); }, owner);
}

qreal InsertionFade::opacity() const {
    if (!m_start)
        return 1;
    // A quarter second in gives 0.5; the clamp holds 1 after a late tick.
    return std::clamp((m_context.clock->now() - *m_start) / kDuration, 0.0, 1.0);
}

bool InsertionFade::tick() {
    // Cleared before the update, so the last repaint is opaque.
    if (m_start && m_context.clock->now() - *m_start >= kDuration)
        m_start.reset();
    if (!unclippedRect(*m_owner).isEmpty())
        m_owner->update();
    return m_start.has_value();
}

}  // namespace vontel::markdown
