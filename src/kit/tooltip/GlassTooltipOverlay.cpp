#include "kit/tooltip/GlassTooltipOverlay.h"

#include "kit/tooltip/GlassTooltipBubble.h"
#include "kit/tooltip/GlassTooltipEmitter.h"
#include "kit/tooltip/ObjectProperty.h"

#include <QEvent>

#include <algorithm>

namespace vontel::kit {

namespace {

constexpr const char* kBoardProperty = "vontelTooltipBoard";

// Child indices from `root` down to `widget`: comparing two paths orders widgets as a depth-first
// walk of the tree meets them.
QList<int> treePath(const QWidget* root, const QWidget* widget) {
    QList<int> path;
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
        const QObject* parent = w->parent();
        path.prepend(parent ? int(parent->children().indexOf(const_cast<QWidget*>(w))) : 0);
    }
    return path;
}

} // namespace

GlassTooltipOverlay::GlassTooltipOverlay(QWidget* view) : QWidget(view), m_view(view) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(view->rect());
    view->installEventFilter(this);
    show();
    raise();
}

GlassTooltipOverlay* GlassTooltipOverlay::install(QWidget* view) {
    if (auto* existing = objectProperty<GlassTooltipOverlay>(view, kBoardProperty))
        return existing;
    auto* overlay = new GlassTooltipOverlay(view);
    setObjectProperty(view, kBoardProperty, overlay);
    return overlay;
}

GlassTooltipOverlay* GlassTooltipOverlay::boardOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* overlay = objectProperty<GlassTooltipOverlay>(w, kBoardProperty))
            return overlay;
    }
    return nullptr;
}

GlassTooltipOverlay::Placement GlassTooltipOverlay::place(QSizeF board, QSizeF bubble, QRectF anchor) {
    const qreal w = bubble.width();
    const qreal h = bubble.height();
    const bool below = anchor.bottom() + kGap + h <= board.height() - kMargin;
    const qreal y0 = below ? anchor.bottom() + kGap : anchor.top() - h - kGap;
    const qreal x = std::min(board.width() - w - kMargin, std::max(kMargin, anchor.center().x() - w / 2));
    const qreal y = std::min(board.height() - h - kMargin, std::max(kMargin, y0));
    return {QPointF(x, y), below};
}

void GlassTooltipOverlay::publish(const GlassTooltipEmitter* emitter,
                                  const std::optional<GlassTooltipRequest>& request) {
    if (request)
        m_published.insert(emitter, *request);
    else
        m_published.remove(emitter);
    refresh();
}

void GlassTooltipOverlay::refresh() {
    std::optional<GlassTooltipRequest> merged;
    QList<int> latest;
    for (auto it = m_published.cbegin(); it != m_published.cend(); ++it) {
        const QList<int> path = treePath(m_view, it.key()->anchor());
        if (!merged || !(path < latest)) {
            merged = it.value();
            latest = path;
        }
    }
    if (merged == m_request)
        return;
    m_request = merged;
    if (!m_request) {
        if (m_bubble)
            m_bubble->disappear();
        m_bubble = nullptr;
        return;
    }
    if (!m_bubble) {
        m_bubble = new GlassTooltipBubble(m_request->content, this);
        placeBubble();
        m_bubble->appear();
    } else {
        m_bubble->setContent(m_request->content);
        placeBubble();
    }
}

void GlassTooltipOverlay::placeBubble() {
    if (!m_bubble || !m_request)
        return;
    const QSize size = m_bubble->sizeHint();
    const Placement placement = place(QSizeF(this->size()), QSizeF(size), m_request->rect);
    m_bubble->setBelow(placement.below);
    m_bubble->setGeometry(QRect(placement.topLeft.toPoint(), size));
}

bool GlassTooltipOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view) {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(m_view->rect());
            placeBubble();
            break;
        case QEvent::ChildAdded:
            raise();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* vaskTooltipBoard(QWidget* view) {
    GlassTooltipOverlay::install(view);
    return view;
}

} // namespace vontel::kit
