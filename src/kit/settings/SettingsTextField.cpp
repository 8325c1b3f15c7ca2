#include "kit/settings/SettingsTextField.h"

#include "kit/colors/VaskColor.h"
#include "kit/settings/EasedValue.h"
#include "kit/settings/SettingsIconButton.h"
#include "kit/settings/SettingsPlate.h"
#include "kit/settings/SystemFont.h"
#include "platform/Appearance.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace vontel::kit {

namespace {

constexpr int kLeadingInset = 10;
constexpr int kTrailingInset = 2;
constexpr int kMinimumTrailingSpace = 10;
constexpr int kSpacing = 4;
constexpr int kFocusMs = 120;

} // namespace

SettingsTextField::SettingsTextField(const QString& placeholder, bool secure, RevealLabels revealLabels,
                                     QWidget* parent)
    : QWidget(parent), m_secure(secure), m_revealLabels(std::move(revealLabels)) {
    build(placeholder);
}

SettingsTextField::SettingsTextField(const QString& placeholder, QWidget* accessory, QWidget* parent)
    : QWidget(parent), m_accessory(accessory) {
    build(placeholder);
}

void SettingsTextField::build(const QString& placeholder) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_focus = new EasedValue(kFocusMs, this);
    connect(m_focus, &EasedValue::changed, this, qOverload<>(&QWidget::update));

    m_edit = new QLineEdit(this);
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(placeholder);
    m_edit->setFont(systemFont(13));
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->setAutoFillBackground(false);
    m_edit->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);
    connect(m_edit, &QLineEdit::textChanged, this, &SettingsTextField::textChanged);
    connect(m_edit, &QLineEdit::returnPressed, this, &SettingsTextField::submitted);

    m_layout = new QHBoxLayout(this);
    m_layout->setSpacing(kSpacing);
    m_layout->addWidget(m_edit, 1);
    if (m_secure) {
        m_reveal = new SettingsIconButton(QStringLiteral("eye"), m_revealLabels.show, kAccessorySize,
                                          kAccessoryCornerRadius, this);
        connect(m_reveal, &QAbstractButton::clicked, this, [this] { setRevealed(!m_revealed); });
        m_layout->addWidget(m_reveal);
        m_layout->setContentsMargins(kLeadingInset, 0, kTrailingInset, 0);
    } else if (m_accessory) {
        m_accessory->setParent(this);
        m_layout->addWidget(m_accessory);
        m_layout->setContentsMargins(kLeadingInset, 0, kTrailingInset, 0);
    } else {
        m_layout->setContentsMargins(kLeadingInset, 0, kMinimumTrailingSpace, 0);
    }
    setRevealed(false);
    applyColors();
    connect(&platform::AppearanceValue::shared(), &platform::AppearanceValue::changed, this,
            &SettingsTextField::applyColors);
}

QString SettingsTextField::text() const { return m_edit->text(); }

void SettingsTextField::setText(const QString& text) {
    if (text != m_edit->text())
        m_edit->setText(text);
}

void SettingsTextField::setRevealed(bool revealed) {
    m_revealed = revealed && m_secure;
    const bool masked = m_secure && !m_revealed;
    m_edit->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    Qt::InputMethodHints hints = Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    if (m_secure)
        hints |= Qt::ImhSensitiveData;
    if (masked)
        hints |= Qt::ImhHiddenText;
    m_edit->setInputMethodHints(hints);
    if (m_reveal) {
        m_reveal->setSymbol(masked ? QStringLiteral("eye") : QStringLiteral("eye.slash"));
        m_reveal->setHelp(masked ? m_revealLabels.show : m_revealLabels.hide);
    }
}

void SettingsTextField::applyColors() {
    QPalette p = m_edit->palette();
    p.setColor(QPalette::Text, VaskColor::sand12().resolved());
    p.setColor(QPalette::PlaceholderText, VaskColor::sand9().resolved());
    p.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(p);
    update();
}

bool SettingsTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_focused = event->type() == QEvent::FocusIn;
        m_focus->setTarget(m_focused);
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsTextField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF plate(0, 0, width(), height());
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = SettingsPlate::shape(plate.adjusted(0.25, 0.25, -0.25, -0.25), kCornerRadius);
    p.fillPath(shape, VaskColor::sandA3().resolved());
    p.setPen(QPen(mix(VaskColor::hairline().resolved(), VaskColor::sand8().resolved(), m_focus->value()), 0.5));
    p.drawPath(shape);
}

} // namespace vontel::kit
