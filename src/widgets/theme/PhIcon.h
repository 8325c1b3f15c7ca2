#pragma once

#include "widgets/theme/Color.h"

#include <QStringList>
#include <QWidget>

#include <optional>

namespace vontel::widgets {

// A named one-colour icon image of the application's own catalogue ("check-circle-fill",
// "warning-fill" …) in a size × size square, fitted and centred, in the foreground colour (the
// palette's text colour unless one is set; an appearance colour resolves when painted). An
// unknown name draws nothing but still takes its square. Main thread.
class PhIcon : public QWidget {
    Q_OBJECT

public:
    PhIcon(const QString& name, qreal size, QWidget* parent = nullptr);

    const QString& name() const { return m_name; }
    qreal pointSize() const { return m_size; }

    void setForeground(const Color& color);
    void setForeground(const QColor& color) { setForeground(Color(color, color)); }

    QSize sizeHint() const override;

    // The names the catalogue holds.
    static QStringList names();
    // Draws the image fitted into `box`; false (nothing drawn) for an unknown name.
    static bool paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    qreal m_size;
    std::optional<Color> m_foreground;
};

} // namespace vontel::widgets
