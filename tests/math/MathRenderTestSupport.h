/*
 * Shared helpers that take a test from a LaTeX string to a display tree, by way of parse() and the
 * typesetter, and from there to text.
 */
#pragma once

#include "math/lib/MTMathListBuilder.h"
#include "math/render/MTFont.h"
#include "math/render/internal/MTTypesetter.h"

#include <QString>

namespace vontel::math::test {

inline MTFontPtr font20() {
    return MTFontManager::fontManager().defaultFont();
}

// A formula that does not parse ends the whole test process through qFatal, so callers never get a
// null list.
inline MTMathListPtr parse(const QString& latex) {
    MTParseError error;
    auto list = MTMathListBuilder::buildFromString(latex, &error);
    if (!list)
        qFatal("test formula does not parse: %s", qPrintable(latex));
    return list;
}

// The font default is evaluated at each call, when the caller passes none.
inline MTMathListDisplayPtr typeset(const QString& latex, MTLineStyle style = MTLineStyle::Display,
                                    const MTFontPtr& font = font20()) {
    return MTTypesetter::createLineForMathList(parse(latex), font, style);
}

// The tree as text: class, position, metrics and children, for comparing shapes.
QString describe(const MTDisplay& display, int depth = 0);

} // namespace vontel::math::test
