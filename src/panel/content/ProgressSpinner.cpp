/*
 * Draws a ring of spokes and turns it by one spoke per callback from a motion clock. Showing the
 * widget books a single callback; that callback advances the step, asks for a repaint and books
 * the next one, so the chain keeps itself going until hiding cancels the pending call. m_next
 * holds the id of that call and also tells whether the chain is running.
 */
#include "panel/content/ProgressSpinner.h"

#include "widgets/theme/Theme.h"

#include <QPainter>

namespace vontel::panel {

namespace {
constexpr widgets::MotionClock::Seconds kStepInterval{1.0 / 12};
constexpr qreal kSpokeWidth = 1.6;
constexpr qreal kInnerRadius = 3.6;
constexpr qreal kOuterRadius = 7.2;
constexpr qreal kFaintest = 0.2;
} // namespace

ProgressSpinner::ProgressSpinner(QWidget* parent) : QWidget(parent), m_clock(&widgets::MotionClock::system()) {
    setFixedSize(kSize, kSize);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ProgressSpinner::setMotionClock(widgets::MotionClock* clock) {
    // The pending call has to be cancelled while m_clock still points at the clock that issued its
    // id.
    stop();
    m_clock = clock ? clock : &widgets::MotionClock::system();
    if (isVisible())
        scheduleStep();
}

void ProgressSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    scheduleStep();
}

void ProgressSpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    stop();
}

void ProgressSpinner::scheduleStep() {
    if (m_next)
        return;
    m_next = m_clock->callAfter(kStepInterval, this, [this] {
        // Cleared first, or scheduleStep() below would take this call as still pending and the
        // chain would end.
        m_next.reset();
        m_step = (m_step + 1) % kSpokes;
        update();
        scheduleStep();
    });
}

void ProgressSpinner::stop() {
    if (m_next)
        m_clock->cancel(*std::exchange(m_next, std::nullopt));
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(QRectF(rect()).center());
    const QColor ink = widgets::Theme::Neutral::textLow().resolved();
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the current step is the darkest; the ones behind it fade.
        const int age = (m_step - i + kSpokes) % kSpokes;
        QColor color = ink;
        // Age 0 keeps the ink's full alpha and age 11 gets 0.2 of it. At step 2, spoke 5 has age
        // (2 - 5 + 12) % 12 = 9, so about 0.35.
        color.setAlphaF(float(ink.alphaF() * (1 - (1 - kFaintest) * age / (kSpokes - 1))));
        painter.setPen(QPen(color, kSpokeWidth, Qt::SolidLine, Qt::RoundCap));
        painter.save();
        painter.rotate(360.0 * i / kSpokes);
        painter.drawLine(QPointF(0, -kInnerRadius), QPointF(0, -kOuterRadius));
        painter.restore();
    }
}

} // namespace vontel::panel
