#include "panel/translation/BottomResizeHandle.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace vontel::panel {

namespace {

constexpr QSizeF kGripSize{36, 4};

} // namespace

BottomResizeHandle::BottomResizeHandle(std::shared_ptr<TranslationWindowHost> appState, QWidget* parent)
    : QWidget(parent), m_appState(appState) {
    setObjectName(QStringLiteral("bottomResizeHandle"));
    setFixedHeight(kHeight);
    setCursor(Qt::SizeVerCursor);
    setAttribute(Qt::WA_TranslucentBackground);
}

void BottomResizeHandle::mousePressEvent(QMouseEvent* event) {
    event->accept();
    const auto appState = m_appState.lock();
    if (!appState || !appState->exists())
        return;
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
    appState->setTranslationContentHeight(event->globalPosition().y() - m_dragStartCursorY + m_dragStartHeight);
}

void BottomResizeHandle::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void BottomResizeHandle::wheelEvent(QWheelEvent* event) {
    QWidget* const superview = parentWidget();
    if (!superview)
        return;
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
    QColor grip = palette().color(QPalette::WindowText);
    grip.setAlphaF(0.35);
    painter.setPen(Qt::NoPen);
    painter.setBrush(grip);
    const QRectF bar(QPointF((width() - kGripSize.width()) / 2, (height() - kGripSize.height()) / 2), kGripSize);
    painter.drawRoundedRect(bar, kGripSize.height() / 2, kGripSize.height() / 2);
}

} // namespace vontel::panel
