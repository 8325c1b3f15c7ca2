#include "markdown/ui/InsertionFade.h"

#include "markdown/ui/paragraph/ParagraphView.h"

#include <QWidget>

#include <algorithm>

namespace vontel::markdown {

InsertionFade::InsertionFade(QWidget* owner, const MarkdownContext& context)
    : QObject(owner), m_owner(owner), m_context(context) {
    if (!context.animatesText())
        return;
    m_start = context.clock->now();
    m_timer.setInterval(ParagraphView::kFrameInterval);
    connect(&m_timer, &QTimer::timeout, this, &InsertionFade::tick);
    m_timer.start();
}

qreal InsertionFade::opacity() const {
    if (!m_start)
        return 1;
    return std::clamp((m_context.clock->now() - *m_start) / kDuration, 0.0, 1.0);
}

void InsertionFade::tick() {
    if (m_start && m_context.clock->now() - *m_start >= kDuration) {
        m_start.reset();
        m_timer.stop();
    }
    m_owner->update();
}

}  // namespace vontel::markdown
