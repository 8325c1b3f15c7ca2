#pragma once

#include "widgets/theme/Color.h"

#include <QFont>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QPainter;
class QRectF;
class QTextLayout;

namespace vontel::widgets {

// A run of plain text with its own font and colour, inside padding, optionally on a rounded fill:
// the words and chips of the corrections view and the pieces of its popover. Line feeds break
// lines; otherwise it stays on one line unless offered less than its ideal width, when it wraps
// at word boundaries, else anywhere. Colours resolve when painted. Main thread.
class TextRun {
public:
    struct Style {
        QFont font;
        Color foreground;
        QMarginsF padding;
        qreal cornerRadius = 0;
        // Extra space between two lines.
        qreal lineSpacing = 0;
    };

    TextRun(QString text, Style style);
    ~TextRun();
    TextRun(TextRun&&) noexcept;
    TextRun& operator=(TextRun&&) noexcept;

    const QString& text() const { return m_text; }
    const Style& style() const { return m_style; }

    // The padded size when offered `width` (none: the ideal size).
    QSizeF size(std::optional<qreal> width) const;
    // Draws the text laid out for `rect`'s width, on `fill` when one is given.
    void paint(QPainter& painter, const QRectF& rect, const std::optional<Color>& fill) const;

private:
    struct Laid {
        std::unique_ptr<QTextLayout> layout;
        QSizeF size;
    };

    // The text laid out for a content width (none: unlimited); the ideal layout and the last
    // wrapped one are kept.
    const Laid& laidOut(std::optional<qreal> contentWidth) const;
    Laid lay(std::optional<qreal> contentWidth) const;

    QString m_text;
    Style m_style;
    mutable std::optional<Laid> m_ideal;
    mutable std::optional<Laid> m_wrapped;
    mutable qreal m_wrappedWidth = 0;
};

} // namespace vontel::widgets
