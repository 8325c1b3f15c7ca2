/*
 * Turns a vertical drag into height requests to the host, passes wheel events on to the sibling
 * beneath and paints a grip on a plate. A press stores the cursor position and the content height,
 * and each move works out the new height from those two alone, so steps of a drag do not add up
 * errors. The host is locked and asked whether it exists in both the press and the move, since it
 * may go away in between.
 */
#include "panel/translation/BottomResizeHandle.h"

#include "panel/translation/FadedText.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace vontel::panel {

namespace {

constexpr QSizeF kGripSize{36, 4};
// The grip sits on a plate of the window's colour, so it shows the same on any page beneath: a
// page is white, or whatever its sender made it, in either appearance.
constexpr double kPlatePadding = 10;
constexpr double kPlateOutlineShare = 0.18;
// A control's mark wants 3:1 against what is around it; the plate's edges soften it a little.
constexpr double kGripFade = 0.6;
constexpr double kGripContrast = 3.5;

} // namespace

BottomResizeHandle::BottomResizeHandle(std::shared_ptr<TranslationWindowHost> appState, QWidget* parent)
    : QWidget(parent), m_appState(appState) {
    setObjectName(QStringLiteral("bottomResizeHandle"));
    setFixedHeight(kHeight);
    setCursor(Qt::SizeVerCursor);
    setAttribute(Qt::WA_TranslucentBackground);
}

void BottomResizeHandle::mousePressEvent(QMouseEvent* event) {
    // Accepted even without a host, so that the event does not travel on to the parent widget.
    event->accept();
    const auto appState = m_appState.lock();
    if (!appState || !appState->exists())
        return;
    // Global coordinates, because local ones would shift whenever the handle itself moves with the
    // height being dragged.
    m_dragStartCursorY = event->globalPosition().y();
    m_dragStartHeight = appState->translationContentHeight();
}

void BottomResizeHandle::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const auto appState = m_appState.lock();
    if (!appState || !appState->exists())
        return;
    // Pressed at 500 with a height of 300, a cursor now at 540 asks for 540 - 500 + 300 = 340.
    appState->setTranslationContentHeight(event->globalPosition().y() - m_dragStartCursorY + m_dragStartHeight);
}

void BottomResizeHandle::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void BottomResizeHandle::wheelEvent(QWheelEvent* event) {
    QWidget* const superview = parentWidget();
    if (!superview)
        return;
    // Sibling geometries are in the parent's coordinates, so the point is brought there before
    // comparing. The first visible sibling in child order that holds it gets the event.
    const QPointF point = mapToParent(event->position());
    for (QObject* child : superview->children()) {
        auto* sibling = qobject_cast<QWidget*>(child);
        if (!sibling || sibling == this || !sibling->isVisible() || !sibling->geometry().contains(point.toPoint()))
            continue;
        // The wheel goes to the innermost widget at that point, as it would without the handle.
        QWidget* target = sibling;
        QPointF local = point - sibling->pos();
        if (QWidget* inner = sibling->childAt(local.toPoint())) {
            local = inner->mapFrom(sibling, local);
            target = inner;
        }
        // An event's local position cannot be kept for another receiver, so a new event is built
        // with the target's own coordinates. Phase, deltas and device are copied, which lets a
        // scroll gesture continue as one.
        QWheelEvent forwarded(local, event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                              event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                              event->source(), event->pointingDevice());
        QCoreApplication::sendEvent(target, &forwarded);
        return;
    }
}

void BottomResizeHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const QColor window = colours.color(QPalette::Window);
    // A least contrast of 1 holds even for two equal colours, so the fade is not reduced and the
    // outline keeps 18 % of the text colour.
    const QColor outline = fadedText(colours, 1 - kPlateOutlineShare, 1);
    const QSizeF plateSize(kGripSize.width() + 2 * kPlatePadding, height() - 1);
    // The outline is 1 wide and centred on the plate's edge. At a height of 10 the plate runs from
    // 0.5 to 9.5, so the stroke covers 0 to 10 without being cut off.
    const QRectF plate(QPointF((width() - plateSize.width()) / 2, 0.5), plateSize);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(window);
    painter.drawRoundedRect(plate, plateSize.height() / 2, plateSize.height() / 2);

    painter.setPen(Qt::NoPen);
    painter.setBrush(fadedText(colours, kGripFade, kGripContrast));
    const QRectF bar(QPointF((width() - kGripSize.width()) / 2, (height() - kGripSize.height()) / 2), kGripSize);
    painter.drawRoundedRect(bar, kGripSize.height() / 2, kGripSize.height() / 2);
}

} // namespace vontel::panel
