#include "markdown/models/CodeBlockConfig.h"

#include "markdown/models/HighlightStyleSheet.h"
#include "markdown/models/HighlightThemeLibrary.h"
#include "markdown/style/ColorTokens.h"

#include <QHash>

#include <cmath>
#include <mutex>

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

// WCAG's minimum contrast for body text.
constexpr double kReadableContrast = 4.5;
constexpr qsizetype kBaseColorCacheSize = 16;

double relativeLuminance(const QColor& color) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The plain text colour a style sheet gives, read once per sheet: views ask on every change.
std::optional<QColor> baseColorOf(const QString& styleSheet) {
    static std::mutex lock;
    static QHash<QString, std::optional<QColor>> cache;
    std::lock_guard guard(lock);
    auto found = cache.constFind(styleSheet);
    if (found != cache.constEnd())
        return *found;
    if (cache.size() >= kBaseColorCacheSize)
        cache.clear();
    return *cache.insert(styleSheet, HighlightStyleSheet::parse(styleSheet).baseColor());
}

// The colour moved towards white or black, whichever stands out more on the background, just far
// enough to read on it. Luminance grows steadily along the way, so halving finds the point.
QColor readableOn(const QColor& color, const QColor& background) {
    if (contrastRatio(color, background) >= kReadableContrast)
        return color;
    const QColor extreme = contrastRatio(Qt::white, background) >= contrastRatio(Qt::black, background)
                               ? QColor(Qt::white)
                               : QColor(Qt::black);
    // In whole 8-bit steps, as it is drawn, so that rounding cannot take it below the contrast.
    auto mixed = [&](double t) {
        auto channel = [t](int from, int to) { return qRound(from + (to - from) * t); };
        return QColor(channel(color.red(), extreme.red()), channel(color.green(), extreme.green()),
                      channel(color.blue(), extreme.blue()));
    };
    constexpr int kSteps = 16;
    double enough = 1;
    double tooLittle = 0;
    for (int step = 0; step < kSteps; ++step) {
        const double middle = (enough + tooLittle) / 2;
        (contrastRatio(mixed(middle), background) >= kReadableContrast ? enough : tooLittle) = middle;
    }
    return mixed(enough);
}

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

QColor CodeBlockConfig::plainCodeColor(AppAppearance scheme, const QColor& surrounding) const {
    if (!backgroundColor)
        return surrounding;
    const QColor card = backgroundColor->resolved(scheme);
    // The theme's colour for this appearance first, then its other variant's, which may be the
    // one made for a background like the card's (a dark card in the light appearance).
    std::vector<QColor> candidates;
    for (AppAppearance variant : {scheme, scheme == AppAppearance::dark ? AppAppearance::light : AppAppearance::dark}) {
        if (const std::optional<QColor> base = baseColorOf(theme.highlightColors(variant).styleSheet))
            candidates.push_back(*base);
    }
    candidates.push_back(surrounding);
    QColor best = candidates.front();
    for (const QColor& candidate : candidates) {
        if (contrastRatio(candidate, card) >= kReadableContrast)
            return candidate;
        if (contrastRatio(candidate, card) > contrastRatio(best, card))
            best = candidate;
    }
    return readableOn(best, card);
}

size_t qHash(const CodeBlockConfig& config, size_t seed) {
    seed = qHash(config.theme, seed);
    seed = config.backgroundColor ? qHashMulti(seed, 1, *config.backgroundColor) : qHashMulti(seed, 0);
    return config.foregroundColor ? qHashMulti(seed, 1, *config.foregroundColor) : qHashMulti(seed, 0);
}

}  // namespace vontel::markdown
