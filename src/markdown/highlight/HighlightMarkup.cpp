#include "markdown/highlight/HighlightMarkup.h"

#include <QHash>

#include <utility>

namespace vontel::markdown {

namespace {

// An entity the markup uses is a few letters long; a longer one is not looked for.
constexpr qsizetype kLongestEntity = 8;
// How many markup characters are read between two looks at the deadline.
constexpr qsizetype kDeadlineStride = 4096;

std::optional<QChar> entity(QStringView name) {
    if (name == u"amp")
        return u'&';
    if (name == u"lt")
        return u'<';
    if (name == u"gt")
        return u'>';
    if (name == u"quot")
        return u'"';
    if (name == u"apos" || name == u"#39" || name == u"#x27")
        return u'\'';
    return std::nullopt;
}

HighlightRun runFor(const HighlightStyleSheet::Style& style, const std::optional<QColor>& rootBackground) {
    HighlightRun run;
    if (style.color) {
        run.color = *style.color;
        if (style.opacity)
            run.color.setAlphaF(run.color.alphaF() * float(*style.opacity));
    }
    if (style.background && style.background != rootBackground)
        run.background = style.background;
    run.bold = style.bold.value_or(false);
    run.italic = style.italic.value_or(false);
    run.underline = style.underline.value_or(false);
    return run;
}

// The declaration a title stands in, as the themes' style sheets name it.
enum class Declaration { none, classDeclaration, functionDeclaration };

// One element on the way from the code element to the text being read. Scopes are shared by
// every span that opens with the same classes inside the same scope, so markup that opens the
// same spans over and over resolves their styles once, and markup that nests deeply resolves
// each level from the one above it.
struct OpenScope {
    HighlightStyleSheet::Scope scope;
    HighlightRun run;
    Declaration declaration = Declaration::none;
};

class ScopeTree {
public:
    ScopeTree(const HighlightStyleSheet& sheet, const QString& language) : m_sheet(sheet) {
        HighlightStyleSheet::Scope root;
        for (const HighlightStyleSheet::Element& element : HighlightStyleSheet::rootPath(language))
            root = sheet.enter(root, element);
        m_rootBackground = root.style().background;
        m_scopes.push_back({root, runFor(root.style(), m_rootBackground), Declaration::none});
    }

    const HighlightRun& run(int scope) const { return m_scopes[size_t(scope)].run; }

    // The scope of a span with the given class attribute inside `parent`.
    int child(int parent, const QString& classAttribute) {
        const auto key = std::make_pair(parent, classAttribute);
        auto found = m_children.constFind(key);
        if (found != m_children.constEnd())
            return *found;
        const OpenScope& outer = m_scopes[size_t(parent)];
        QStringList classes = classAttribute.split(u' ', Qt::SkipEmptyParts);
        // Kept in step with what the themes' style sheets expect of newer highlight.js markup: a
        // title inside a class or function declaration is also a "class_" or "function_" title.
        if (classes.contains(QLatin1String("hljs-title"))) {
            if (outer.declaration == Declaration::classDeclaration)
                classes << QStringLiteral("class_");
            else if (outer.declaration == Declaration::functionDeclaration)
                classes << QStringLiteral("function_");
        }
        Declaration declaration = outer.declaration;
        if (classes.contains(QLatin1String("hljs-class")))
            declaration = Declaration::classDeclaration;
        else if (classes.contains(QLatin1String("hljs-function")))
            declaration = Declaration::functionDeclaration;
        HighlightStyleSheet::Scope scope = m_sheet.enter(outer.scope, {QStringLiteral("span"), classes});
        HighlightRun run = runFor(scope.style(), m_rootBackground);
        m_scopes.push_back({std::move(scope), run, declaration});
        const int index = int(m_scopes.size()) - 1;
        m_children.insert(key, index);
        return index;
    }

private:
    const HighlightStyleSheet& m_sheet;
    std::optional<QColor> m_rootBackground;
    std::vector<OpenScope> m_scopes;
    QHash<std::pair<int, QString>, int> m_children;
};

}  // namespace

std::optional<std::vector<HighlightRun>> highlightRuns(const QString& code, const QString& markup,
                                                       const HighlightStyleSheet& sheet, const QString& language,
                                                       QDeadlineTimer deadline) {
    ScopeTree tree(sheet, language);
    std::vector<int> open{0};
    std::vector<HighlightRun> runs;
    int position = 0;
    auto append = [&](QChar c) {
        if (position >= code.size() || code.at(position) != c)
            return false;
        if (!runs.empty()) {
            HighlightRun& last = runs.back();
            HighlightRun run = tree.run(open.back());
            run.start = last.start;
            run.length = last.length;
            if (last == run) {
                ++last.length;
                ++position;
                return true;
            }
        }
        runs.push_back(tree.run(open.back()));
        runs.back().start = position;
        runs.back().length = 1;
        ++position;
        return true;
    };

    const qsizetype size = markup.size();
    qsizetype nextLook = kDeadlineStride;
    for (qsizetype i = 0; i < size;) {
        if (i >= nextLook) {
            if (deadline.hasExpired())
                return std::nullopt;
            nextLook = i + kDeadlineStride;
        }
        const QChar c = markup.at(i);
        if (c == u'<') {
            const qsizetype close = markup.indexOf(u'>', i);
            if (close < 0)
                return std::nullopt;
            const QStringView tag = QStringView(markup).mid(i + 1, close - i - 1);
            i = close + 1;
            if (tag.startsWith(u'/')) {
                if (open.size() <= 1)
                    return std::nullopt;
                open.pop_back();
                continue;
            }
            if (!tag.startsWith(QLatin1String("span")))
                return std::nullopt;
            QString classes;
            const qsizetype classAt = tag.indexOf(QLatin1String("class=\""));
            if (classAt >= 0) {
                const qsizetype end = tag.indexOf(u'"', classAt + 7);
                if (end < 0)
                    return std::nullopt;
                classes = tag.mid(classAt + 7, end - classAt - 7).toString();
            }
            open.push_back(tree.child(open.back(), classes));
            continue;
        }
        if (c == u'&') {
            const qsizetype semicolon = QStringView(markup).mid(i + 1, kLongestEntity).indexOf(u';');
            if (semicolon < 0)
                return std::nullopt;
            const std::optional<QChar> decoded = entity(QStringView(markup).mid(i + 1, semicolon));
            if (!decoded || !append(*decoded))
                return std::nullopt;
            i += semicolon + 2;
            continue;
        }
        if (!append(c))
            return std::nullopt;
        ++i;
    }
    if (position != code.size())
        return std::nullopt;
    return runs;
}

}  // namespace vontel::markdown
