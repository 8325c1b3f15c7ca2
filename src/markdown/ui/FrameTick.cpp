#include "markdown/ui/FrameTick.h"

#include <QWidget>

#include <algorithm>

namespace vontel::markdown {

FrameTick& FrameTick::shared() {
    static FrameTick* tick = new FrameTick;
    return *tick;
}

FrameTick::FrameTick() {
    m_timer.setInterval(kInterval);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &FrameTick::tick);
}

void FrameTick::add(QObject* receiver, std::function<bool()> frame) {
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [receiver](const Entry& entry) { return entry.receiver == receiver; });
    if (found != m_entries.end()) {
        found->frame = std::move(frame);
    } else {
        m_entries.push_back({receiver, std::move(frame)});
        connect(receiver, &QObject::destroyed, this, [this, receiver] { remove(receiver); });
    }
    if (!m_timer.isActive())
        m_timer.start();
}

void FrameTick::remove(QObject* receiver) {
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [receiver](const Entry& entry) { return entry.receiver == receiver; });
    if (found == m_entries.end())
        return;
    m_entries.erase(found);
    disconnect(receiver, &QObject::destroyed, this, nullptr);
    if (m_entries.empty())
        m_timer.stop();
}

bool FrameTick::contains(const QObject* receiver) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [receiver](const Entry& entry) { return entry.receiver == receiver; });
}

void FrameTick::tick() {
    // A frame may add or remove receivers: walk a copy and ask each one still registered.
    const std::vector<Entry> entries = m_entries;
    for (const Entry& entry : entries) {
        if (contains(entry.receiver) && !entry.frame())
            remove(entry.receiver);
    }
}

QRect unclippedRect(const QWidget& widget) {
    QRect visible = widget.rect();
    QPoint offset;
    for (const QWidget* child = &widget; !child->isWindow() && child->parentWidget() != nullptr;
         child = child->parentWidget()) {
        offset += child->pos();
        visible &= child->parentWidget()->rect().translated(-offset);
    }
    return visible;
}

}  // namespace vontel::markdown
