/*
 * Draws the focus ring on a child widget laid over the host, so the ring can lie outside the
 * control it marks. An event filter on the application keeps m_shown, which tells whether keyboard
 * or mouse decided last, and follow turns that and the current focus widget into a target, a
 * geometry and the bounds to paint. Controls describe their shape in dynamic properties, which are
 * read again at each follow. Changes to the target or its ancestors only queue a follow, so a
 * burst of them is handled once.
 */
#include "kit/style/FocusRingOverlay.h"

#include "kit/style/FocusRing.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDynamicPropertyChangeEvent>
#include <QFocusEvent>
#include <QPainter>

#include <algorithm>

namespace vontel::kit {

namespace {

constexpr const char* kRadiusProperty = "vontelFocusRingRadius";
constexpr const char* kInsideProperty = "vontelFocusRingInside";
constexpr const char* kOnDarkProperty = "vontelFocusRingOnDark";
constexpr const char* kBoundsProperty = "vontelFocusRingBounds";
// Room for the antialiased edge of the ring.
constexpr qreal kAntialiasing = 1;

bool showsFocusFor(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

// The viewport of a scroll area cuts off what lies outside it, the ring too.
bool clips(const QWidget* widget) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area && area->viewport() == widget;
}

} // namespace

void FocusRingOverlay::setOutline(QWidget* control, Outline outline) {
    control->setProperty(kRadiusProperty, outline.radius);
    control->setProperty(kInsideProperty, outline.inside);
    control->setProperty(kOnDarkProperty, outline.onDark);
    // The filter watches this property on the target: new bounds queue a follow, which reads all
    // four again.
    control->setProperty(kBoundsProperty, outline.bounds);
}

FocusRingOverlay::Outline FocusRingOverlay::outline(const QWidget* control) {
    Outline outline;
    const QVariant radius = control->property(kRadiusProperty);
    // Without a stored radius the default of Outline stands. The other properties read as false
    // and as an empty rectangle when never set, and follow takes empty bounds as the whole
    // control.
    if (radius.isValid())
        outline.radius = radius.toReal();
    outline.inside = control->property(kInsideProperty).toBool();
    outline.onDark = control->property(kOnDarkProperty).toBool();
    outline.bounds = control->property(kBoundsProperty).toRectF();
    return outline;
}

QPainterPath FocusRingOverlay::path(const QRectF& bounds, Outline outline) {
    // A negative radius asks for fully round ends: bounds 28 high give 14.
    const qreal own = outline.radius < 0 ? bounds.height() / 2 : outline.radius;
    QPainterPath path;
    if (outline.inside) {
        const qreal inset = kInsideInset + FocusRing::kWidth / 2;
        const QRectF ring = bounds.adjusted(inset, inset, -inset, -inset);
        const qreal radius = std::max<qreal>(0, std::min(own, ring.height() / 2));
        path.addRoundedRect(ring, radius, radius);
        return path;
    }
    // The path is the middle of the pen's stroke, so half its width is added to the gap. The
    // radius grows by the same amount, which keeps the ring's corners concentric with the
    // control's.
    const qreal outset = kGap + FocusRing::kWidth / 2;
    const QRectF ring = bounds.adjusted(-outset, -outset, outset, outset);
    const qreal radius = std::min(own + outset, ring.height() / 2);
    path.addRoundedRect(ring, radius, radius);
    return path;
}

qreal FocusRingOverlay::reach(Outline outline) {
    // Outside the bounds lie the gap, the full stroke of 2 and 1 for the soft edge; a ring drawn
    // inside needs no extra room.
    return outline.inside ? 0 : kGap + FocusRing::kWidth + kAntialiasing;
}

void FocusRingOverlay::paint(QPainter& painter, const QRectF& bounds, Outline outline) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(outline.onDark ? FocusRing::colorOnDark() : FocusRing::color(), FocusRing::kWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path(bounds, outline));
    painter.restore();
}

