#pragma once

// Displays of single glyphs and of glyph assemblies.

#include "math/render/MTDisplay.h"

namespace vontel::math {

// A glyph display moved down from its baseline when drawn: delimiters and large operators are
// centred on the math axis, radical signs raised to their radicand.
class MTDownShift {
public:
    virtual ~MTDownShift() = default;
    virtual double shiftDown() const = 0;
    virtual void setShiftDown(double shiftDown) = 0;
};

// Ascent and descent answer the stored values moved by shiftDown.
class MTShiftedGlyphsDisplay : public MTDisplay, public MTDownShift {
public:
    double ascent() const override { return m_ascent - m_shiftDown; }
    double descent() const override { return m_descent + m_shiftDown; }
    double shiftDown() const override { return m_shiftDown; }
    void setShiftDown(double shiftDown) override { m_shiftDown = shiftDown; }

protected:
    // Draws the run moved down by shiftDown; makeRun is asked for it on the first draw only.
    template <typename MakeRun>
    void drawRun(QPainter& painter, const QPointF& origin, MakeRun&& makeRun) const {
        if (m_run.isEmpty())
            m_run = makeRun();
        drawShiftedRun(painter, origin);
    }

    double m_shiftDown = 0;
    mutable QGlyphRun m_run;

private:
    void drawShiftedRun(QPainter& painter, const QPointF& origin) const;
};

class MTGlyphDisplay : public MTShiftedGlyphsDisplay {
public:
    MTGlyphDisplay(MTGlyph glyph, MTRange range, MTFontPtr font);

    MTGlyph glyph() const { return m_glyph; }
    const MTFontPtr& font() const { return m_font; }
    void drawAt(QPainter& painter, const QPointF& origin) const override;

private:
    MTGlyph m_glyph;
    MTFontPtr m_font;
};

// A vertical assembly: glyph i at (0, offset i).
class MTGlyphConstructionDisplay : public MTShiftedGlyphsDisplay {
public:
    MTGlyphConstructionDisplay(const std::vector<MTGlyph>& glyphs, const std::vector<float>& offsets, MTFontPtr font);

    const QList<quint32>& glyphs() const { return m_glyphs; }
    const QList<QPointF>& points() const { return m_points; } // y up
    const MTFontPtr& font() const { return m_font; }
    void drawAt(QPainter& painter, const QPointF& origin) const override;

private:
    QList<quint32> m_glyphs;
    QList<QPointF> m_points;
    MTFontPtr m_font;
};

// A horizontal assembly: glyphs at their own points; no shift.
class MTHorizontalGlyphAssemblyDisplay : public MTDisplay {
public:
    MTHorizontalGlyphAssemblyDisplay(const std::vector<MTGlyph>& glyphs, const std::vector<QPointF>& positions,
                                     MTFontPtr font, MTRange range);

    const QList<quint32>& glyphs() const { return m_glyphs; }
    const QList<QPointF>& points() const { return m_points; } // y up
    void drawAt(QPainter& painter, const QPointF& origin) const override;

private:
    QList<quint32> m_glyphs;
    QList<QPointF> m_points;
    MTFontPtr m_font;
    mutable QGlyphRun m_run;
};

} // namespace vontel::math
