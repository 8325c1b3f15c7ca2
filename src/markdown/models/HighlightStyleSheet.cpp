/*
 * Turns a highlighting theme's CSS text into a sorted list of rules and resolves the style of
 * nested elements from it. Parsing strips comments, skips at-rules, reads each block's
 * declarations into one style and stores a rule for each selector it can read. The rules are then
 * sorted weakest first, so that the cascade is plain overwriting. Resolving walks a path from the
 * outermost element inwards with one enter() per element, and the scope passed along carries the
 * selector parts matched so far. Scope bits are numbered per sheet, so a scope belongs to the
 * sheet that made it.
 */
#include "markdown/models/HighlightStyleSheet.h"

#include <QRegularExpression>

#include <algorithm>

namespace vontel::markdown {

namespace {

// Both weights are added into one number, so a class outranks up to nine tag names: ".hljs-title"
// scores 10, "span.hljs-title" 11.
constexpr int kClassSpecificity = 10;
constexpr int kTagSpecificity = 1;
constexpr int kBoldWeight = 600;

QString withoutComments(const QString& css) {
    QString out;
    out.reserve(css.size());
    qsizetype i = 0;
    while (i < css.size()) {
        if (css.at(i) == u'/' && i + 1 < css.size() && css.at(i + 1) == u'*') {
            const qsizetype end = css.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed comment swallows the rest of the sheet.
            if (end < 0)
                break;
            i = end + 2;
            out.append(u' ');
            continue;
        }
        out.append(css.at(i++));
    }
    return out;
}

// The index just past the block that opens at `open` ("{"), counting nested blocks.
qsizetype blockEnd(const QString& css, qsizetype open) {
    int depth = 0;
    for (qsizetype i = open; i < css.size(); ++i) {
        if (css.at(i) == u'{')
            ++depth;
        else if (css.at(i) == u'}' && --depth == 0)
            return i + 1;
    }
    // A block that is never closed runs to the end of the text, so the caller's scan still ends.
    return css.size();
}

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Takes the digits without the "#". Alpha comes last as in CSS, whereas QColor's own parser reads
// eight digits with alpha first.
std::optional<QColor> hexColor(QStringView hex) {
    std::vector<int> digits;
    for (QChar c : hex) {
        const int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        digits.push_back(d);
    }
    auto pair = [&](size_t i) { return digits[i] * 16 + digits[i + 1]; };
    switch (digits.size()) {
    case 3:
    case 4: {
        // A short digit stands for itself twice, which is a factor of 17: "8" gives 136, the same
        // as "88".
        const int alpha = digits.size() == 4 ? digits[3] * 17 : 255;
        return QColor(digits[0] * 17, digits[1] * 17, digits[2] * 17, alpha);
    }
    case 6:
    case 8:
        return QColor(pair(0), pair(2), pair(4), digits.size() == 8 ? pair(6) : 255);
    default:
        return std::nullopt;
    }
}

std::optional<QColor> functionalColor(QStringView value) {
    // The groups come in pairs of number and percent sign: 1 to 6 for the channels, 7 and 8 for
    // the optional alpha.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^rgba?\(\s*([\d.]+)(%?)\s*[, ]\s*([\d.]+)(%?)\s*[, ]\s*([\d.]+)(%?)\s*(?:[,/]\s*([\d.]+)(%?)\s*)?\)$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(value.toString());
    if (!match.hasMatch())
        return std::nullopt;
    // `index` is the group of the number; its percent sign is the next group. "50%" gives 50 *
    // 2.55 = 127.5.
    auto channel = [&](int index) {
        const double number = match.capturedView(index).toDouble();
        const bool percent = !match.capturedView(index + 1).isEmpty();
        return std::clamp(percent ? number * 2.55 : number, 0.0, 255.0);
    };
    double alpha = 1;
    // Without an alpha part group 7 captures nothing and the colour stays opaque.
    if (match.hasCaptured(7)) {
        alpha = match.capturedView(7).toDouble();
        if (!match.capturedView(8).isEmpty())
            alpha /= 100;
    }
    QColor color;
    color.setRgbF(float(channel(1) / 255), float(channel(3) / 255), float(channel(5) / 255),
                  float(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

// Splits on white space that is not inside parentheses ("#fff url(a b)" gives two parts).
QStringList topLevelWords(QStringView value) {
    QStringList words;
    QString current;
    int depth = 0;
    for (QChar c : value) {
        if (c == u'(')
            ++depth;
        else if (c == u')')
            depth = std::max(0, depth - 1);
        // The depth is already updated here, so the spaces in "rgb(1, 2, 3)" stay in the word and
        // the colour remains whole.
        if (c.isSpace() && depth == 0) {
            if (!current.isEmpty())
                words.append(std::exchange(current, QString()));
            continue;
        }
        current.append(c);
    }
    if (!current.isEmpty())
        words.append(current);
    return words;
}

// Numbers count as bold from 600 up: "500" gives false, "700" true. Any other word gives no value,
// so the caller keeps what an earlier declaration set.
std::optional<bool> fontWeightIsBold(const QString& value) {
    if (value == u"bold" || value == u"bolder")
        return true;
    if (value == u"normal" || value == u"lighter")
        return false;
    bool ok = false;
    const int weight = value.toInt(&ok);
    return ok ? std::optional<bool>(weight >= kBoldWeight) : std::nullopt;
}

// The fields `over` sets replace those of `style`.
void overlay(HighlightStyleSheet::Style& style, const HighlightStyleSheet::Style& over) {
    if (over.color)
        style.color = over.color;
    if (over.background)
        style.background = over.background;
    if (over.italic)
        style.italic = over.italic;
    if (over.bold)
        style.bold = over.bold;
    if (over.underline)
        style.underline = over.underline;
    if (over.opacity)
        style.opacity = over.opacity;
}

// A word past the end counts as unset, because the vectors of a default scope are empty. setBit()
// makes no such check and needs a vector already sized.
bool hasBit(const std::vector<quint64>& bits, int index) {
    const size_t word = size_t(index) / 64;
    return word < bits.size() && ((bits[word] >> (index % 64)) & 1) != 0;
}

void setBit(std::vector<quint64>& bits, int index) { bits[size_t(index) / 64] |= quint64(1) << (index % 64); }

}  // namespace

std::optional<QColor> HighlightStyleSheet::parseColor(QStringView value) {
    value = value.trimmed();
    if (value.startsWith(u'#'))
        return hexColor(value.mid(1));
    if (value.startsWith(QLatin1String("rgb"), Qt::CaseInsensitive))
        return functionalColor(value);
    // Transparent is a colour that was found, with alpha 0, so it replaces an earlier background
    // where an absent value would leave it.
    if (value.compare(QLatin1String("transparent"), Qt::CaseInsensitive) == 0)
        return QColor(Qt::transparent);
    for (QChar c : value) {
        if (!c.isLetter())
            return std::nullopt;
    }
    // The loop above lets an empty value through, so that is caught here.
    if (value.isEmpty() || !QColor::isValidColorName(value))
        return std::nullopt;
    return QColor::fromString(value);
}

HighlightStyleSheet HighlightStyleSheet::parse(const QString& source) {
    // An optional tag name, then any number of classes: "span.hljs-title" gives "span" in group 1
    // and ".hljs-title" in group 2.
    static const QRegularExpression compoundPattern(QStringLiteral(R"(^([A-Za-z][\w-]*)?((?:\.[\w-]+)*)$)"));
    HighlightStyleSheet sheet;
    const QString css = withoutComments(source);
    qsizetype i = 0;
    int order = 0;
    while (i < css.size()) {
        while (i < css.size() && (css.at(i).isSpace() || css.at(i) == u'}' || css.at(i) == u';'))
            ++i;
        if (i >= css.size())
            break;
        const qsizetype open = css.indexOf(u'{', i);
        if (css.at(i) == u'@') {
            // A semicolon before the next brace means a statement without a block, such as
            // @import. Otherwise the block is skipped with everything nested in it.
            const qsizetype semicolon = css.indexOf(u';', i);
            if (semicolon >= 0 && (open < 0 || semicolon < open)) {
                i = semicolon + 1;
                continue;
            }
            i = open < 0 ? css.size() : blockEnd(css, open);
            continue;
        }
        if (open < 0)
            break;
        // Ordinary rules are taken not to nest, so the first "}" closes the body. If there is none
        // the body runs to the end, and `i` lands one past the size, which ends the loop.
        const qsizetype close = css.indexOf(u'}', open);
        const qsizetype end = close < 0 ? css.size() : close;
        const QString prelude = css.mid(i, open - i);
        const QString body = css.mid(open + 1, end - open - 1);
        i = end + 1;

        Style style;
        for (const QString& declaration : body.split(u';')) {
            const qsizetype colon = declaration.indexOf(u':');
            if (colon < 0)
                continue;
            const QString property = declaration.left(colon).trimmed().toLower();
            QString value = declaration.mid(colon + 1).trimmed();
            // The marker is removed so that the value can be read; it gives the declaration no
            // extra weight.
            value.remove(QRegularExpression(QStringLiteral(R"(\s*!important\s*$)")));
            const QString lower = value.toLower();
            if (property == u"color") {
                // A value that cannot be read leaves an earlier declaration of the same block
                // standing.
                if (auto color = parseColor(value))
                    style.color = color;
            } else if (property == u"background-color") {
                if (auto color = parseColor(value))
                    style.background = color;
            } else if (property == u"background") {
                // The shorthand mixes colours with images and positions. The first word that reads
                // as a colour is taken: "url(a.png) #fff" gives white.
                for (const QString& word : topLevelWords(value)) {
                    if (auto color = parseColor(word)) {
                        style.background = color;
                        break;
                    }
                }
            } else if (property == u"font-style") {
                // Other values set false instead of leaving the field absent, so "normal" can undo
                // an inherited italic.
                style.italic = lower == u"italic" || lower == u"oblique";
            } else if (property == u"font-weight") {
                if (auto bold = fontWeightIsBold(lower))
                    style.bold = bold;
            } else if (property == u"text-decoration" || property == u"text-decoration-line") {
                style.underline = lower.contains(QLatin1String("underline"));
            } else if (property == u"opacity") {
                bool ok = false;
                const double opacity = value.toDouble(&ok);
                if (ok)
                    style.opacity = std::clamp(opacity, 0.0, 1.0);
            }
        }
        if (style == Style())
            continue;

        // Selectors are judged one by one: in "a:hover, .hljs" the first is dropped and the second
        // still gets its rule.
        for (const QString& text : prelude.split(u',')) {
            QString selectorText = text.simplified();
            if (selectorText.isEmpty() || selectorText.contains(u':') || selectorText.contains(u'[') ||
                selectorText.contains(u'+') || selectorText.contains(u'~'))
                continue;
            // "pre>code" has to split into "pre", ">" and "code"; doubled spaces vanish with
            // SkipEmptyParts.
            selectorText.replace(QLatin1String(">"), QLatin1String(" > "));
            Rule rule;
            bool valid = true;
            bool child = false;
            for (const QString& part : selectorText.split(u' ', Qt::SkipEmptyParts)) {
                if (part == u">") {
                    child = true;
                    continue;
                }
                if (part == u"*") {
                    // No tag and no classes match any element, and add nothing to the specificity.
                    rule.selector.push_back({QString(), {}, child});
                    child = false;
                    continue;
                }
                const QRegularExpressionMatch match = compoundPattern.match(part);
                if (!match.hasMatch()) {
                    valid = false;
                    break;
                }
                // Tags are lowered here but compared exactly later, so elements must carry
                // lower-case tags. Class names keep their case.
                Compound compound{match.captured(1).toLower(), match.captured(2).split(u'.', Qt::SkipEmptyParts), child};
                child = false;
                rule.specificity += int(compound.classes.size()) * kClassSpecificity +
                                    (compound.tag.isEmpty() ? 0 : kTagSpecificity);
                rule.selector.push_back(std::move(compound));
            }
            // A ">" with nothing after it leaves `child` set, and such a selector is dropped.
            if (!valid || rule.selector.empty() || child)
                continue;
            rule.order = order++;
            rule.style = style;
            sheet.m_rules.push_back(std::move(rule));
        }
    }
    // Weakest first, then source order: enter() overlays in this sequence, so the last matching
    // rule wins.
    std::stable_sort(sheet.m_rules.begin(), sheet.m_rules.end(), [](const Rule& a, const Rule& b) {
        return a.specificity != b.specificity ? a.specificity < b.specificity : a.order < b.order;
    });
    // Bits are numbered in sorted order, without gaps: rules of two and three compounds start at 0
    // and 2, and the count becomes 5.
    for (Rule& rule : sheet.m_rules) {
        rule.firstCompound = sheet.m_compoundCount;
        sheet.m_compoundCount += int(rule.selector.size());
    }
    return sheet;
}

// The element must have every class of the compound but may have more.
bool HighlightStyleSheet::compoundMatches(const Compound& compound, const Element& element) {
    if (!compound.tag.isEmpty() && compound.tag != element.tag)
        return false;
    return std::all_of(compound.classes.begin(), compound.classes.end(),
                       [&](const QString& name) { return element.classes.contains(name); });
}

HighlightStyleSheet::Style HighlightStyleSheet::styleOf(const std::vector<Element>& path) const {
    Scope scope;
    for (const Element& element : path)
        scope = enter(scope, element);
    return scope.style();
}

HighlightStyleSheet::Scope HighlightStyleSheet::enter(const Scope& scope, const Element& element) const {
    // A compound's bit is set in m_matchedByLast when it matches the last element and the
    // compounds before it match up the path as their combinators ask, and in m_matchedInPath when
    // that holds for the last element or one of its ancestors. A rule applies where its last
    // compound's bit is set for the last element.
    const size_t words = (size_t(m_compoundCount) + 63) / 64;
    // The path bits start as a copy of the enclosing scope's and the last-element bits start
    // clear. Sizing must come before setBit(); resize() also fills up the empty vector of a
    // default scope.
    Scope inner;
    inner.m_matchedInPath = scope.m_matchedInPath;
    inner.m_matchedInPath.resize(words);
    inner.m_matchedByLast.assign(words, 0);
    Style own;
    for (const Rule& rule : m_rules) {
        for (size_t k = 0; k < rule.selector.size(); ++k) {
            const Compound& compound = rule.selector[k];
            const int bit = rule.firstCompound + int(k);
            if (!compoundMatches(compound, element))
                continue;
            // The previous compound is looked up in the enclosing scope, not in `inner`, so an
            // element cannot count as its own ancestor. For "pre > code" the parent itself must
            // have matched "pre"; for "pre code" any ancestor will do.
            if (k > 0 && !hasBit(compound.childOfPrevious ? scope.m_matchedByLast : scope.m_matchedInPath, bit - 1))
                continue;
            setBit(inner.m_matchedByLast, bit);
            setBit(inner.m_matchedInPath, bit);
        }
        if (hasBit(inner.m_matchedByLast, rule.firstCompound + int(rule.selector.size()) - 1))
            overlay(own, rule.style);
    }
    // Text colour, font and decoration pass down; a background passes down as the colour its
    // descendants are drawn on; opacity multiplies.
    const std::optional<qreal> inheritedOpacity = scope.m_style.opacity;
    inner.m_style = scope.m_style;
    overlay(inner.m_style, own);
    // The overlay has just put the element's own opacity in place, so the product replaces it: 0.5
    // inside 0.8 gives 0.4.
    if (own.opacity)
        inner.m_style.opacity = inheritedOpacity.value_or(1.0) * *own.opacity;
    return inner;
}

std::vector<HighlightStyleSheet::Element> HighlightStyleSheet::rootPath(const QString& language) {
    // For "cpp" the classes are "hljs", "cpp" and "language-cpp", so a theme may address either
    // form.
    QStringList classes{QStringLiteral("hljs")};
    if (!language.isEmpty())
        classes << language << QStringLiteral("language-") + language;
    return {{QStringLiteral("pre"), {}}, {QStringLiteral("code"), classes}};
}

// Resolved without a language, so rules tied to a language class do not count. Nothing is kept:
// each call runs the cascade again.
std::optional<QColor> HighlightStyleSheet::baseColor() const { return styleOf(rootPath()).color; }

std::optional<QColor> HighlightStyleSheet::background() const { return styleOf(rootPath()).background; }

}  // namespace vontel::markdown
