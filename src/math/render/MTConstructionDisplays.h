/*
 * Declares the composite nodes of the display tree, each holding its parts as shared child
 * displays and presenting them to the enclosing list as one box. Children are built first and
 * passed to a constructor; setters then adjust gaps, shifts and line thicknesses. Calls to
 * setPosition, setTextColor and drawAt travel down the tree, so every class here overrides all
 * three. Extents travel up through ascent(), descent() and width(), which some classes override
 * and others take from the fields stored in the base. An enclosing list keeps its own copy of the
 * result, so it needs recomputeDimensions() after a later change inside it.
 */
#pragma once

// Composite displays: fractions, radicals, large operators with limits, over- and underlines,
// accents, stacks and \left ... \right groups. Except for the radical sign and the accent glyph,
// their children live in the same space as the display itself, so moving one moves its children.

#include "math/render/MTDisplay.h"
#include "math/render/MTGlyphDisplays.h"

namespace vontel::math {

class MTFractionDisplay : public MTDisplay {
public:
    MTFractionDisplay(MTMathListDisplayPtr numerator, MTMathListDisplayPtr denominator, const QPointF& position,
                      MTRange range);

    const MTMathListDisplayPtr& numerator() const { return m_numerator; }
    const MTMathListDisplayPtr& denominator() const { return m_denominator; }
    double numeratorUp() const { return m_numeratorUp; }
    void setNumeratorUp(double up);
    double denominatorDown() const { return m_denominatorDown; }
    void setDenominatorDown(double down);
    double linePosition() const { return m_linePosition; }
    // Stores the value and moves nothing, as does setLineThickness(). If the gaps around the line
    // are to stay the same, a new position has to be matched by setNumeratorUp() and
    // setDenominatorDown().
    void setLinePosition(double position) { m_linePosition = position; }
    double lineThickness() const { return m_lineThickness; }
    void setLineThickness(double thickness) { m_lineThickness = thickness; }
    quint64 numeratorAlignment() const { return m_numeratorAlignment; }
    void setNumeratorAlignment(quint64 alignment);

    // displayBounds() and MTMathListDisplay::recomputeDimensions() call these virtually, so the
    // background and the enclosing list get the fraction's own answers, not the base's stored
    // fields.
    double ascent() const override;
    double descent() const override;
    double width() const override;
    void setPosition(const QPointF& position) override;
    // A child draws in the colour stored in itself and never asks its parent, so the colour has to
    // be handed down; the base setter alone would leave the numerator and denominator as they
    // were.
    void setTextColor(const std::optional<QColor>& color) override;
    void drawAt(QPainter& painter, const QPointF& origin) const override;

private:
    void updatePositions();

    MTMathListDisplayPtr m_numerator;
    MTMathListDisplayPtr m_denominator;
    double m_numeratorUp = 0;
    double m_denominatorDown = 0;
    double m_linePosition = 0;
    double m_lineThickness = 0;
    quint64 m_numeratorAlignment = 0;
};

// No extent is overridden: ascent(), descent() and width() return the numbers stored in the base,
// which must be brought up to date whenever the parts change size.
class MTRadicalDisplay : public MTDisplay {
public:
    // The sign must be a display with a down shift (a glyph or a glyph construction).
    MTRadicalDisplay(MTMathListDisplayPtr radicand, MTDisplayPtr radicalGlyph, const QPointF& position, MTRange range);

    const MTMathListDisplayPtr& radicand() const { return m_radicand; }
    const MTMathListDisplayPtr& degree() const { return m_degree; }
    const MTDisplayPtr& radicalGlyph() const { return m_radicalGlyph; }
    double radicalShift() const { return m_radicalShift; }
    double topKern() const { return m_topKern; }
    // Stores the kern without touching the extents: with a stored ascent of 12, a kern of 2 still
    // leaves ascent() at 12 until setAscent() is called.
    void setTopKern(double kern) { m_topKern = kern; }
    double lineThickness() const { return m_lineThickness; }
    void setLineThickness(double thickness) { m_lineThickness = thickness; }

    // The degree is not a constructor argument but arrives here, so code reading degree() must be
    // ready for a null pointer on a radical without one.
    void setDegree(MTMathListDisplayPtr degree, const MTFontMathTable& fontMetrics);
    void setPosition(const QPointF& position) override;
    void setTextColor(const std::optional<QColor>& color) override;
    void drawAt(QPainter& painter, const QPointF& origin) const override;

private:
    void updateRadicandPosition();

    MTMathListDisplayPtr m_radicand;
    MTMathListDisplayPtr m_degree;
    // Its position is relative to this display, unlike the radicand's. With the radical at x = 10,
    // a sign at x = 3 belongs at 13 in the enclosing list, while a radicand at x = 13 is already
    // there.
    MTDisplayPtr m_radicalGlyph;
    double m_radicalShift = 0;
    double m_topKern = 0;
    double m_lineThickness = 0;
};

// The width is the base's stored number, whereas ascent and descent come from overrides, so
// setWidth() remains the way to change the width after construction.
class MTLargeOpLimitsDisplay : public MTDisplay {
public:
    MTLargeOpLimitsDisplay(MTDisplayPtr nucleus, MTMathListDisplayPtr upperLimit, MTMathListDisplayPtr lowerLimit,
                           double limitShift, double extraPadding);

