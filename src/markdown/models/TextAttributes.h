#pragma once

#include "markdown/models/TextAttachment.h"
#include "markdown/style/Color.h"
#include "markdown/style/TextFonts.h"

#include <QFont>
#include <QUrl>

#include <memory>
#include <optional>

namespace vontel::markdown {

// The attributes of one run of attributed text; an absent field is an attribute not set.
// Colours stay light/dark pairs until the text is painted.
struct TextAttributes {
    static constexpr int kUnderlineStyleNone = 0;
    static constexpr int kUnderlineStyleSingle = 1;
    // The dotted pattern flag with no line-style bit: dotted, as inline code is marked.
    static constexpr int kUnderlinePatternDot = 0x100;
    static constexpr int kStrikethroughStyleSingle = 1;

    std::optional<QFont> font;
    // The enclosing block's fonts, so that emphasis and strong text find the right faces.
    SharedTextFonts typography;
    std::optional<qreal> kern;
    std::optional<Color> foregroundColor;
    std::optional<Color> backgroundColor;
    std::optional<QUrl> link;
    std::optional<int> underlineStyle;
    std::optional<Color> underlineColor;
    std::optional<int> strikethroughStyle;
    std::optional<Color> strikethroughColor;
    std::optional<qreal> baselineOffset;
    std::shared_ptr<const TextAttachment> attachment;

    bool operator==(const TextAttributes& other) const;
};

}  // namespace vontel::markdown
