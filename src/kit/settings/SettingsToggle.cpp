/*
 * Provides an on/off switch that paints itself and a settings row that carries it. The button's
 * checked state is the single source of truth: a change sets the target of an eased value, whose
 * steps trigger repaints that place the knob and blend the colours. The row forwards the switch's
 * signal and stores no state of its own.
 */
#include "kit/settings/SettingsToggle.h"

#include "kit/colors/VaskColor.h"
#include "kit/settings/EasedValue.h"
#include "kit/style/FocusRing.h"

#include <QPainter>
#include <QPainterPath>

namespace vontel::kit {

namespace {

constexpr int kKnobMs = 120;
constexpr qreal kKnobInset = 2;

} // namespace

SettingsSwitch::SettingsSwitch(QWidget* parent) : QAbstractButton(parent), m_knob(new EasedValue(kKnobMs, this)) {
    setCheckable(true);
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::follow(this);
    connect(m_knob, &EasedValue::changed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::toggled, m_knob, &EasedValue::setTarget);
}

void SettingsSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.4);
    const qreal t = m_knob->value();
    const QRectF track(0.5, 0.5, width() - 1, height() - 1);
    QPainterPath shape;
    shape.addRoundedRect(track, track.height() / 2, track.height() / 2);
    p.fillPath(shape, mix(VaskColor::sandA5().resolved(), VaskColor::toggleOn().resolved(), t));
    // The hairline fades out as the switch turns on, leaving the tinted track without an outline.
    p.setPen(QPen(faded(VaskColor::hairline().resolved(), 1 - t), 0.5));
    p.drawPath(shape);
    const qreal knob = track.height() - kKnobInset * 2;
    // At 32 × 18 the track is 31 × 17 and the knob 13, so x runs from 2.5 to 16.5, keeping a 2
    // unit inset at both ends.
    const qreal x = track.left() + kKnobInset + (track.width() - knob - kKnobInset * 2) * t;
    const QRectF circle(x, track.top() + kKnobInset, knob, knob);
    p.setPen(QPen(VaskColor::sandA6().resolved(), 0.5));
    p.setBrush(Qt::white);
    p.drawEllipse(circle);
    if (FocusRing::isShown(this)) {
        // Restores full opacity so the ring is not dimmed along with a disabled switch.
        p.setOpacity(1);
        FocusRing::paint(p, QRectF(rect()), height() / 2.0);
    }
}

SettingsToggle::SettingsToggle(const QString& title, std::optional<QString> symbol, std::optional<QString> detail,
                               std::optional<QString> info, bool subordinate, bool isOn, QWidget* parent)
    : SettingsRow(title, SettingsRowIcon::fromSymbol(symbol), std::move(detail), std::move(info), subordinate,
                  new SettingsSwitch, parent),
      m_switch(static_cast<SettingsSwitch*>(control())) {
    m_switch->setAccessibleName(title);
    // Set before the signal is forwarded, so the initial state does not emit the row's toggled().
    m_switch->setChecked(isOn);
    connect(m_switch, &QAbstractButton::toggled, this, &SettingsToggle::toggled);
}

bool SettingsToggle::isOn() const { return m_switch->isChecked(); }

// A real change emits toggled() just as a click does; setting the current value emits nothing.
void SettingsToggle::setOn(bool on) { m_switch->setChecked(on); }

} // namespace vontel::kit
