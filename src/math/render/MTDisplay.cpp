/*
 * Measures and paints the basic displays: lines of math glyphs, system-font text, and the lists
 * that hold them. Metrics are computed when a display is built, or when its text is replaced, and
 * drawing only reads them. Each drawAt first lets the base fill the background, then paints at the
 * origin it was given plus its own position with y flipped. A list passes that sum to its children
 * as their origin, so the painter itself is never moved. Colours go down the tree separately
 * through setTextColor, before drawing.
 */
#include "math/render/MTDisplay.h"

#include "math/render/internal/MTPainting.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace vontel::math {

MTDisplay::~MTDisplay() = default;

void MTDisplay::drawAt(QPainter& painter, const QPointF& origin) const {
    if (!m_localBackgroundColor)
        return;
    // The bounds are y-up, so their y is the bottom edge. For position (10, 5), ascent 8, descent
    // 2, width 20 and a zero origin they are (10, 3, 20, 10), and the painted rectangle starts at
    // y = -(3 + 10) = -13 and ends at -3.
    const QRectF bounds = displayBounds();
    painter.save();
    // Set explicitly so that a translucent background blends whatever mode the caller left on the
    // painter; save() and restore() give that mode back.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The bounds' top edge in the painter's space is the display's top, y = position.y + ascent.
    painter.fillRect(QRectF(origin.x() + bounds.x(), origin.y() - (bounds.y() + bounds.height()), bounds.width(),
                            bounds.height()),
                     *m_localBackgroundColor);
    painter.restore();
}

QRectF MTDisplay::displayBounds() const {
    return QRectF(m_position.x(), m_position.y() - descent(), width(), ascent() + descent());
}

void MTLineText::append(const QString& text, const std::optional<QColor>& color) {
    // Decoded in place: nuclei are short and many, a UCS-4 copy of each would cost an allocation.
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t codePoint = text[i].unicode();
        // A valid pair becomes one character and the inner ++i skips its second half: D835 DC65
        // gives the single code point 1D465. An unpaired surrogate is kept as its own value.
        if (QChar::isHighSurrogate(codePoint) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            codePoint = QChar::surrogateToUcs4(char16_t(codePoint), text[++i].unicode());
        characters.push_back({codePoint, 0, color});
    }
}

QString MTLineText::string() const {
    QString result;
    result.reserve(qsizetype(characters.size()));
    for (const MTLineCharacter& c : characters)
        result += QString::fromUcs4(&c.codePoint, 1);
    return result;
}

MTCTLineDisplay::MTCTLineDisplay(MTLineText text, const QPointF& position, MTRange range, MTFontPtr font,
                                 std::vector<MTMathAtomPtr> atoms)
    : m_text(std::move(text)), m_font(std::move(font)), m_atoms(std::move(atoms)) {
    m_position = position;
    m_range = range;
    rebuild();
}

// Characters are drawn in the colours the new text carries, so call setTextColor() afterwards if
// the display's colour should apply to it.
void MTCTLineDisplay::setAttributedString(MTLineText text) {
    m_text = std::move(text);
    rebuild();
}

// Lays the glyphs out from a pen position x. With advances 5 and 6 and a kern of 1 after the
// first, the glyphs sit at 0 and 6 and the width is 12; a kern after the last character counts
// too.
void MTCTLineDisplay::rebuild() {
    m_runs.clear();
    m_glyphs.clear();
    m_glyphPositions.clear();
    m_glyphs.reserve(m_text.characters.size());
    m_glyphPositions.reserve(m_text.characters.size());
    double x = 0;
    double top = 0;
    double bottom = 0;
    bool inked = false;
    for (const MTLineCharacter& c : m_text.characters) {
        // Without a font each character still gets an entry, so glyphs, positions and characters
        // keep matching indexes, which drawAt relies on.
        const MTGlyph glyph = m_font ? m_font->glyphForCharacter(c.codePoint) : 0;
        const MTGlyphMetrics metrics = m_font ? m_font->glyphMetrics(glyph) : MTGlyphMetrics{};
        m_glyphs.push_back(glyph);
        m_glyphPositions.emplace_back(x, 0);
        // Glyphs without height, such as spaces, advance the pen but have no say in the ascent and
        // descent.
        if (metrics.top != metrics.bottom) {
            top = inked ? std::max(top, metrics.top) : metrics.top;
            bottom = inked ? std::min(bottom, metrics.bottom) : metrics.bottom;
            inked = true;
        }
        x += metrics.width + c.kern;
    }
    m_width = x;
    // Clamped at the baseline: ink that lies wholly above it, with a lowest edge at 2, gives a
    // descent of 0 and not -2.
    m_ascent = std::max(0.0, top);
    m_descent = std::max(0.0, -bottom);
}

void MTCTLineDisplay::setTextColor(const std::optional<QColor>& color) {
    MTDisplay::setTextColor(color);
    // Overwrites colours that single characters had of their own. The cached runs are grouped by
    // colour and must go, while glyphs and positions stay valid.
    for (MTLineCharacter& c : m_text.characters)
        c.color = color;
    m_runs.clear();
}

