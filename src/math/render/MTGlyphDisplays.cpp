/*
 * Draws single glyphs and glyphs assembled from parts as Qt glyph runs. Each display keeps its
 * glyphs and their points in y-up engine space, and the first draw converts them into a run in
 * painter space that later draws reuse. The run holds only points relative to the display;
 * position, shift and colour are applied at each draw, so changing those needs no new run.
 */
#include "math/render/MTGlyphDisplays.h"

#include "math/lib/MTException.h"
#include "math/render/internal/MTPainting.h"

#include <QPainter>

namespace vontel::math {

namespace {

// The glyphs at their points (engine space) as one run in the painter's space.
QGlyphRun glyphRun(const MTFontPtr& font, const QList<quint32>& glyphs, const QList<QPointF>& points) {
    QList<QPointF> painterPoints;
    painterPoints.reserve(points.size());
    for (const QPointF& p : points)
        painterPoints.append(toPainter(p));
    QGlyphRun run;
    run.setRawFont(font->rawFont());
    run.setGlyphIndexes(glyphs);
    run.setPositions(painterPoints);
    return run;
}

} // namespace

void MTShiftedGlyphsDisplay::drawShiftedRun(QPainter& painter, const QPointF& origin) const {
    if (m_run.isEmpty())
        return;
    // Engine space is y up, so subtracting the shift moves the glyphs down: a position of y 10
    // with a shift of 3 draws at y 7. The conversion to the painter's space comes after that.
    drawGlyphRunInColor(painter, origin + toPainter(QPointF(m_position.x(), m_position.y() - m_shiftDown)), m_run,
                        drawingColor());
}

// The range is a member of the base class, so it is set in the body and not in the initializer
// list.
MTGlyphDisplay::MTGlyphDisplay(MTGlyph glyph, MTRange range, MTFontPtr font) : m_glyph(glyph), m_font(std::move(font)) {
    m_range = range;
}

void MTGlyphDisplay::drawAt(QPainter& painter, const QPointF& origin) const {
    MTDisplay::drawAt(painter, origin);
    // The lambda runs only while the cached run is empty, that is on the first draw. Without a
    // font there is no raw font to build a run from, and the glyph is left out.
    if (m_font)
        drawRun(painter, origin, [this] { return glyphRun(m_font, {m_glyph}, {QPointF(0, 0)}); });
}

MTGlyphConstructionDisplay::MTGlyphConstructionDisplay(const std::vector<MTGlyph>& glyphs,
                                                       const std::vector<float>& offsets, MTFontPtr font)
    : m_font(std::move(font)) {
    // The loop counts glyphs and indexes offsets with the same i, so both lists must be equally
    // long. Each offset is a height along y, with x fixed at 0.
    mtAssert(glyphs.size() == offsets.size(), "Glyphs and offsets need to match");
    m_glyphs.reserve(qsizetype(glyphs.size()));
    m_points.reserve(qsizetype(glyphs.size()));
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        m_glyphs.append(glyphs[i]);
        m_points.append(QPointF(0, double(offsets[i])));
    }
}

void MTGlyphConstructionDisplay::drawAt(QPainter& painter, const QPointF& origin) const {
    MTDisplay::drawAt(painter, origin);
    if (m_font && !m_glyphs.isEmpty())
        drawRun(painter, origin, [this] { return glyphRun(m_font, m_glyphs, m_points); });
}

MTHorizontalGlyphAssemblyDisplay::MTHorizontalGlyphAssemblyDisplay(const std::vector<MTGlyph>& glyphs,
                                                                   const std::vector<QPointF>& positions,
                                                                   MTFontPtr font, MTRange range)
    : m_font(std::move(font)) {
    // Glyph i belongs to position i, so the lists must match in length. Unlike the vertical
    // assembly, the points are taken whole, with both x and y.
    mtAssert(glyphs.size() == positions.size(), "Glyphs and positions need to match");
    m_range = range;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        m_glyphs.append(glyphs[i]);
        m_points.append(positions[i]);
    }
}

void MTHorizontalGlyphAssemblyDisplay::drawAt(QPainter& painter, const QPointF& origin) const {
    MTDisplay::drawAt(painter, origin);
    if (!m_font || m_glyphs.isEmpty())
        return;
    // This display has no shift and so no drawRun to lean on; it fills its run on the first draw
    // by itself.
    if (m_run.isEmpty())
        m_run = glyphRun(m_font, m_glyphs, m_points);
    drawGlyphRunInColor(painter, origin + toPainter(m_position), m_run, drawingColor());
}

} // namespace vontel::math
