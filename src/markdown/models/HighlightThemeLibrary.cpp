/*
 * Reads theme style sheets from Qt resources through a cache shared by the whole process, and
 * picks the background out of the sheet's text with two patterns instead of a full parse.
 */
#include "markdown/models/HighlightThemeLibrary.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <mutex>

namespace vontel::markdown {

namespace {

QString readSheet(const QString& path) {
    static std::mutex lock;
    static QHash<QString, QString> cache;
    // The lock is held while the file is read too, so threads that want the same sheet at once
    // read it once.
    std::lock_guard guard(lock);
    auto found = cache.constFind(path);
    if (found != cache.constEnd())
        return *found;
    QFile file(path);
    QString sheet;
    if (file.open(QIODevice::ReadOnly))
        sheet = QString::fromUtf8(file.readAll());
    // A file that does not open is kept as empty text and not tried again.
    cache.insert(path, sheet);
    return sheet;
}

}  // namespace

HighlightColors HighlightThemeLibrary::colors(const QString& name, AppAppearance scheme) {
    const QString variant = scheme == AppAppearance::dark ? QStringLiteral("dark") : QStringLiteral("light");
    const QString sheet = readSheet(QStringLiteral(":/highlight-themes/%1-%2.css").arg(name, variant));
    return {sheet, background(sheet)};
}

QString HighlightThemeLibrary::background(const QString& styleSheet) {
    // The ".hljs" rule on its own, not ".hljs-keyword" and the like.
    static const QRegularExpression rule(QStringLiteral(R"((?:^|[\s,}])\.hljs\s*(?:,[^{]*)?\{([^}]*)\})"));
    static const QRegularExpression declaration(QStringLiteral(R"(background(?:-color)?\s*:\s*([^;}\n]+))"));
    // Several rules may fit; the first that has a background declaration decides.
    QRegularExpressionMatchIterator it = rule.globalMatch(styleSheet);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = declaration.match(it.next().captured(1));
        if (match.hasMatch())
            return match.captured(1).trimmed();
    }
    return {};
}

}  // namespace vontel::markdown
