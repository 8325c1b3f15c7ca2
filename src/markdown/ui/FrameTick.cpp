/*
 * Drives all registered frame calls from one timer and stops the timer when no receiver is awake.
 * A receiver whose widget is fully clipped is put to sleep: it stays registered, but its call is
 * skipped until an event filter sees the widget painted. The awake counter must change with every
 * add, removal, sleep and wake, because it alone decides when the timer may stop.
 */
#include "markdown/ui/FrameTick.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace vontel::markdown {

FrameTick& FrameTick::shared() {
    // Never deleted, so no destructor touches the timer or the receivers while the program shuts
    // down.
    static FrameTick* tick = new FrameTick;
    return *tick;
}

FrameTick::FrameTick() {
    m_timer.setInterval(kInterval);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &FrameTick::tick);
}

std::vector<FrameTick::Entry>::iterator FrameTick::find(const QObject* receiver) {
    return std::find_if(m_entries.begin(), m_entries.end(),
                        [receiver](const Entry& entry) { return entry.receiver == receiver; });
}

void FrameTick::add(QObject* receiver, std::function<bool()> frame, QWidget* shownBy) {
    const auto found = find(receiver);
    if (found != m_entries.end()) {
        found->frame = std::move(frame);
        // Only a sleeping entry adds to the counter here; an awake one is already counted.
        if (found->asleep) {
            found->asleep = false;
            ++m_awake;
        }
        found->shownBy = shownBy;
    } else {
        m_entries.push_back({receiver, std::move(frame), shownBy});
        ++m_awake;
        // Keeps tick() from calling into a destroyed receiver.
        connect(receiver, &QObject::destroyed, this, [this, receiver] { remove(receiver); });
    }
    if (!m_timer.isActive())
        m_timer.start();
}

void FrameTick::remove(QObject* receiver) {
    const auto found = find(receiver);
    if (found == m_entries.end())
        return;
    // Read before the erase, which invalidates the iterator.
    QWidget* const sleptIn = found->asleep ? found->shownBy : nullptr;
    if (!found->asleep)
        --m_awake;
    m_entries.erase(found);
    // Receivers asleep in one widget share its filter, so it goes only with the last of them. With
    // two asleep, removing the first leaves the filter for the second.
    if (sleptIn != nullptr && std::none_of(m_entries.begin(), m_entries.end(), [sleptIn](const Entry& entry) {
            return entry.asleep && entry.shownBy == sleptIn;
        }))
        sleptIn->removeEventFilter(this);
    // Without this, adding the receiver again later would leave two connections.
    disconnect(receiver, &QObject::destroyed, this, nullptr);
    if (m_awake == 0)
        m_timer.stop();
}

bool FrameTick::contains(const QObject* receiver) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [receiver](const Entry& entry) { return entry.receiver == receiver; });
}

bool FrameTick::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint)
        wake(watched);
    // False lets the paint go on to the widget.
    return false;
}

void FrameTick::wake(QObject* shownBy) {
    for (Entry& entry : m_entries) {
        if (entry.asleep && entry.shownBy == shownBy) {
            entry.asleep = false;
            ++m_awake;
        }
    }
    shownBy->removeEventFilter(this);
    if (m_awake > 0 && !m_timer.isActive())
        m_timer.start();
}

void FrameTick::tick() {
    // A frame may add or remove receivers: walk a copy and ask each one still registered.
    std::vector<QObject*> receivers;
    receivers.reserve(m_entries.size());
    for (const Entry& entry : m_entries) {
        if (!entry.asleep)
            receivers.push_back(entry.receiver);
    }
    for (QObject* receiver : receivers) {
        auto found = find(receiver);
        if (found == m_entries.end() || found->asleep)
            continue;
        // An entry without a widget never sleeps.
        if (found->shownBy != nullptr && unclippedRect(*found->shownBy).isEmpty()) {
            found->asleep = true;
            --m_awake;
            found->shownBy->installEventFilter(this);
            continue;
        }
        // Copied: the call may replace or remove its own entry.
        const std::function<bool()> frame = found->frame;
        if (!frame())
            remove(receiver);
    }
    if (m_awake == 0)
        m_timer.stop();
}

// Walks up to the window, adding each position to the offset and intersecting with each parent's
// rectangle in the widget's coordinates. A widget 100 high at y 500 in a parent 400 high sees that
// parent from -500 to -100, which misses 0 to 100, so the result is empty.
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
