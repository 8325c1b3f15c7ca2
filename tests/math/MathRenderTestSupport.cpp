/*
 * Turns a display tree into indented text, so that a test can compare two layouts or show one in a
 * failure message. Each display gives one line: a label chosen by its runtime class, then its
 * position, ascent, descent and width. The walk goes down only through list displays, so what
 * other kinds of display hold inside is not printed.
 */
#include "MathRenderTestSupport.h"

#include "math/render/MTConstructionDisplays.h"

namespace vontel::math::test {

namespace {

// The first cast that succeeds decides the label, so a class derived from another one tested here
// has to be tried before its base. A class that matches none of them is labelled "display".
QString name(const MTDisplay& display) {
    if (dynamic_cast<const MTMathListDisplay*>(&display))
        return QStringLiteral("list");
    if (auto line = dynamic_cast<const MTCTLineDisplay*>(&display))
        return QStringLiteral("line \"%1\"").arg(line->attributedString().string());
    if (auto text = dynamic_cast<const MTTextDisplay*>(&display))
        return QStringLiteral("text \"%1\"").arg(text->text());
    if (dynamic_cast<const MTFractionDisplay*>(&display))
        return QStringLiteral("fraction");
    if (dynamic_cast<const MTRadicalDisplay*>(&display))
        return QStringLiteral("radical");
    if (dynamic_cast<const MTGlyphDisplay*>(&display))
        return QStringLiteral("glyph");
    if (dynamic_cast<const MTGlyphConstructionDisplay*>(&display))
        return QStringLiteral("construction");
    if (dynamic_cast<const MTLargeOpLimitsDisplay*>(&display))
        return QStringLiteral("limits");
    if (dynamic_cast<const MTLineDisplay*>(&display))
        return QStringLiteral("rule");
    if (dynamic_cast<const MTAccentDisplay*>(&display))
        return QStringLiteral("accent");
    if (dynamic_cast<const MTStackDisplay*>(&display))
        return QStringLiteral("stack");
    if (dynamic_cast<const MTHorizontalGlyphAssemblyDisplay*>(&display))
        return QStringLiteral("hassembly");
    if (dynamic_cast<const MTInnerDisplay*>(&display))
        return QStringLiteral("inner");
    return QStringLiteral("display");
}

} // namespace

// Metrics are rounded to three decimals, so two trees that differ by less than that can give the
// same text. A grandchild of the root, at depth 2, is indented by four spaces.
QString describe(const MTDisplay& display, int depth) {
    QString out = QString(depth * 2, u' ') +
                  QStringLiteral("%1 at (%2, %3) a=%4 d=%5 w=%6\n")
                      .arg(name(display))
                      .arg(display.position().x(), 0, 'f', 3)
                      .arg(display.position().y(), 0, 'f', 3)
                      .arg(display.ascent(), 0, 'f', 3)
                      .arg(display.descent(), 0, 'f', 3)
                      .arg(display.width(), 0, 'f', 3);
    // Positions are printed as each display stores them; the parent's position is not added on the
    // way down.
    if (auto list = dynamic_cast<const MTMathListDisplay*>(&display))
        for (const auto& child : list->subDisplays())
            out += describe(*child, depth + 1);
    return out;
}

} // namespace vontel::math::test
