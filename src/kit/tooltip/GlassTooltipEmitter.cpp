#include "kit/tooltip/GlassTooltipEmitter.h"

#include "kit/tooltip/GlassTooltipOverlay.h"
#include "kit/tooltip/ObjectProperty.h"
#include "kit/tooltip/TooltipDismiss.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QUuid>
#include <QWidget>

namespace vontel::kit {

namespace {

constexpr const char* kEmitterProperty = "vontelTooltipEmitter";

bool isModifier(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock: return true;
    default: return false;
    }
}

} // namespace

GlassTooltipEmitter::GlassTooltipEmitter(QWidget* anchor, GlassTooltipContent content, qint64 dismissToken)
    : QObject(anchor), m_anchor(anchor), m_content(std::move(content)), m_dismissToken(dismissToken),
      m_key(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    setObjectProperty(anchor, kEmitterProperty, this);
    anchor->setAttribute(Qt::WA_Hover);
    anchor->installEventFilter(this);
    connect(&TooltipDismiss::shared(), &TooltipDismiss::posted, this, &GlassTooltipEmitter::hideNow);
    // Tab may land on the anchor or on a widget inside it (a text field's editor).
    for (QWidget* child : anchor->findChildren<QWidget*>())
        child->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
}

GlassTooltipEmitter::~GlassTooltipEmitter() {
    // Cancels pending work that would reach this emitter, and takes the bubble down.
    m_timer.hideNow({[] { return std::optional<QString>(); }, [](std::optional<QString>) {}});
    if (m_board)
        m_board->publish(this, std::nullopt);
}

GlassTooltipEmitter* GlassTooltipEmitter::of(const QWidget* anchor) {
    return objectProperty<GlassTooltipEmitter>(anchor, kEmitterProperty);
}

void GlassTooltipEmitter::setContent(const GlassTooltipContent& content) {
    if (content == m_content)
        return;
    m_content = content;
    publish();
}

void GlassTooltipEmitter::setDismissToken(qint64 token) {
    if (token == m_dismissToken)
        return;
    m_dismissToken = token;
    hideNow();
}

std::optional<GlassTooltipRequest> GlassTooltipEmitter::request() const {
    if (!m_visible || !m_anchor)
        return std::nullopt;
    return GlassTooltipRequest{m_content, frameInBoard()};
}

GlassTooltipTimer::Visible GlassTooltipEmitter::binding() {
    return {[this] { return m_visible; }, [this](std::optional<QString> visible) { setVisible(std::move(visible)); }};
}

void GlassTooltipEmitter::setVisible(std::optional<QString> visible) {
    if (visible == m_visible)
        return;
    m_visible = std::move(visible);
    trackAncestors(m_visible.has_value());
    publish();
}

void GlassTooltipEmitter::hideNow() { m_timer.hideNow(binding()); }

void GlassTooltipEmitter::publish() {
    GlassTooltipOverlay* board = m_anchor ? GlassTooltipOverlay::boardOf(m_anchor) : nullptr;
    if (m_board && m_board != board)
        m_board->publish(this, std::nullopt);
    m_board = board;
    if (m_board)
        m_board->publish(this, request());
}

QRectF GlassTooltipEmitter::frameInBoard() const {
    const GlassTooltipOverlay* board = GlassTooltipOverlay::boardOf(m_anchor);
    if (!board)
        return QRectF(QPointF(0, 0), QSizeF(m_anchor->size()));
    const QWidget* view = board->parentWidget();
    return QRectF(QPointF(m_anchor->mapTo(view, QPoint(0, 0))), QSizeF(m_anchor->size()));
}

// While shown, the bubble follows its anchor: a move or resize of the anchor or of any widget
// between it and the board (a scrolled page) re-publishes the frame.
void GlassTooltipEmitter::trackAncestors(bool track) {
    for (const auto& widget : std::as_const(m_tracked)) {
        if (widget && widget != m_anchor)
            widget->removeEventFilter(this);
    }
    m_tracked.clear();
    if (!track || !m_anchor)
        return;
    const GlassTooltipOverlay* board = GlassTooltipOverlay::boardOf(m_anchor);
    const QWidget* view = board ? board->parentWidget() : nullptr;
    for (QWidget* w = m_anchor->parentWidget(); w && view; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_tracked << w;
        if (w == view)
            break;
    }
}

// Focus that leaves the anchor and what is inside it takes the keyboard's part of the presence away.
void GlassTooltipEmitter::focusMoved(QWidget* now) {
    const bool inside = m_anchor && now && (now == m_anchor || m_anchor->isAncestorOf(now));
    if (!inside)
        engage(m_hovered, false);
}

// The pointer and the keyboard focus count as one presence: the tooltip comes when the first
// arrives and goes when the last leaves.
void GlassTooltipEmitter::engage(bool hovered, bool focused) {
    const bool was = m_hovered || m_focused;
    m_hovered = hovered;
    m_focused = focused;
    const bool is = m_hovered || m_focused;
    if (is != was)
        m_timer.hover(is ? std::optional<QString>(m_key) : std::nullopt, binding());
}

bool GlassTooltipEmitter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
        if (watched == m_anchor)
            engage(true, m_focused);
        break;
    case QEvent::Leave:
        if (watched == m_anchor)
            engage(false, m_focused);
        break;
    case QEvent::FocusIn: {
        // Only the keyboard's focus shows the tooltip as the pointer does: not a click's, nor the
        // one a window hands to its first control when it opens.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            engage(m_hovered, true);
        break;
    }
    case QEvent::KeyPress: {
        // Typing into the anchor (a field) means its hint has been read: it goes, and stays away
        // until the pointer and the focus have left. Escape only takes the tooltip away.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || isModifier(key->key()))
            break;
        const bool shown = m_visible.has_value();
        hideNow();
        if (shown && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier)
            return true;
        break;
    }
    case QEvent::ChildAdded:
        if (watched == m_anchor) {
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                child->installEventFilter(this);
        }
        break;
    case QEvent::Hide:
        if (watched == m_anchor)
            hideNow();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (m_visible)
            publish();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

GlassTooltipEmitter* vaskTooltip(QWidget* view, const QString& text, std::optional<qreal> maxWidth) {
    return vaskTooltip(view, maxWidth ? GlassTooltipContent::makeWrapped(text, *maxWidth)
                                      : GlassTooltipContent::makeText(text));
}

GlassTooltipEmitter* vaskTooltip(QWidget* view, const GlassTooltipContent& content) {
    if (auto* existing = GlassTooltipEmitter::of(view)) {
        existing->setContent(content);
        return existing;
    }
    return new GlassTooltipEmitter(view, content, 0);
}

} // namespace vontel::kit
