#pragma once

#include <QObject>
#include <QRect>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

class QWidget;

namespace vontel::markdown {

// The one display-frame tick of every fade on the main thread. All views it drives advance in the
// same timer event, so their repaints coalesce into one paint per frame; it runs only while some
// view still fades. Main thread only.
class FrameTick : public QObject {
public:
    static constexpr std::chrono::milliseconds kInterval{16};

    static FrameTick& shared();

    // Calls `frame` at every tick until it returns false or `receiver` is destroyed; adding a
    // receiver again replaces its call.
    void add(QObject* receiver, std::function<bool()> frame);
    void remove(QObject* receiver);
    bool contains(const QObject* receiver) const;
    bool isRunning() const { return m_timer.isActive(); }

private:
    FrameTick();
    void tick();

    struct Entry {
        QObject* receiver;
        std::function<bool()> frame;
    };
    std::vector<Entry> m_entries;
    QTimer m_timer;
};

// The part of `widget` its parents do not clip away, in its own coordinates: empty below the fold
// of a scrolled answer, where a frame has nothing to repaint.
QRect unclippedRect(const QWidget& widget);

}  // namespace vontel::markdown
