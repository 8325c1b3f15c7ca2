#include "PopupPanel.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace vontel::panel {

namespace {

constexpr double kTintOpacity = 0.7;
// The blurred material behind the tint, painted: only a compositor could blur what lies beneath.
constexpr QColor kDarkMaterial{30, 30, 30, 224};
constexpr QColor kLightMaterial{236, 236, 236, 224};
constexpr QColor kDarkHairline{255, 255, 255, 26};
constexpr QColor kLightHairline{0, 0, 0, 20};
constexpr const char* kScrollBarStyle =
    "QScrollBar:vertical { background: transparent; width: 10px; margin: 16px 3px 16px 0; }"
    "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 140); border-radius: 3px; min-height: 24px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }";

} // namespace

QColor PopupPanel::tintColor(bool dark) {
    QColor tint = dark ? QColor(27, 27, 26) : QColor(246, 244, 240);
    tint.setAlphaF(kTintOpacity);
    return tint;
}

PopupPanel::PopupPanel(std::unique_ptr<QWidget> content, bool dark)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_content(content.get()),
      m_scrollArea(new QScrollArea(this)),
      m_material(dark ? kDarkMaterial : kLightMaterial),
      m_tint(tintColor(dark)),
      m_hairline(dark ? kDarkHairline : kLightHairline) {
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("PopupPanel"));

    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setAutoFillBackground(false);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    m_scrollArea->setWidget(content.release());
    // The scroll area paints its widget's background; the panel's own background shows instead.
    m_content->setAutoFillBackground(false);
    // A slim bar that stays clear of the rounded corners.
    m_scrollArea->verticalScrollBar()->setStyleSheet(QString::fromLatin1(kScrollBarStyle));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scrollArea);
}

void PopupPanel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Text streaming in repaints small areas clear of the rounded corners and the hairline: there,
    // plain rectangles paint the same pixels as the shape, without clipping a curved path against
    // the repainted region at every snapshot.
    const int corner = int(std::ceil(kCornerRadius)) + 1;
    const QRegion interior = QRegion(rect().adjusted(2, corner, -2, -corner)) +
                             QRegion(rect().adjusted(corner, 2, -corner, -2));
    if (event->region().subtracted(interior).isEmpty()) {
        for (const QRect& area : event->region()) {
            painter.fillRect(area, m_material);
            painter.fillRect(area, m_tint);
        }
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, m_material);
    painter.fillPath(shape, m_tint);
    QPainterPath border;
    border.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5, kCornerRadius - 0.5);
    painter.setPen(QPen(m_hairline, 1));
    painter.drawPath(border);
}

void PopupPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    emit dragStarted();
    // The window manager moves the panel where it can; elsewhere the panel follows the mouse.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void PopupPanel::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragOffset && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - *m_dragOffset);
    else
        QWidget::mouseMoveEvent(event);
}

void PopupPanel::mouseReleaseEvent(QMouseEvent* event) {
    m_dragOffset.reset();
    QWidget::mouseReleaseEvent(event);
}

void PopupPanel::setComposited(bool composited) {
    if (composited == m_composited)
        return;
    m_composited = composited;
    applyShape();
}

void PopupPanel::applyShape() {
    if (m_composited) {
        clearMask();
        return;
    }
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void PopupPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!m_composited)
        applyShape();
}

void PopupPanel::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    emit moved();
}

} // namespace vontel::panel
