#pragma once

#include "markdown/style/Color.h"
#include "markdown/utilities/AppAppearance.h"

#include <QColor>
#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace vontel::markdown {

// What the highlighter is handed: a style sheet whose "code" rule gives the plain text colour and
// whose "hljs-" classes colour the tokens, and the background it asks for (may be empty).
struct HighlightColors {
    QString styleSheet;
    QString background;
    bool operator==(const HighlightColors& other) const = default;
};

// The highlighting theme of code blocks: one of thirty named themes, or a custom pair of style
// sheets for the light and the dark appearance.
class CodeBlockTheme {
public:
    enum class Named {
        a11y, atomOne, classic, edge, github, google, gradient, grayscale, harmonic16, heetch,
        horizon, humanoid, ia, isblEditor, kimbie, nnfx, pandaSyntax, papercolor, paraiso, qtcreator,
        silk, solarFlare, solarized, stackoverflow, standard, summerfruit, synthMidnightTerminal, tokyoNight,
        unikitty, xcode,
    };
    static constexpr int kNamedCount = 30;
    static constexpr int kCustomIndex = kNamedCount;

    CodeBlockTheme(Named named) : m_named(named) {}  // NOLINT: a named theme is a theme
    static CodeBlockTheme custom(const QString& lightCSS, const QString& darkCSS);
    // The custom theme with the built-in style sheet in both appearances.
    static const CodeBlockTheme& defaultTheme();
    // Seven colour rules for the highlighter's token classes.
    static const QString& builtInStyleSheet();

    // 0 to 29 for the named themes in their order, 30 for a custom one.
    int index() const { return m_named ? static_cast<int>(*m_named) : kCustomIndex; }
    bool isCustom() const { return !m_named; }
    std::optional<Named> named() const { return m_named; }
    const QString& lightCSS() const { return m_lightCSS; }
    const QString& darkCSS() const { return m_darkCSS; }
    // The name of a named theme as its style sheets are filed ("atom-one"); empty for custom.
    QString fileName() const;

    HighlightColors highlightColors(AppAppearance scheme) const;

    bool operator==(const CodeBlockTheme& other) const;

private:
    CodeBlockTheme() = default;

    std::optional<Named> m_named;
    QString m_lightCSS;
    QString m_darkCSS;
};

size_t qHash(const CodeBlockTheme& theme, size_t seed = 0);

// The code-block part of the render configuration.
struct CodeBlockConfig {
    using Theme = CodeBlockTheme;

    Theme theme = Theme::defaultTheme();
    // Background of the block's header and code area; absent means none.
    std::optional<Color> backgroundColor;
    // Colour of the header's language label and copy control; absent means Static/Stone/350.
    std::optional<Color> foregroundColor;

    static const CodeBlockConfig& defaultConfig();

    // The colour of code the highlighter has not coloured (before its answer arrives, or when it
    // fails) in the given appearance. On the block's background it is the theme's own base
    // foreground for a background like that one, brought to a readable contrast where the theme's
    // falls short; without a background it is the surrounding text colour.
    QColor plainCodeColor(AppAppearance scheme, const QColor& surrounding) const;

    bool operator==(const CodeBlockConfig& other) const = default;
};

size_t qHash(const CodeBlockConfig& config, size_t seed = 0);

}  // namespace vontel::markdown
