#include "widgets/theme/GhostButton.h"

#include "widgets/theme/Theme.h"

#include <QEnterEvent>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace vontel::widgets {

namespace {

// Draws the button with its children shrunk about the centre. Set only while the scale is not 1,
// so a resting button paints directly.
class ScaleEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;
    void setScale(qreal scale) {
        m_scale = scale;
        update();
    }

protected:
    void draw(QPainter* painter) override {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
        const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->translate(bounds.center());
        painter->scale(m_scale, m_scale);
        painter->translate(-bounds.center());
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    qreal m_scale = 1;
};

} // namespace

GhostButton::GhostButton(QWidget* label, QWidget* parent) : QAbstractButton(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kInset, kInset, kInset, kInset);
    layout->setSpacing(0);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);

    m_pressAnimation = new QVariantAnimation(this);
    m_pressAnimation->setDuration(int(kPressAnimation.count()));
    m_pressAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_pressAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyScale(value.toReal()); });
    connect(this, &QAbstractButton::pressed, this, [this] { animatePress(true); });
    connect(this, &QAbstractButton::released, this, [this] { animatePress(false); });

    if (label)
        setLabel(label);
}

void GhostButton::setLabel(QWidget* label) {
    if (m_label == label)
        return;
    delete m_label;
    m_label = label;
    if (!label)
        return;
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout()->addWidget(label);
    layout()->setAlignment(label, Qt::AlignCenter);
    updateGeometry();
}

QColor GhostButton::currentFill() const {
    if (isDown())
        return Theme::Neutral::bgActive().resolved();
    if (m_isHovered)
        return Theme::Neutral::bgHover().resolved();
    return Qt::transparent;
}

QSize GhostButton::sizeHint() const {
    const QSize content = m_label ? m_label->sizeHint() : QSize(0, 0);
    return content + QSize(2 * kInset, 2 * kInset);
}

QSize GhostButton::minimumSizeHint() const { return sizeHint(); }

QPainterPath GhostButton::shape() const {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    return path;
}

void GhostButton::paintEvent(QPaintEvent*) {
    const QColor fill = currentFill();
    if (fill.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape(), fill);
}

void GhostButton::enterEvent(QEnterEvent* event) {
    m_isHovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void GhostButton::leaveEvent(QEvent* event) {
    m_isHovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

bool GhostButton::hitButton(const QPoint& pos) const { return shape().contains(QPointF(pos)); }

void GhostButton::animatePress(bool pressed) {
    m_pressAnimation->stop();
    m_pressAnimation->setStartValue(m_scale);
    m_pressAnimation->setEndValue(pressed ? kPressedScale : 1.0);
    m_pressAnimation->start();
    update();
}

void GhostButton::applyScale(qreal scale) {
    m_scale = scale;
    if (qFuzzyCompare(scale, 1.0)) {
        setGraphicsEffect(nullptr);
    } else {
        auto* effect = dynamic_cast<ScaleEffect*>(graphicsEffect());
        if (!effect) {
            effect = new ScaleEffect(this);
            setGraphicsEffect(effect);
        }
        effect->setScale(scale);
    }
    update();
}

} // namespace vontel::widgets