FocusRingOverlay::FocusRingOverlay(QWidget* host) : QWidget(host), m_host(host) {
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    // Focus events go to the control itself and a press to what lies under the pointer: the
    // overlay hears them all, and keeps only those of its host's window.
    qApp->installEventFilter(this);
    // This also reports focus that goes to no widget or leaves the host, which the FocusIn case
    // passes over.
    connect(qApp, &QApplication::focusChanged, this, &FocusRingOverlay::follow);
}

FocusRingOverlay::~FocusRingOverlay() { qApp->removeEventFilter(this); }

bool FocusRingOverlay::belongs(const QWidget* widget) const {
    return widget && widget != this && m_host->isAncestorOf(widget);
}

bool FocusRingOverlay::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn: {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (!belongs(widget))
            break;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Any other reason, such as the window becoming active or focus set by code, keeps the
        // last decision.
        if (showsFocusFor(reason))
            m_shown = true;
        else if (reason == Qt::MouseFocusReason)
            m_shown = false;
        follow();
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* widget = qobject_cast<QWidget*>(watched);
        // A press anywhere in the window takes the ring away, even where it does not move the
        // focus. The cast gives null for receivers that are not widgets.
        if (m_shown && widget && widget->window() == m_host->window()) {
            m_shown = false;
            follow();
        }
        break;
    }
    case QEvent::DynamicPropertyChange:
        if (watched == m_target && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == kBoundsProperty)
            scheduleFollow();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::EnabledChange:
        if (watched != this && m_watched.contains(watched))
            scheduleFollow();
        break;
    default:
        break;
    }
    return false;
}

void FocusRingOverlay::scheduleFollow() {
    if (m_followScheduled)
        return;
    m_followScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before following, so that a change caused by follow itself can queue another
            // round.
            m_followScheduled = false;
            follow();
        },
        Qt::QueuedConnection);
}

// A control gets no Move event when one of its ancestors moves, so the whole chain up to the host
// is watched, not just the target.
void FocusRingOverlay::watch(QWidget* target) {
    m_target = target;
    m_watched.clear();
    for (QWidget* widget = target; widget; widget = widget->parentWidget()) {
        m_watched.append(widget);
        if (widget == m_host)
            break;
    }
}

void FocusRingOverlay::follow() {
    QWidget* focus = QApplication::focusWidget();
    // The focus policy must include Tab: StrongFocus does, while a control that takes focus by
    // click alone gets no ring.
    const bool ringed = m_shown && belongs(focus) && focus->isVisible() && focus->isEnabled() &&
                        (focus->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
    QWidget* target = ringed ? focus : nullptr;
    if (target != m_target || (target && m_watched.isEmpty()))
        watch(target);
    if (!target) {
        hide();
        return;
    }
    m_outline = outline(target);
    const QRectF own = m_outline.bounds.isEmpty() ? QRectF(QPointF(0, 0), QSizeF(target->size())) : m_outline.bounds;
    const QRectF bounds = own.translated(QPointF(target->mapTo(m_host, QPoint(0, 0))));
    const qreal reach = FocusRingOverlay::reach(m_outline);
    QRectF area = bounds.adjusted(-reach, -reach, reach, reach) & QRectF(m_host->rect());
    // Each viewport between the control and the host trims the area, so a ring partly scrolled out
    // of view is cut off there too.
    for (QWidget* widget = target->parentWidget(); widget && widget != m_host; widget = widget->parentWidget()) {
        if (clips(widget))
            area &= QRectF(QPointF(widget->mapTo(m_host, QPoint(0, 0))), QSizeF(widget->size()));
    }
    const QRect geometry = area.toAlignedRect() & m_host->rect();
    // A target scrolled wholly out of view stays watched, so the ring returns when it moves back.
    if (geometry.isEmpty()) {
        hide();
        return;
    }
    // The bounds are moved but not trimmed, so a cut ring keeps its shape: bounds at (14, 44) in
    // an area that starts at (10, 50) are painted from (4, -6).
    m_bounds = bounds.translated(-QPointF(geometry.topLeft()));
    if (geometry != this->geometry())
        setGeometry(geometry);
    raise();
    show();
    // The outline can change while the geometry stays the same, so a repaint is asked for each
    // time.
    update();
}

void FocusRingOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    FocusRingOverlay::paint(painter, m_bounds, m_outline);
}

} // namespace vontel::kit
