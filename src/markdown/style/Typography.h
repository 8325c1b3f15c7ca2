#pragma once

#include "markdown/style/TextFonts.h"

namespace vontel::markdown {

// The five text-style presets, built from the system font. Every call makes new fonts.
namespace Typography {

TextFonts baseTextFonts();        // 17 pt: paragraphs, quotes, ordered lists, links
TextFonts extraLargeTextFonts();  // 28 pt: heading level 1
TextFonts largeTextFonts();       // 24 pt: heading level 2
TextFonts mediumTextFonts();      // 20 pt: heading levels 3 to 6
TextFonts smallTextFonts();       // 15 pt: tables, the code block's header line

// The system font at a size in points and a weight; the monospaced system font likewise.
QFont systemFont(int pointSize, QFont::Weight weight);
QFont monospacedSystemFont(int pointSize, QFont::Weight weight);

}  // namespace Typography

}  // namespace vontel::markdown
