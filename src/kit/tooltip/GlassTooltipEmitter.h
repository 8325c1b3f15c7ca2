#pragma once

#include "kit/tooltip/GlassTooltipContent.h"
#include "kit/tooltip/GlassTooltipTimer.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;

namespace vontel::kit {

class GlassTooltipOverlay;

// Makes a widget the anchor of a glass tooltip: it follows the pointer over the anchor, and the
// keyboard focus that Tab brings onto it or inside it, with its own delays and, while visible, asks the nearest board above it to draw the bubble at the anchor's
// frame. A change of the dismiss token, the anchor being hidden or destroyed, the dismiss
// notification and a key pressed in the anchor (typing, Escape) hide it at once. Owned by the anchor; main thread.
class GlassTooltipEmitter : public QObject {
    Q_OBJECT
public:
    GlassTooltipEmitter(QWidget* anchor, GlassTooltipContent content, qint64 dismissToken = 0);
    ~GlassTooltipEmitter() override;

    GlassTooltipContent content() const { return m_content; }
    void setContent(const GlassTooltipContent& content);
    qint64 dismissToken() const { return m_dismissToken; }
    void setDismissToken(qint64 token);

    bool isShown() const { return m_visible.has_value(); }
    // What this anchor publishes to its board now.
    std::optional<GlassTooltipRequest> request() const;
    QWidget* anchor() const { return m_anchor; }

    // The emitter attached to a widget, if any.
    static GlassTooltipEmitter* of(const QWidget* anchor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GlassTooltipTimer::Visible binding();
    void setVisible(std::optional<QString> visible);
    void hideNow();
    void focusMoved(QWidget* now);
    void engage(bool hovered, bool focused);
    void publish();
    void trackAncestors(bool track);
    QRectF frameInBoard() const;

    QPointer<QWidget> m_anchor;
    GlassTooltipContent m_content;
    qint64 m_dismissToken;
    GlassTooltipTimer m_timer;
    std::optional<QString> m_visible;
    QString m_key;
    bool m_hovered = false;
    bool m_focused = false;
    QPointer<GlassTooltipOverlay> m_board;
    QList<QPointer<QWidget>> m_tracked;
};

// A plain one-line tooltip, or one wrapped at maxWidth when given. Returns the anchor's emitter.
GlassTooltipEmitter* vaskTooltip(QWidget* view, const QString& text, std::optional<qreal> maxWidth = std::nullopt);
GlassTooltipEmitter* vaskTooltip(QWidget* view, const GlassTooltipContent& content);

} // namespace vontel::kit
