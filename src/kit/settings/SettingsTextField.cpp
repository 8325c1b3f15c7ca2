#include "kit/settings/SettingsTextField.h"

#include "kit/colors/VaskColor.h"
#include "kit/settings/EasedValue.h"
#include "kit/settings/SettingsIconButton.h"
#include "kit/settings/SettingsPlate.h"
#include "kit/settings/SystemFont.h"
#include "kit/style/FocusRing.h"
#include "platform/Appearance.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace vontel::kit {

namespace {

constexpr int kLeadingInset = 10;
constexpr int kTrailingInset = 2;
constexpr int kMinimumTrailingSpace = 10;
constexpr int kSpacing = 4;
constexpr int kFocusMs = 120;
// QLineEdit keeps this much space between its text rectangle and the text on either side.
constexpr int kLineEditTextInset = 2;

// A line edit that tells where its text starts and ends inside it.
class FieldEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    // The text's left and right insets from the edit's edges while it does not scroll.
    QMargins textInsets() const {
        QStyleOptionFrame option;
        initStyleOption(&option);
        const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
        const QMargins text = textMargins();
        return {contents.left() + text.left() + kLineEditTextInset, 0,
                width() - contents.right() - 1 + text.right() + kLineEditTextInset, 0};
    }
};

// Where the view's left edge may cut a line of masked glyphs: whole pixel offsets from the text's
// start that fall between two glyphs' ink, so no glyph is shown in part.
std::vector<std::pair<int, int>> cutsBetweenGlyphs(const QTextLine& line, int glyphs, const QRectF& ink) {
    std::vector<std::pair<int, int>> cuts;
    for (int i = 1; i < glyphs; ++i) {
        const int first = int(std::ceil(line.cursorToX(i - 1) + ink.right()));
        const int last = int(std::floor(line.cursorToX(i) + ink.left()));
        if (first <= last)
            cuts.emplace_back(first, last);
    }
    return cuts;
}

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

    m_viewport = new QWidget(this);
    m_viewport->installEventFilter(this);
    m_edit = new FieldEdit(m_viewport);
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(placeholder);
    m_edit->setFont(systemFont(13));
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->setAutoFillBackground(false);
    m_edit->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);
    // Clicks into the field tell the window the pointer is in use again.
    FocusRing::follow(m_edit);
    connect(m_edit, &QLineEdit::textChanged, this, &SettingsTextField::textChanged);
    connect(m_edit, &QLineEdit::returnPressed, this, &SettingsTextField::submitted);
    connect(m_edit, &QLineEdit::textChanged, this, &SettingsTextField::placeEdit);
    connect(m_edit, &QLineEdit::cursorPositionChanged, this, &SettingsTextField::placeEdit);

    m_layout = new QHBoxLayout(this);
    m_layout->setSpacing(kSpacing);
    m_layout->addWidget(m_viewport, 1);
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
    placeEdit();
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

// QLineEdit scrolls a long text by whole pixels from the caret, so the glyph at its left edge is
// mostly cut. A masked text is instead laid out whole in an edit as wide as it needs, which the
// viewport shows from a cut between two glyphs chosen so that the caret stays in view.
void SettingsTextField::placeEdit() {
    auto* edit = static_cast<FieldEdit*>(m_edit);
    const QRect area = m_viewport->rect();
    if (edit->echoMode() != QLineEdit::Password || area.isEmpty()) {
        m_scroll = 0;
        edit->setGeometry(area);
        return;
    }
    const QString shown = edit->displayText();
    QTextLayout layout(shown, edit->font());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QMargins insets = edit->textInsets();
    const int lineWidth = area.width() - insets.left() - insets.right();
    const int used = int(std::lround(line.naturalTextWidth())) + 1;
    if (used <= lineWidth) {
        m_scroll = 0;
        edit->setGeometry(area);
        return;
    }

    // The scroll QLineEdit itself would choose: the least that keeps the caret in view.
    const int caret = int(std::lround(line.cursorToX(edit->cursorPosition())));
    int scroll = m_scroll;
    if (caret - scroll >= lineWidth)
        scroll = caret - lineWidth + 1;
    else if (caret - scroll < 0)
        scroll = caret;
    else if (used - scroll < lineWidth)
        scroll = used - lineWidth + 1;
    scroll = std::max(0, scroll);

    // The nearest cut between glyphs that keeps the caret inside the viewport.
    QPainterPath mask;
    const QChar character(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit));
    mask.addText(0, 0, edit->font(), QString(character));
    const int lowest = caret + insets.left() - area.width() + 1;
    const int highest = caret + insets.left();
    int best = -1;
    for (const auto& [first, last] : cutsBetweenGlyphs(line, int(shown.size()), mask.boundingRect())) {
        const int from = std::max(first + insets.left(), lowest);
        const int to = std::min(last + insets.left(), highest);
        if (from > to)
            continue;
        const int nearest = std::clamp(scroll, from, to);
        if (best < 0 || std::abs(nearest - scroll) < std::abs(best - scroll))
            best = nearest;
    }
    if (best >= 0)
        scroll = best;
    m_scroll = scroll;
    edit->setGeometry(-scroll, 0, std::max(scroll + area.width(), used + insets.left() + insets.right()),
                      area.height());
}

bool SettingsTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_viewport && event->type() == QEvent::Resize)
        placeEdit();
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
    // Typing goes here: the ring shows whatever brought the focus, easing in with the outline.
    if (const qreal focus = m_focus->value(); focus > 0) {
        p.setOpacity(focus);
        FocusRing::paint(p, plate, kCornerRadius);
    }
}

} // namespace vontel::kit
