#pragma once

#include "widgets/theme/Color.h"

#include <QLabel>

namespace vontel::panel {

// A label in a theme token's colour (at an opacity) that follows the appearance. Always plain
// text: it shows model, server and user text as characters. Main thread.
class TokenLabel : public QLabel {
    Q_OBJECT
public:
    TokenLabel(const QString& text, const QFont& font, widgets::Color color, qreal opacity = 1,
               QWidget* parent = nullptr);

    void setColor(const widgets::Color& color, qreal opacity = 1);
    // The colour the text is drawn in now.
    QColor textColor() const;

    // A wrapping label never asks for the width of its longest word, so a long word in a reply
    // cannot widen the panel, nor for the height it would take at that width.
    QSize minimumSizeHint() const override;

private:
    void applyColor();

    widgets::Color m_color;
    qreal m_opacity;
};

} // namespace vontel::panel
