/*
 * Draws a push button from its own state: enabled, pressed, busy and an eased hover value. Pointer
 * and enable events set the hover target, changes of the eased value ask for repaints, and
 * paintEvent() reads it. Busy blocks the mouse in hitButton() and the keyboard in keyPressEvent()
 * without disabling the widget. sizeHint() and paintEvent() add up the same insets, spinner, title
 * and symbol, so a change to one needs the same change in the other.
 */
#include "kit/settings/LiteralTitle.h"
#include "kit/settings/SettingsButton.h"

#include "kit/colors/VaskColor.h"
#include "kit/settings/EasedValue.h"
#include "kit/settings/SettingsPlate.h"
#include "kit/settings/SettingsSymbol.h"
#include "kit/settings/SystemFont.h"
#include "kit/style/FocusRing.h"
#include "platform/Appearance.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace vontel::kit {

namespace {

constexpr qreal kInset = 12;
constexpr qreal kSpacing = 6;
constexpr qreal kTitleSize = 13;
constexpr qreal kSymbolSize = 10;
// The small indicator (16 pt) at 0.7 of its size.
constexpr qreal kSpinnerSide = 16 * 0.7;
constexpr int kHoverMs = 100;
constexpr int kSpinMs = 1000;
constexpr qreal kDisabledOpacity = 0.4;
constexpr qreal kHoverTint = 0.08;
constexpr qreal kPressTint = 0.18;

QFont titleFont() { return systemFont(kTitleSize, QFont::Medium); }

} // namespace

SettingsButton::SettingsButton(const QString& title, std::optional<QString> trailingSymbol,
                               SettingsButtonProminence prominence, bool isBusy, QWidget* parent)
    : QAbstractButton(parent), m_trailingSymbol(std::move(trailingSymbol)), m_prominence(prominence),
      m_hover(new EasedValue(kHoverMs, this)) {
    setLiteralTitle(this, title);
    setFont(titleFont());
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::follow(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_hover, &EasedValue::changed, this, qOverload<>(&QWidget::update));
    setBusy(isBusy);
}

void SettingsButton::setTitle(const QString& title) {
    if (title == text())
        return;
    setLiteralTitle(this, title);
    updateGeometry();
    update();
}

void SettingsButton::setBusy(bool busy) {
    // The second test matters under reduced motion, where a busy button has no spinner: a repeated
    // setBusy(true) then gets through and checks the motion setting again.
    if (busy == m_busy && (m_spinner != nullptr) == busy)
        return;
    m_busy = busy;
    // Ends a press that is under way, so the button does not look held down and the release that
    // follows gives no click.
    if (busy)
        setDown(false);
    updateSpinner();
    updateGeometry();
    update();
}

void SettingsButton::updateSpinner() {
    // The animation exists only while the button is busy and motion is not reduced. Without it a
    // busy button still paints the arc, standing still at the last angle.
    const bool spin = m_busy && !platform::AppearanceValue::reduceMotion();
    if (spin && !m_spinner) {
        m_spinner = new QVariantAnimation(this);
        m_spinner->setStartValue(0.0);
        m_spinner->setEndValue(360.0);
        m_spinner->setDuration(kSpinMs);
        // -1 loops without end, one full turn a second, until the animation is deleted below.
        m_spinner->setLoopCount(-1);
        connect(m_spinner, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_spinAngle = v.toReal();
            update();
        });
        m_spinner->start();
    } else if (!spin && m_spinner) {
        delete m_spinner;
        m_spinner = nullptr;
    }
}

QSize SettingsButton::sizeHint() const {
    const QFontMetricsF metrics(titleFont());
    // A title 50.3 wide counts as 51, so the width is 24 + 51 = 75. Busy adds 11.2 + 6, and 92.2
    // is rounded up to 93.
    qreal width = kInset * 2 + std::ceil(metrics.horizontalAdvance(text()));
    if (m_busy)
        width += kSpinnerSide + kSpacing;
    if (m_trailingSymbol)
        width += kSpacing + SettingsSymbol::symbolSize(this, *m_trailingSymbol, kSymbolSize).width();
    return {int(std::ceil(width)), SettingsPlate::kHeight};
}

