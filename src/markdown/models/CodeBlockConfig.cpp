#include "markdown/models/CodeBlockConfig.h"

#include "markdown/models/HighlightThemeLibrary.h"
#include "markdown/style/ColorTokens.h"

namespace vontel::markdown {

namespace {

constexpr std::array<const char*, CodeBlockTheme::kNamedCount> kFileNames{
    "a11y", "atom-one", "classic", "edge", "github", "google", "gradient", "grayscale", "harmonic16", "heetch",
    "horizon", "humanoid", "ia", "isbl-editor", "kimbie", "nnfx", "panda-syntax", "papercolor", "paraiso",
    "qtcreator", "silk", "solar-flare", "solarized", "stackoverflow", "standard", "summerfruit",
    "synth-midnight-terminal", "tokyo-night", "unikitty", "xcode",
};

// Seven rules, one colour each; rules are separated by an empty line, except after the fourth
// and the fifth, and the text has no final line break.
constexpr const char* kBuiltInStyleSheet =
    "code {\n"
    "color: #FCFAF7\n"
    "}\n"
    "\n"
    ".hljs-comment,\n"
    ".hljs-meta {\n"
    "color: #AA9C87\n"
    "}\n"
    "\n"
    ".hljs-built_in,\n"
    ".hljs-class .hljs-title {\n"
    "color: #FFC42F\n"
    "}\n"
    "\n"
    ".hljs-doctag,\n"
    ".hljs-formula,\n"
    ".hljs-keyword,\n"
    ".hljs-literal {\n"
    "color: #67ABF1\n"
    "}\n"
    ".hljs-addition,\n"
    ".hljs-attribute,\n"
    ".hljs-meta-string,\n"
    ".hljs-regexp,\n"
    ".hljs-string {\n"
    "color: #00B360\n"
    "}\n"
    ".hljs-attr,\n"
    ".hljs-number,\n"
    ".hljs-selector-attr,\n"
    ".hljs-selector-class,\n"
    ".hljs-selector-pseudo,\n"
    ".hljs-template-variable,\n"
    ".hljs-type,\n"
    ".hljs-variable {\n"
    "color: #F96C00\n"
    "}\n"
    "\n"
    ".hljs-bullet,\n"
    ".hljs-link,\n"
    ".hljs-selector-id,\n"
    ".hljs-symbol,\n"
    ".hljs-title {\n"
    "color: #E3B5FA\n"
    "}";

}  // namespace

CodeBlockTheme CodeBlockTheme::custom(const QString& lightCSS, const QString& darkCSS) {
    CodeBlockTheme theme;
    theme.m_lightCSS = lightCSS;
    theme.m_darkCSS = darkCSS;
    return theme;
}

const QString& CodeBlockTheme::builtInStyleSheet() {
    static const QString sheet = QString::fromLatin1(kBuiltInStyleSheet);
    return sheet;
}

const CodeBlockTheme& CodeBlockTheme::defaultTheme() {
    static const CodeBlockTheme theme = custom(builtInStyleSheet(), builtInStyleSheet());
    return theme;
}

QString CodeBlockTheme::fileName() const {
    return m_named ? QString::fromLatin1(kFileNames[static_cast<size_t>(*m_named)]) : QString();
}

HighlightColors CodeBlockTheme::highlightColors(AppAppearance scheme) const {
    if (!m_named)
        return {scheme == AppAppearance::dark ? m_darkCSS : m_lightCSS, QString()};
    return HighlightThemeLibrary::colors(fileName(), scheme);
}

bool CodeBlockTheme::operator==(const CodeBlockTheme& other) const {
    if (m_named || other.m_named)
        return m_named == other.m_named;
    return m_lightCSS == other.m_lightCSS && m_darkCSS == other.m_darkCSS;
}

size_t qHash(const CodeBlockTheme& theme, size_t seed) {
    seed = qHashMulti(seed, theme.index());
    return theme.isCustom() ? qHashMulti(seed, theme.lightCSS(), theme.darkCSS()) : seed;
}

const CodeBlockConfig& CodeBlockConfig::defaultConfig() {
    static const CodeBlockConfig config{CodeBlockTheme::defaultTheme(), ColorTokens::codeBlockBackground750(),
                                        std::nullopt};
    return config;
}

size_t qHash(const CodeBlockConfig& config, size_t seed) {
    seed = qHash(config.theme, seed);
    seed = config.backgroundColor ? qHashMulti(seed, 1, *config.backgroundColor) : qHashMulti(seed, 0);
    return config.foregroundColor ? qHashMulti(seed, 1, *config.foregroundColor) : qHashMulti(seed, 0);
}

}  // namespace vontel::markdown
