#pragma once

#include "kit/tooltip/GlassTooltipBubble.h"
#include "kit/tooltip/GlassTooltipContent.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace vontel::kit {

class GlassTooltipEmitter;

// A tooltip board: an overlay over a whole view (the settings window's content) that draws at most
// one bubble above everything in it, for the anchors inside the view. Of several anchors showing at
// once, the one last in tree order wins. It takes no pointer events. Main thread.
class GlassTooltipOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kGap = 6;    // between the anchor and the bubble
    static constexpr qreal kMargin = 6; // between the bubble and the board's edges

    // Makes `view` a board (once) and returns its overlay.
    static GlassTooltipOverlay* install(QWidget* view);
    // The board that draws tooltips for `widget`: the nearest board at or above it.
    static GlassTooltipOverlay* boardOf(const QWidget* widget);

    struct Placement {
        QPointF topLeft;
        bool below = true;
        friend bool operator==(const Placement&, const Placement&) = default;
    };
    // Below the anchor when the bubble fits above the board's bottom margin, else above it;
    // centred on the anchor and kept 6 pt inside the edges (the right and bottom edges win).
    // A bubble that would lie over one of the `controls` (frames of the board's other controls)
    // slides sideways along its side of the anchor, by as little as it can, to clear them all, or
    // takes the other side where it fits whole; it stays where it was when neither clears them.
    static Placement place(QSizeF board, QSizeF bubble, QRectF anchor, const QList<QRectF>& controls = {});

    // An anchor's current request; none withdraws it.
    void publish(const GlassTooltipEmitter* emitter, const std::optional<GlassTooltipRequest>& request);
    std::optional<GlassTooltipRequest> request() const { return m_request; }
    // The bubble on screen for the current request, if any.
    GlassTooltipBubble* bubble() const { return m_bubble; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit GlassTooltipOverlay(QWidget* view);
    void refresh();
    void placeBubble();
    // The frames of the controls Tab reaches in the board's view, outside `anchor`.
    QList<QRectF> controlsBeside(const QRectF& anchor) const;

    QPointer<QWidget> m_view;
    QHash<const GlassTooltipEmitter*, GlassTooltipRequest> m_published;
    std::optional<GlassTooltipRequest> m_request;
    QPointer<GlassTooltipBubble> m_bubble;
};

// Makes a view a tooltip board and returns the view.
QWidget* vaskTooltipBoard(QWidget* view);

} // namespace vontel::kit
