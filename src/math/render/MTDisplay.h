#pragma once

// The display tree: a laid-out formula that knows its metrics and draws itself.
//
// Geometry is in points with y growing upwards and the baseline at y = 0; a display's position is
// the left end of its baseline in the space of the nearest enclosing MTMathListDisplay. Drawing
// converts to the painter's y-down space in one place (toPainter): the painter's origin is the
// root's y = 0 line. Displays are built and drawn on one thread.

#include "math/lib/MTMathAtom.h"
#include "math/lib/MTMathAtomFactory.h"
#include "math/render/MTFont.h"

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QPointF>
#include <QRectF>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace vontel::math {

inline constexpr quint64 kMTNotFound = MTMathAtomFactory::kNotFound;
inline constexpr MTRange kMTNoRange{kMTNotFound, kMTNotFound};

// From the engine's y-up space to the painter's y-down space.
inline QPointF toPainter(const QPointF& point) {
    return {point.x(), -point.y()};
}

class MTDisplay;
class MTMathListDisplay;
using MTDisplayPtr = std::shared_ptr<MTDisplay>;
using MTMathListDisplayPtr = std::shared_ptr<MTMathListDisplay>;

class MTDisplay {
public:
    MTDisplay() = default;
    virtual ~MTDisplay();
    MTDisplay(const MTDisplay&) = delete;
    MTDisplay& operator=(const MTDisplay&) = delete;

    virtual double ascent() const { return m_ascent; }
    virtual void setAscent(double ascent) { m_ascent = ascent; }
    virtual double descent() const { return m_descent; }
    virtual void setDescent(double descent) { m_descent = descent; }
    virtual double width() const { return m_width; }
    virtual void setWidth(double width) { m_width = width; }

    QPointF position() const { return m_position; }
    virtual void setPosition(const QPointF& position) { m_position = position; }

    MTRange range() const { return m_range; }
    void setRange(MTRange range) { m_range = range; }
    bool hasScript() const { return m_hasScript; }
    void setHasScript(bool hasScript) { m_hasScript = hasScript; }

    const std::optional<QColor>& textColor() const { return m_textColor; }
    virtual void setTextColor(const std::optional<QColor>& color) { m_textColor = color; }
    const std::optional<QColor>& localTextColor() const { return m_localTextColor; }
    void setLocalTextColor(const std::optional<QColor>& color) { m_localTextColor = color; }
    const std::optional<QColor>& localBackgroundColor() const { return m_localBackgroundColor; }
    void setLocalBackgroundColor(const std::optional<QColor>& color) { m_localBackgroundColor = color; }

    // Draws with the painter's origin as the origin of the space the position is in.
    void draw(QPainter& painter) const { drawAt(painter, QPointF()); }
    // Draws with `origin` (painter space) as that origin: lists hand their children their own origin
    // instead of moving the painter, which costs more than the drawing of a small list. The base
    // fills the local background; every subclass draws that first.
    virtual void drawAt(QPainter& painter, const QPointF& origin) const;
    // x = position.x, y = position.y − descent, height = ascent + descent (y up).
    QRectF displayBounds() const;

protected:
    // What a display draws in when no colour reached it.
    QColor drawingColor() const { return m_textColor.value_or(QColor(Qt::black)); }

    double m_ascent = 0;
    double m_descent = 0;
    double m_width = 0;
    QPointF m_position;
    MTRange m_range;
    bool m_hasScript = false;
    std::optional<QColor> m_textColor;
    std::optional<QColor> m_localTextColor;
    std::optional<QColor> m_localBackgroundColor;
};

// One character of a line display: kerning after it, and its own colour where it has one.
struct MTLineCharacter {
    char32_t codePoint = 0;
    double kern = 0;
    std::optional<QColor> color;
};

// The "attributed string" of a line display: characters set in one math font.
struct MTLineText {
    std::vector<MTLineCharacter> characters;
    bool isEmpty() const { return characters.empty(); }
    void append(const QString& text, const std::optional<QColor>& color = std::nullopt);
    QString string() const;
};

// A run of characters of the math font, laid out as one line.
class MTCTLineDisplay : public MTDisplay {
public:
    MTCTLineDisplay(MTLineText text, const QPointF& position, MTRange range, MTFontPtr font,
                    std::vector<MTMathAtomPtr> atoms);

    const MTLineText& attributedString() const { return m_text; }
    void setAttributedString(MTLineText text);
    const std::vector<MTMathAtomPtr>& atoms() const { return m_atoms; }
    const MTFontPtr& font() const { return m_font; }
    // Glyph numbers of the line, in order.
    const std::vector<quint32>& glyphs() const { return m_glyphs; }

    void setTextColor(const std::optional<QColor>& color) override;
    void drawAt(QPainter& painter, const QPointF& origin) const override;

private:
    void rebuild();

    MTLineText m_text;
    MTFontPtr m_font;
    std::vector<MTMathAtomPtr> m_atoms;
    std::vector<quint32> m_glyphs;
    std::vector<QPointF> m_glyphPositions; // painter space, relative to the position
    // Glyph runs by colour, made on the first draw and kept until the text or its colour changes.
    mutable std::vector<std::pair<QColor, QGlyphRun>> m_runs;
};

// The text of a \text command in a system font.
class MTTextDisplay : public MTDisplay {
public:
    MTTextDisplay(const QString& text, MTTextStyle textStyle, const QFont& font, MTRange range);

    const QString& text() const { return m_text; }
    MTTextStyle textStyle() const { return m_textStyle; }
    const QFont& font() const { return m_font; }

    void drawAt(QPainter& painter, const QPointF& origin) const override;

private:
    QString m_text;
    MTTextStyle m_textStyle;
    QFont m_font;
    QList<QGlyphRun> m_runs; // painter space, baseline at y = 0
};

enum class MTLinePosition : quint32 { Regular = 0, Subscript = 1, Superscript = 2 };

// A whole math list: draws its children in its own space, whose origin is its position.
class MTMathListDisplay : public MTDisplay {
public:
    MTMathListDisplay(std::vector<MTDisplayPtr> displays, MTRange range);

    const std::vector<MTDisplayPtr>& subDisplays() const { return m_subDisplays; }
    MTLinePosition type() const { return m_type; }
    void setType(MTLinePosition type) { m_type = type; }
    quint64 index() const { return m_index; }
    void setIndex(quint64 index) { m_index = index; }

    void recomputeDimensions();
    void setTextColor(const std::optional<QColor>& color) override;
    void drawAt(QPainter& painter, const QPointF& origin) const override;

private:
    std::vector<MTDisplayPtr> m_subDisplays;
    MTLinePosition m_type = MTLinePosition::Regular;
    quint64 m_index = kMTNotFound;
};

} // namespace vontel::math
