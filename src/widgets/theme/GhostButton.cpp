/*
 * Paints a rounded fill behind a label widget and shrinks the whole button while it is held. The
 * pressed and released signals start one animation, whose ticks pass through applyScale() into
 * m_scale. That number drives both the drawn size, through a graphics effect, and the fill, which
 * currentFill() derives from it. A separate frame widget can hold the button's place in a layout;
 * it moves, shows, reparents and deletes the button along with itself.
 */
#include "widgets/theme/GhostButton.h"

#include "kit/style/FocusRingOverlay.h"
#include "widgets/theme/Theme.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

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
    // Scales about the centre by moving it to the origin and back: with a width of 100 and a scale
    // of 0.97, the left edge lands at 50 - 0.97 * 50 = 1.5.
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

// The layout's place of a button: keeps the button centred over it, in the same parent.
class GhostFrame : public QWidget {
public:
    GhostFrame(GhostButton* button, QSize frame) : QWidget(button->parentWidget()), m_button(button) {
        setFixedSize(frame);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The two are siblings, so their parent may delete either one first. Clearing the pointer
        // keeps the destructor and follow() from touching a button that is already gone.
        connect(button, &QObject::destroyed, this, [this] { m_button = nullptr; });
    }
    ~GhostFrame() override { delete m_button; }

protected:
    bool event(QEvent* event) override {
        const bool result = QWidget::event(event);
        switch (event->type()) {
        case QEvent::ParentChange:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            follow();
            break;
        default:
            break;
        }
        return result;
    }

private:
    void follow() {
        if (!m_button)
            return;
        // setParent() hides a widget, so the reparenting has to come before setVisible() below.
        if (m_button->parentWidget() != parentWidget())
            m_button->setParent(parentWidget());
        const QSize size = m_button->sizeHint();
        const QPoint centre = geometry().center();
        // A 16-point frame at x = 10 has its centre at 17, and a 26-point button then starts at 17
        // - 12 = 5, reaching 5 points past the frame on both sides.
        m_button->setGeometry(QRect(QPoint(centre.x() - (size.width() - 1) / 2, centre.y() - (size.height() - 1) / 2), size));
        m_button->setVisible(isVisibleTo(parentWidget()));
        m_button->raise();
    }

    GhostButton* m_button;
};

} // namespace

GhostButton::GhostButton(QWidget* label, QWidget* parent) : PanelButton(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kInset, kInset, kInset, kInset);
    layout->setSpacing(0);
    kit::FocusRingOverlay::setOutline(this, {.radius = kCornerRadius});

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
    // Setting the current label again must stop here, or the delete below would destroy the widget
    // just passed in.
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

// Combines the hover state with the press progress read from m_scale: at 0.985 the progress is
// 0.015 / 0.03 = 0.5, halfway between the resting and the pressed fill.
QColor GhostButton::currentFill() const {
    const QColor pressed = Theme::Neutral::bgActive().resolved();
    QColor rest = Qt::transparent;
    // Without hover the resting colour is the pressed one at alpha 0, so a press fades in by alpha
    // alone instead of mixing in the black of Qt::transparent.
    if (isHovered())
        rest = Theme::Neutral::bgHover().resolved();
    else
        rest = QColor(pressed.red(), pressed.green(), pressed.blue(), 0);
    // The pressed fill eases in and out with the scale.
    const qreal progress = std::clamp((1 - m_scale) / (1 - kPressedScale), 0.0, 1.0);
    if (progress <= 0)
        return rest.alpha() == 0 ? QColor(Qt::transparent) : rest;
    if (progress >= 1)
        return pressed;
    const auto mix = [progress](float from, float to) { return from + (to - from) * float(progress); };
    return QColor::fromRgbF(mix(rest.redF(), pressed.redF()), mix(rest.greenF(), pressed.greenF()),
                            mix(rest.blueF(), pressed.blueF()), mix(rest.alphaF(), pressed.alphaF()));
}

QSize GhostButton::sizeHint() const {
    const QSize content = m_label ? m_label->sizeHint() : QSize(0, 0);
    return content + QSize(2 * kInset, 2 * kInset);
}

QSize GhostButton::minimumSizeHint() const { return sizeHint(); }

QWidget* GhostButton::inFrame(QSize frame) { return new GhostFrame(this, frame); }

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

bool GhostButton::hitButton(const QPoint& pos) const { return shape().contains(QPointF(pos)); }

// Starts from the scale reached so far: a release at 0.985 grows back from there without first
// jumping to 0.97.
void GhostButton::animatePress(bool pressed) {
    m_pressAnimation->stop();
    m_pressAnimation->setStartValue(m_scale);
    m_pressAnimation->setEndValue(pressed ? kPressedScale : 1.0);
    m_pressAnimation->start();
    update();
}

// Claims the button's graphics effect for itself: at scale 1 setGraphicsEffect() deletes whatever
// effect is set, and at other scales an effect of another type is replaced. A ScaleEffect already
// in place is reused from tick to tick.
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
