#pragma once

#include "markdown/models/MarkdownRenderConfig.h"
#include "markdown/style/TextFonts.h"

#include <QFont>

namespace vontel::widgets {

// The look of a rendered translation: every font, colour and spacing, as the Markdown renderer's
// configuration. Colours are the panel's theme tokens, so they follow the appearance. Stateless;
// call on the main thread (the system font is looked up there).
namespace TranslationMarkdownStyle {

inline constexpr qreal kBlockSpacing = 12;

// The system font at the size and weight, its italic twin, a semibold bold face and its italic,
// no extra letter spacing, and the line height.
markdown::TextFonts textFonts(qreal size, QFont::Weight weight, qreal lineHeight);

// The configuration rebuilt on every call; animatesText only sets shouldAnimateText.
markdown::MarkdownRenderConfig renderConfig(bool animatesText);

} // namespace TranslationMarkdownStyle

} // namespace vontel::widgets