void MTCTLineDisplay::drawAt(QPainter& painter, const QPointF& origin) const {
    MTDisplay::drawAt(painter, origin);
    if (!m_font || m_glyphs.empty())
        return;
    if (m_runs.empty()) {
        const QRawFont& raw = m_font->rawFont();
        // One glyph run per stretch of one colour.
        std::size_t start = 0;
        while (start < m_glyphs.size()) {
            // Missing colours become black before the comparison, so an uncoloured character and
            // an explicitly black neighbour share a run. Red, red, blue gives the runs [0, 2) and
            // [2, 3).
            const QColor color = m_text.characters[start].color.value_or(QColor(Qt::black));
            std::size_t end = start + 1;
            while (end < m_glyphs.size() && m_text.characters[end].color.value_or(QColor(Qt::black)) == color)
                ++end;
            QGlyphRun run;
            run.setRawFont(raw);
            run.setGlyphIndexes(
                QList<quint32>(m_glyphs.begin() + qsizetype(start), m_glyphs.begin() + qsizetype(end)));
            run.setPositions(QList<QPointF>(m_glyphPositions.begin() + qsizetype(start),
                                            m_glyphPositions.begin() + qsizetype(end)));
            m_runs.emplace_back(color, run);
            start = end;
        }
    }
    // The position is added only here and is not part of the cached runs, so moving the line does
    // not require rebuilding them.
    const QPointF at = origin + toPainter(m_position);
    for (const auto& [color, run] : m_runs)
        drawGlyphRunInColor(painter, at, run, color);
}

MTTextDisplay::MTTextDisplay(const QString& text, MTTextStyle textStyle, const QFont& font, MTRange range)
    : m_text(text), m_textStyle(textStyle), m_font(font) {
    m_range = range;
    if (m_text.isEmpty())
        return;
    QTextLayout layout(m_text, m_font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough that the text is not wrapped, since only this one line is created.
    line.setLineWidth(std::numeric_limits<int>::max() / 4);
    layout.endLayout();
    m_width = line.naturalTextWidth();
    QRectF ink;
    // The layout measures from the top of the line. Subtracting the line's ascent puts the
    // baseline at y = 0: with an ascent of 12, a glyph at y = 12 moves to 0.
    const QPointF toBaseline(0, -line.ascent());
    for (QGlyphRun run : layout.glyphRuns()) {
        QList<QPointF> positions = run.positions();
        for (QPointF& p : positions)
            p += toBaseline;
        run.setPositions(positions);
        // The glyphs' own outlines; the run's box would span the font's whole line height.
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const QRectF glyphBox = raw.boundingRect(glyphs[i]).translated(positions[i]);
            if (!glyphBox.isEmpty())
                ink = ink.isNull() ? glyphBox : ink.united(glyphBox);
        }
        m_runs.append(run);
    }
    // Ink is y-down here, so a top of -9 gives an ascent of 9 and a bottom of 3 a descent of 3.
    // Text of spaces alone has no ink and gets 0 for both, yet keeps its width.
    m_ascent = std::max(0.0, -ink.top());
    m_descent = std::max(0.0, ink.bottom());
}

void MTTextDisplay::drawAt(QPainter& painter, const QPointF& origin) const {
    MTDisplay::drawAt(painter, origin);
    const QColor color = drawingColor();
    for (const QGlyphRun& run : m_runs)
        drawGlyphRunInColor(painter, origin + toPainter(m_position), run, color);
}

MTMathListDisplay::MTMathListDisplay(std::vector<MTDisplayPtr> displays, MTRange range)
    : m_subDisplays(std::move(displays)) {
    m_range = range;
    recomputeDimensions();
}

// Takes the farthest edges of the children, not a sum of widths. A child at y = 4 with ascent 6
// and descent 2 reaches 10 above the baseline and adds nothing below it. The result is a snapshot,
// to be renewed after children move or change size; an empty list gets zeros.
void MTMathListDisplay::recomputeDimensions() {
    double ascent = 0;
    double descent = 0;
    double width = 0;
    for (const MTDisplayPtr& child : m_subDisplays) {
        ascent = std::max(ascent, child->position().y() + child->ascent());
        descent = std::max(descent, child->descent() - child->position().y());
        width = std::max(width, child->position().x() + child->width());
    }
    m_ascent = ascent;
    m_descent = descent;
    m_width = width;
}

void MTMathListDisplay::setTextColor(const std::optional<QColor>& color) {
    MTDisplay::setTextColor(color);
    for (const MTDisplayPtr& child : m_subDisplays)
        child->setTextColor(child->localTextColor() ? child->localTextColor() : color);
}

void MTMathListDisplay::drawAt(QPainter& painter, const QPointF& origin) const {
    MTDisplay::drawAt(painter, origin);
    const QPointF own = origin + toPainter(m_position);
    for (const MTDisplayPtr& child : m_subDisplays)
        child->drawAt(painter, own);
}

} // namespace vontel::math
