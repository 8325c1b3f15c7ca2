#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

class QWidget;

namespace vontel::markdown {

// The one display-frame tick of every fade on the main thread. All views it drives advance in the
// same timer event, so their repaints coalesce into one paint per frame; it runs only while some
// view still fades where it can be seen. Main thread only.
class FrameTick : public QObject {
public:
    static constexpr std::chrono::milliseconds kInterval{16};

    static FrameTick& shared();

    // Calls `frame` at every tick until it returns false or `receiver` is destroyed; adding a
    // receiver again replaces its call. While the parents of `shownBy` clip all of it away (below
    // the fold of a long answer) the receiver sleeps, and the next paint of `shownBy` wakes it:
    // what a fade draws follows the clock, so coming into view paints its state of the moment.
    void add(QObject* receiver, std::function<bool()> frame, QWidget* shownBy = nullptr);
    void remove(QObject* receiver);
    // Registered, whether awake or asleep.
    bool contains(const QObject* receiver) const;
    bool isRunning() const { return m_timer.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FrameTick();
    void tick();
    void wake(QObject* shownBy);

    struct Entry {
        QObject* receiver;
        std::function<bool()> frame;
        QPointer<QWidget> shownBy;
        bool asleep = false;
    };
    std::vector<Entry>::iterator find(const QObject* receiver);
    std::vector<Entry> m_entries;
    int m_awake = 0;
    QTimer m_timer;
};

// The part of `widget` its parents do not clip away, in its own coordinates: empty below the fold
// of a scrolled answer, where a frame has nothing to repaint.
QRect unclippedRect(const QWidget& widget);

}  // namespace vontel::markdown
