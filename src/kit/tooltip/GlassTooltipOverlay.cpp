/*
 * Gathers the requests that emitters publish, picks one and draws it as a bubble over the view. A
 * publish changes the hash and runs refresh, which merges the hash into m_request and then
 * creates, updates or dismisses the bubble. Positioning goes through placeBubble: it measures the
 * bubble, collects the frames of nearby controls and lets the pure function place choose a spot.
 * An event filter on the view repeats the positioning on resize and keeps the overlay on top.
 */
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
    // A child's path extends its parent's, so it compares greater: {2} < {2, 0} < {3}. A null
    // widget gives an empty path, which sorts first.
    QList<int> path;
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
        const QObject* parent = w->parent();
        path.prepend(parent ? int(parent->children().indexOf(const_cast<QWidget*>(w))) : 0);
    }
    return path;
}

} // namespace

GlassTooltipOverlay::GlassTooltipOverlay(QWidget* view) : QWidget(view), m_view(view) {
    // The overlay covers the whole view, so without this it would swallow the clicks meant for the
    // controls underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(view->rect());
    view->installEventFilter(this);
    show();
    raise();
}

GlassTooltipOverlay* GlassTooltipOverlay::install(QWidget* view) {
    // The property on the view keeps it to one board, so a repeated call is harmless.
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

GlassTooltipOverlay::Placement GlassTooltipOverlay::place(QSizeF board, QSizeF bubble, QRectF anchor,
                                                          const QList<QRectF>& controls) {
    const qreal w = bubble.width();
    const qreal h = bubble.height();
    // The outer min decides when the bubble is too big for both margins. With a board 400 wide and
    // a bubble 100 wide, x stays within 6 to 294.
    const auto clampX = [&](qreal x) { return std::min(board.width() - w - kMargin, std::max(kMargin, x)); };
    const auto clampY = [&](qreal y) { return std::min(board.height() - h - kMargin, std::max(kMargin, y)); };
    // On a board 300 high, a bubble 30 high still goes below an anchor whose bottom is 258, since
    // 258 + 6 + 30 = 294; at 259 it goes above.
    const bool below = anchor.bottom() + kGap + h <= board.height() - kMargin;
    const qreal centredX = clampX(anchor.center().x() - w / 2);
    const Placement centred{QPointF(centredX, clampY(below ? anchor.bottom() + kGap : anchor.top() - h - kGap)), below};
    const auto clear = [&](const Placement& p) {
        const QRectF frame(p.topLeft, bubble);
        return std::none_of(controls.cbegin(), controls.cend(), [&](const QRectF& c) { return frame.intersects(c); });
    };
    if (clear(centred))
        return centred;
    // The hint lying over the next control hides what the user goes to next.
    for (const bool side : {below, !below}) {
        // The preferred side is tried even if clamping has to pull the bubble in; the other side
        // must have full room, or the bubble could be pushed over its anchor.
        if (side != below && (side ? anchor.bottom() + kGap + h > board.height() - kMargin
                                   : anchor.top() - kGap - h < kMargin))
            continue;
        const qreal y = clampY(side ? anchor.bottom() + kGap : anchor.top() - h - kGap);
        // Candidates are the centred spot and, for each control, the spots just left and just
        // right of it. Clamping may move one back over a control, and clearing one control may hit
        // another, so each is tested against all of them below.
        QList<qreal> xs{centredX};
        for (const QRectF& c : controls)
            xs << clampX(c.left() - kGap - w) << clampX(c.right() + kGap);
        // Nearest to the centre first, so the first clear candidate is the smallest slide.
        std::stable_sort(xs.begin(), xs.end(),
                         [&](qreal a, qreal b) { return std::abs(a - centredX) < std::abs(b - centredX); });
        for (qreal x : std::as_const(xs)) {
            const Placement candidate{QPointF(x, y), side};
            if (clear(candidate))
                return candidate;
        }
    }
    return centred;
}

QList<QRectF> GlassTooltipOverlay::controlsBeside(const QRectF& anchor) const {
    QList<QRectF> controls;
    if (!m_view)
        return controls;
    const QRectF board(QPointF(0, 0), QSizeF(m_view->size()));
    for (const QWidget* widget : m_view->findChildren<QWidget*>()) {
        // isVisibleTo judges visibility relative to the view, so it also works before the window
        // itself is shown.
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(m_view) || widget == m_bubble)
            continue;
        // What shows of it: a field's editor may be wider than the field that clips it.
        QRectF frame(QPointF(widget->mapTo(m_view, QPoint(0, 0))), QSizeF(widget->size()));
        for (const QWidget* w = widget->parentWidget(); w && w != m_view; w = w->parentWidget())
            frame &= QRectF(QPointF(w->mapTo(m_view, QPoint(0, 0))), QSizeF(w->size()));
        if (frame.isEmpty())
            continue;
        // The anchor itself, what lies in it and what holds it are no obstacles.
        if (frame.intersects(anchor) || !frame.intersects(board))
            continue;
        controls << frame;
    }
    return controls;
}

void GlassTooltipOverlay::publish(const GlassTooltipEmitter* emitter,
                                  const std::optional<GlassTooltipRequest>& request) {
    // Inserting replaces the emitter's earlier request, so a moved anchor holds one entry.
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
        // A hash has no dependable iteration order, so the tree path settles which anchor wins.
        const QList<int> path = treePath(m_view, it.key()->anchor());
        if (!merged || !(path < latest)) {
            merged = it.value();
            latest = path;
        }
    }
    // An unchanged winner leaves the bubble alone, even when another anchor's request came or
    // went.
    if (merged == m_request)
        return;
    m_request = merged;
    if (!m_request) {
        if (m_bubble)
            m_bubble->disappear();
        // The old bubble is still fading out and deletes itself later. Dropping the pointer now
        // lets the next request create a fresh bubble instead of reusing a departing one.
        m_bubble = nullptr;
        return;
    }
    if (!m_bubble) {
        m_bubble = new GlassTooltipBubble(m_request->content, this);
        // Placed before it appears, so the entrance starts with the right geometry and the right
        // side facing the anchor.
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
    // Read after the content is set, because the size depends on the text.
    const QSize size = m_bubble->sizeHint();
    const Placement placement = place(QSizeF(this->size()), QSizeF(size), m_request->rect, controlsBeside(m_request->rect));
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
            // A child added later is stacked above its siblings and would otherwise cover the
            // bubble.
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
