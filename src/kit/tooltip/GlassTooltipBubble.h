#pragma once

#include "kit/tooltip/GlassTooltipContent.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace vontel::kit {

// The bubble a board draws: the content's text on a rounded translucent surface. It enters with a
// fade and settles from a slight scale and tilt about the edge facing its anchor, and leaves with a
// fade. Main thread.
class GlassTooltipBubble : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 8;
    static constexpr qreal kNoteMaxWidth = 280;

    GlassTooltipBubble(const GlassTooltipContent& content, QWidget* parent);

    GlassTooltipContent content() const { return m_content; }
    void setContent(const GlassTooltipContent& content);
    bool below() const { return m_below; }
    void setBelow(bool below);

    QSize sizeHint() const override;

    void appear();
    // Fades out, then deletes itself.
    void disappear();
    bool isSettled() const { return m_settled; }

    // The width a text is laid out in: its widest line (lines split at line feeds) rounded up to a
    // whole point plus 2, at most `cap`.
    static qreal fittedWidth(const QString& text, const std::function<qreal(const QString&)>& lineWidth, qreal cap);
    // fittedWidth in the 12 pt system font, at most 280 pt.
    static qreal noteWidth(const QString& text);
    static qreal width(const QString& text, const QFont& font, qreal cap);

    static QFont font(GlassTooltipContent::Kind kind);
    static QMarginsF insets(GlassTooltipContent::Kind kind);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF textSize() const;

    GlassTooltipContent m_content;
    bool m_below = true;
    bool m_settled = false;
    qreal m_entrance = 0; // 0 unsettled and transparent, 1 settled and opaque
    qreal m_opacity = 0;
    // The entrance deletes itself once it has run.
    QPointer<QVariantAnimation> m_animation;
};

} // namespace vontel::kit
