#include "markdown/highlight/HighlightMarkup.h"

#include <QHash>

namespace vontel::markdown {

namespace {

// Kept in step with what the themes' style sheets expect of newer highlight.js markup: a title
// inside a class or function declaration is also a "class_" or "function_" title there.
void addScopeClasses(QStringList& classes, const std::vector<HighlightStyleSheet::Element>& path) {
    if (!classes.contains(QLatin1String("hljs-title")))
        return;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if (it->classes.contains(QLatin1String("hljs-class"))) {
            classes << QStringLiteral("class_");
            return;
        }
        if (it->classes.contains(QLatin1String("hljs-function"))) {
            classes << QStringLiteral("function_");
            return;
        }
    }
}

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

}  // namespace

std::optional<std::vector<HighlightRun>> highlightRuns(const QString& code, const QString& markup,
                                                       const HighlightStyleSheet& sheet, const QString& language) {
    std::vector<HighlightStyleSheet::Element> path = HighlightStyleSheet::rootPath(language);
    const std::optional<QColor> rootBackground = sheet.styleOf(path).background;
    // Themes style a handful of class paths many times over.
    QHash<QString, HighlightRun> styles;
    auto currentRun = [&]() {
        QString key;
        for (size_t i = 2; i < path.size(); ++i)
            key += path[i].classes.join(u' ') + u'/';
        auto found = styles.constFind(key);
        if (found == styles.constEnd())
            found = styles.insert(key, runFor(sheet.styleOf(path), rootBackground));
        return *found;
    };

    HighlightRun current = currentRun();
    std::vector<HighlightRun> runs;
    int position = 0;
    auto append = [&](QChar c) {
        if (position >= code.size() || code.at(position) != c)
            return false;
        HighlightRun run = current;
        if (!runs.empty()) {
            HighlightRun& last = runs.back();
            run.start = last.start;
            run.length = last.length;
            if (last == run) {
                ++last.length;
                ++position;
                return true;
            }
        }
        run.start = position;
        run.length = 1;
        runs.push_back(run);
        ++position;
        return true;
    };

    const qsizetype size = markup.size();
    for (qsizetype i = 0; i < size;) {
        const QChar c = markup.at(i);
        if (c == u'<') {
            const qsizetype close = markup.indexOf(u'>', i);
            if (close < 0)
                return std::nullopt;
            const QStringView tag = QStringView(markup).mid(i + 1, close - i - 1);
            i = close + 1;
            if (tag.startsWith(u'/')) {
                if (path.size() <= 2)
                    return std::nullopt;
                path.pop_back();
                current = currentRun();
                continue;
            }
            if (!tag.startsWith(QLatin1String("span")))
                return std::nullopt;
            QStringList classes;
            const qsizetype classAt = tag.indexOf(QLatin1String("class=\""));
            if (classAt >= 0) {
                const qsizetype end = tag.indexOf(u'"', classAt + 7);
                if (end < 0)
                    return std::nullopt;
                classes = tag.mid(classAt + 7, end - classAt - 7).toString().split(u' ', Qt::SkipEmptyParts);
            }
            addScopeClasses(classes, path);
            path.push_back({QStringLiteral("span"), classes});
            current = currentRun();
            continue;
        }
        if (c == u'&') {
            const qsizetype semicolon = markup.indexOf(u';', i);
            if (semicolon < 0)
                return std::nullopt;
            const std::optional<QChar> decoded = entity(QStringView(markup).mid(i + 1, semicolon - i - 1));
            if (!decoded || !append(*decoded))
                return std::nullopt;
            i = semicolon + 1;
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