void SettingsButton::setHovered(bool hovered) {
    // Keeps where the pointer is even while the button is disabled, so that changeEvent() can
    // bring the hover look back later.
    m_hovered = hovered;
    m_hover->setTarget(hovered && isEnabled());
    update();
}

void SettingsButton::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void SettingsButton::leaveEvent(QEvent* event) {
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void SettingsButton::changeEvent(QEvent* event) {
    // Enabling or disabling the button under a resting pointer brings no enter or leave event, so
    // the target is worked out again from m_hovered.
    if (event->type() == QEvent::EnabledChange)
        m_hover->setTarget(m_hovered && isEnabled());
    QAbstractButton::changeEvent(event);
}

void SettingsButton::keyPressEvent(QKeyEvent* event) {
    if (m_busy) {
        // Space cannot click a busy button; the ignored event goes on to the parent widget.
        event->ignore();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// The base class asks this before it accepts a mouse press, so answering false while busy is
// enough to stop clicks.
bool SettingsButton::hitButton(const QPoint& pos) const { return !m_busy && QAbstractButton::hitButton(pos); }

void SettingsButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(kDisabledOpacity);

    // The plate keeps its fixed height and sits in the middle if the widget is made taller.
    const QRectF plate(0, (height() - SettingsPlate::kHeight) / 2.0, width(), SettingsPlate::kHeight);
    const bool pressed = isDown();
    const qreal hover = m_hover->value();
    QColor foreground;
    if (m_prominence == SettingsButtonProminence::primary) {
        const QPainterPath shape = SettingsPlate::shape(plate);
        p.fillPath(shape, QApplication::palette().color(QPalette::Active, QPalette::Highlight));
        // A press darkens the accent by 0.18 at once, while hover fades in: at a hover value of
        // 0.5 the black has an alpha of 0.04.
        const qreal tint = pressed ? kPressTint : kHoverTint * hover;
        if (tint > 0)
            p.fillPath(shape, QColor::fromRgbF(0, 0, 0, float(tint)));
        foreground = Qt::white;
    } else {
        const QColor fill = pressed ? SettingsPlate::fill(false, true)
                                    : mix(SettingsPlate::fill(false, false), SettingsPlate::fill(true, false), hover);
        SettingsPlate::paint(p, plate, fill, false);
        foreground = VaskColor::sand12().resolved();
    }
    if (FocusRing::isShown(this))
        FocusRing::paint(p, plate, SettingsPlate::kCornerRadius);

    qreal x = kInset;
    const qreal mid = plate.center().y();
    if (m_busy) {
        // Drawn 1 point inside its square on each side, because the 1.5-point stroke reaches 0.75
        // beyond the path.
        const QRectF spinner(x + 1, mid - kSpinnerSide / 2 + 1, kSpinnerSide - 2, kSpinnerSide - 2);
        QPen track(foreground, 1.5, Qt::SolidLine, Qt::RoundCap);
        QColor faint = foreground;
        faint.setAlphaF(0.25f);
        p.setPen(QPen(faint, 1.5));
        p.drawEllipse(spinner);
        p.setPen(track);
        // Angles are in sixteenths of a degree and grow counter-clockwise, so the minus makes the
        // arc turn clockwise: at 90 degrees it starts at -1440, the six o'clock position, and
        // spans 100 degrees.
        p.drawArc(spinner, int(-m_spinAngle * 16), 100 * 16);
        x += kSpinnerSide + kSpacing;
    }
    p.setPen(foreground);
    p.setFont(titleFont());
    const QFontMetricsF metrics(titleFont());
    const qreal titleWidth = std::ceil(metrics.horizontalAdvance(text()));
    p.drawText(QRectF(x, plate.top(), titleWidth + 1, plate.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               text());
    x += titleWidth;
    if (m_trailingSymbol) {
        const QSizeF symbol = SettingsSymbol::symbolSize(this, *m_trailingSymbol, kSymbolSize);
        SettingsSymbol::paint(p, this, *m_trailingSymbol, QPointF(x + kSpacing + symbol.width() / 2, mid), kSymbolSize,
                              QFont::DemiBold, foreground);
    }
}

} // namespace vontel::kit
