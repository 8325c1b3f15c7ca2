#pragma once

#include "kit/colors/AdaptiveColor.h"

#include <QFont>
#include <QWidget>

namespace vontel::kit {

// The kit's symbol view: draws a symbol name the way a system symbol font would, at the size and
// weight of the font the caller gives and in the caller's colour. An image set for that name in
// SettingsContext::symbolImages replaces the drawing and is shown at its own size. The names come
// from the icon set or the kit's own drawings; an unknown name draws nothing. Main thread.
class SettingsSymbol : public QWidget {
    Q_OBJECT
public:
    SettingsSymbol(const QString& name, qreal pointSize, QFont::Weight weight, AdaptiveColor color,
                   QWidget* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    void setColor(AdaptiveColor color);
    AdaptiveColor color() const { return m_color; }

    QSize sizeHint() const override;

    // Whether the kit can draw this name without an override image.
    static bool isKnown(const QString& name);
    // The side of the square a symbol takes at a font size.
    static qreal side(qreal pointSize);
    // The size of the symbol as `context` would show it (an override image's own size, else the
    // square; empty for an unknown name).
    static QSizeF symbolSize(const QWidget* context, const QString& name, qreal pointSize);
    // Draws the symbol centred on `center`, as `context` would show it.
    static void paint(QPainter& painter, const QWidget* context, const QString& name, QPointF center,
                      qreal pointSize, QFont::Weight weight, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString m_name;
    qreal m_pointSize;
    QFont::Weight m_weight;
    AdaptiveColor m_color;
};

} // namespace vontel::kit
