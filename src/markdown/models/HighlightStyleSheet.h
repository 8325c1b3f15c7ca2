#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vontel::markdown {

// The part of CSS that highlighting themes use, read from a theme's style sheet: rules of
// comma-separated selectors made of type and class names joined by descendant (" ") or child
// (">") combinators, with colour, background, font style, font weight, text decoration and
// opacity declarations. Pseudo-classes and pseudo-elements (::selection), attribute selectors and
// at-rule blocks (@media) are skipped. Later rules win over earlier ones of the same specificity;
// colours inherit from the enclosing element. A value that any thread may read once built.
class HighlightStyleSheet {
public:
    // One element on the way from the code element down to a token: its tag name ("code",
    // "span") and its classes ("hljs-title").
    struct Element {
        QString tag;
        QStringList classes;
    };

    // What a token ends up with after the cascade; an absent field was never set.
    struct Style {
        std::optional<QColor> color;
        std::optional<QColor> background;
        std::optional<bool> italic;
        std::optional<bool> bold;
        std::optional<bool> underline;
        std::optional<qreal> opacity;
        bool operator==(const Style&) const = default;
    };

    // What a path of elements leaves for the elements inside it: the selectors it matched in part
    // and the style it passes down. Resolving the next element from it costs the same however
    // deep the path is. A default scope stands before the outermost element.
    class Scope {
    public:
        // The style of the path's last element.
        const Style& style() const { return m_style; }

    private:
        friend class HighlightStyleSheet;
        std::vector<quint64> m_matchedInPath;  // one bit per selector compound, see enter()
        std::vector<quint64> m_matchedByLast;
        Style m_style;
    };

    static HighlightStyleSheet parse(const QString& css);

    // The style of the last element of the path, cascaded over its ancestors (first = outermost).
    Style styleOf(const std::vector<Element>& path) const;
    // The scope of the path that `scope` stands for, followed by `element`.
    Scope enter(const Scope& scope, const Element& element) const;

    // The path of the code element itself: `code class="hljs <language>"` inside `pre`.
    static std::vector<Element> rootPath(const QString& language = QString());
    // The plain text colour and the background of the code element; absent when no rule gives one.
    std::optional<QColor> baseColor() const;
    std::optional<QColor> background() const;

    // A CSS colour value: #RGB, #RGBA, #RRGGBB, #RRGGBBAA, rgb()/rgba(), a named colour or
    // "transparent". Absent for anything else (gradients, "inherit").
    static std::optional<QColor> parseColor(QStringView value);

    int ruleCount() const { return int(m_rules.size()); }

private:
    struct Compound {
        QString tag;  // empty matches any tag
        QStringList classes;
        bool childOfPrevious = false;  // joined to the compound before it by ">"
    };
    struct Rule {
        std::vector<Compound> selector;  // outermost first
        int firstCompound = 0;           // the bit of its first compound in a scope
        int specificity = 0;
        int order = 0;
        Style style;
    };

    static bool compoundMatches(const Compound& compound, const Element& element);

    std::vector<Rule> m_rules;
    int m_compoundCount = 0;
};

}  // namespace vontel::markdown