    const MTDisplayPtr& nucleus() const { return m_nucleus; }
    const MTMathListDisplayPtr& upperLimit() const { return m_upperLimit; }
    const MTMathListDisplayPtr& lowerLimit() const { return m_lowerLimit; }
    double upperLimitGap() const { return m_upperLimitGap; }
    void setUpperLimitGap(double gap);
    double lowerLimitGap() const { return m_lowerLimitGap; }
    void setLowerLimitGap(double gap);

    double ascent() const override;
    double descent() const override;
    void setPosition(const QPointF& position) override;
    void setTextColor(const std::optional<QColor>& color) override;
    void drawAt(QPainter& painter, const QPointF& origin) const override;

private:
    void updateUpperLimitPosition();
    void updateLowerLimitPosition();
    void updateNucleusPosition();

    MTDisplayPtr m_nucleus;
    MTMathListDisplayPtr m_upperLimit;
    MTMathListDisplayPtr m_lowerLimit;
    // This and the padding have no initializer, so the constructor must set both. Neither has a
    // setter: other values mean building a new display.
    double m_limitShift;
    double m_extraPadding;
    double m_upperLimitGap = 0;
    double m_lowerLimitGap = 0;
};

// Overline and underline.
class MTLineDisplay : public MTDisplay {
public:
    MTLineDisplay(MTMathListDisplayPtr inner, const QPointF& position, MTRange range);

    const MTMathListDisplayPtr& inner() const { return m_inner; }
    double lineShiftUp() const { return m_lineShiftUp; }
    // Stores the shift only. With a stored ascent of 9, a line raised to 10 still reports 9, so
    // the ascent must be raised too if the list and the background are to make room for it.
    void setLineShiftUp(double shift) { m_lineShiftUp = shift; }
    double lineThickness() const { return m_lineThickness; }
    void setLineThickness(double thickness) { m_lineThickness = thickness; }

    void setPosition(const QPointF& position) override;
    void setTextColor(const std::optional<QColor>& color) override;
    void drawAt(QPainter& painter, const QPointF& origin) const override;

private:
    MTMathListDisplayPtr m_inner;
    double m_lineShiftUp = 0;
    double m_lineThickness = 0;
};

class MTAccentDisplay : public MTDisplay {
public:
    MTAccentDisplay(std::shared_ptr<MTGlyphDisplay> accent, MTMathListDisplayPtr accentee, MTRange range);

    const MTMathListDisplayPtr& accentee() const { return m_accentee; }
    const std::shared_ptr<MTGlyphDisplay>& accent() const { return m_accent; }

    // Only the accentee shares the enclosing list's space. The accent follows a move without a
    // change to its own position; shifting that as well would move it twice.
    void setPosition(const QPointF& position) override;
    void setTextColor(const std::optional<QColor>& color) override;
    void drawAt(QPainter& painter, const QPointF& origin) const override;

private:
    std::shared_ptr<MTGlyphDisplay> m_accent; // positioned relative to this display
    MTMathListDisplayPtr m_accentee;
};

// The parts above and below may be any kind of display, but the base has to be a whole list. The
// extents are the base class's stored numbers, so they must already account for all the parts.
class MTStackDisplay : public MTDisplay {
public:
    MTStackDisplay(MTMathListDisplayPtr base, MTDisplayPtr over, MTDisplayPtr under, MTRange range);

    const MTMathListDisplayPtr& base() const { return m_base; }
    const MTDisplayPtr& over() const { return m_over; }
    const MTDisplayPtr& under() const { return m_under; }

    void setPosition(const QPointF& position) override;
    void setTextColor(const std::optional<QColor>& color) override;
    void drawAt(QPainter& painter, const QPointF& origin) const override;

private:
    MTMathListDisplayPtr m_base;
    MTDisplayPtr m_over;
    MTDisplayPtr m_under;
};

// A \left ... \right group.
class MTInnerDisplay : public MTDisplay {
public:
    MTInnerDisplay(MTMathListDisplayPtr inner, MTDisplayPtr leftDelimiter, MTDisplayPtr rightDelimiter, quint64 index);

    const MTMathListDisplayPtr& inner() const { return m_inner; }
    // The delimiters have no setter, so a list much taller than the first one calls for a new
    // MTInnerDisplay with delimiters built to fit.
    void setInner(MTMathListDisplayPtr inner);
    const MTDisplayPtr& leftDelimiter() const { return m_leftDelimiter; }
    const MTDisplayPtr& rightDelimiter() const { return m_rightDelimiter; }
    quint64 index() const { return m_index; }

    double ascent() const override;
    double descent() const override;
    double width() const override;
    void setPosition(const QPointF& position) override;
    void setTextColor(const std::optional<QColor>& color) override;
    void drawAt(QPainter& painter, const QPointF& origin) const override;

private:
    void updatePositions();

    MTMathListDisplayPtr m_inner;
    MTDisplayPtr m_leftDelimiter;
    MTDisplayPtr m_rightDelimiter;
    quint64 m_index;
};

} // namespace vontel::math
