#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

class QPainter;

namespace vontel::kit {

// The kit's focus ring (FocusRing: 2 pt in the theme's accent) drawn for the controls of a view
// that paint none themselves, over the view's other children, around the control inside `host`
// that has the keyboard. The ring stands kGap clear of the control's outline, with corners that
// follow it, so it reads on a filled control (a prominent button) as on the bare window and needs
// no room inside the control; a control that fills its row (a text area) takes it just inside its
// bounds. It shows while focus is shown: from a Tab, Shift+Tab or a shortcut that moved it on,
// until the pointer presses in the host's window. A menu, another window or the program moving the
// focus in between keeps the state as it was, so the ring follows the keyboard user's focus wherever
// the program hands it. Controls that take focus only from a click are never ringed. Only the
// ring's own strip is repainted. Main thread.
class FocusRingOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kGap = 2;
    static constexpr qreal kInsideInset = 2;
    static constexpr qreal kCapsule = -1;

    struct Outline {
        // The control's own corner radius; kCapsule for half its height.
        qreal radius = 6;
        bool inside = false;
        // The control stands on a dark fill in either appearance (a code block): the ring takes the
        // dark appearance's accent, which shows on it.
        bool onDark = false;
        // The shape ringed, in the control's coordinates, where it is not the control's rectangle: a
        // table narrower than its row, the code of a block ringed as the whole block. Empty: the control.
        QRectF bounds{};
    };

    // What a control tells the ring about its outline; a control that says nothing has the default.
    // A ring showing follows a new outline.
    static void setOutline(QWidget* control, Outline outline);
    static Outline outline(const QWidget* control);
    // The ring's centre line around a control standing at `bounds`.
    static QPainterPath path(const QRectF& bounds, Outline outline);
    // How far the ring, antialiasing included, reaches beyond the control's bounds.
    static qreal reach(Outline outline);
    static void paint(QPainter& painter, const QRectF& bounds, Outline outline);

    explicit FocusRingOverlay(QWidget* host);
    ~FocusRingOverlay() override;

    // The control ringed now; null while no ring shows.
    QWidget* target() const { return m_target; }
    bool isFocusShown() const { return m_shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    void scheduleFollow();
    void watch(QWidget* target);
    bool belongs(const QWidget* widget) const;

    QWidget* m_host;
    QPointer<QWidget> m_target;
    // The target and its ancestors below the host, whose moves move the ring.
    QList<QPointer<QWidget>> m_watched;
    // The control's bounds in this widget's coordinates, and the part of it that may be painted.
    QRectF m_bounds;
    Outline m_outline;
    bool m_shown = false;
    bool m_followScheduled = false;
};

} // namespace vontel::kit
