#pragma once

// A formula laid out once and drawn anywhere: the widget-free entry for views that draw formulas
// inside their own text. Laid-out formulas are cached per (LaTeX, size, style, colour), so text
// re-rendered many times a second typesets each formula once. Main thread only (glyphs are drawn
// with fonts that belong to the thread that draws).

#include "math/lib/MTParseError.h"
#include "math/render/MTDisplay.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>

#include <memory>
#include <optional>

class QPainter;

namespace vontel::math {

class MTFormula;
using MTFormulaPtr = std::shared_ptr<const MTFormula>;

class MTFormula {
public:
    // Never null. A formula that does not parse, or cannot be typeset (no math font), is empty:
    // it has no size and draws nothing; error() says why when the parser refused it.
    static MTFormulaPtr layout(const QString& latex, double fontSize, MTLineStyle style, const QColor& color);

    bool isEmpty() const { return !m_display; }
    const std::optional<MTParseError>& error() const { return m_error; }
    double width() const { return m_display ? m_display->width() : 0; }
    double ascent() const { return m_display ? m_display->ascent() : 0; }
    double descent() const { return m_display ? m_display->descent() : 0; }
    QSizeF size() const { return {width(), ascent() + descent()}; }
    // The typeset tree, positioned at (0, 0); not to be changed.
    const MTMathListDisplay* display() const { return m_display.get(); }

    // Draws with the left end of the baseline at the painter's point.
    void draw(QPainter& painter, const QPointF& baselineOrigin) const;

    // What a formula that does not parse shows instead: its LaTeX with delimiters, \( \) in text
    // style and \[ \] in display style, on one line.
    static QString sourceText(const QString& latex, MTLineStyle style);
    // Logs why a formula does not parse, once per formula and error in a run.
    static void logParseError(const QString& latex, const MTParseError& error);

    // How many laid-out formulas the cache keeps (the least recently used go first).
    static constexpr qsizetype kCacheCapacity = 512;
    static void clearCache();

    MTFormula(MTMathListDisplayPtr display, std::optional<MTParseError> error);

private:
    MTMathListDisplayPtr m_display;
    std::optional<MTParseError> m_error;
};

} // namespace vontel::math
