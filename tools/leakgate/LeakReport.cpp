/*
 * Turns the text of a sanitizer log into leaks with owners. parseLeaks cuts the log into headers
 * and stacks, and ownerOf walks one stack until isOurFrame or isWebEngineFrame recognises a frame.
 * Both go by the text of the frame, except that a relative source path is also looked up on disk.
 */
#include "LeakReport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace vontel::sanitizers {

namespace {

bool isWebEngineFrame(const QString& frame) {
    return frame.contains(QLatin1String("libQt6WebEngineCore.so")) ||
           frame.contains(QLatin1String("qtwebengine"), Qt::CaseInsensitive) ||
           frame.contains(QLatin1String("/3rdparty/chromium/"));
}

// A frame ends in its source ("file:line[:column]") or its module ("(path+0xoffset)").
QString framePath(const QString& frame) {
    // Takes "/usr/lib/libfoo.so" from "(/usr/lib/libfoo.so+0x1f2a)"; the pattern after it takes
    // "src/a.cpp" from "in f src/a.cpp:12:5".
    static const QRegularExpression module(QStringLiteral(R"(\(([^()\s]+)\+0x[0-9a-fA-F]+\)$)"));
    static const QRegularExpression source(QStringLiteral(R"(\s(\S+?)(:\d+){1,2}$)"));
    if (const QRegularExpressionMatch match = module.match(frame); match.hasMatch())
        return match.captured(1);
    if (const QRegularExpressionMatch match = source.match(frame); match.hasMatch())
        return match.captured(1);
    return {};
}

bool isOurFrame(const QString& frame, const QString& sourceRoot, const QString& buildRoot) {
    // The namespace has to follow "in" directly: "in std::vector<vontel::X>::…" does not match and
    // is left to the path test.
    static const QRegularExpression ourSymbol(QStringLiteral(R"(\bin vontel::)"));
    if (ourSymbol.match(frame).hasMatch())
        return true;
    const QString path = framePath(frame);
    // An empty source root would become "/" below and claim every absolute path.
    if (path.isEmpty() || sourceRoot.isEmpty())
        return false;
    // The closing slash keeps "/work/app-old/x.cpp" from passing as a file under "/work/app".
    QString root = QDir::cleanPath(sourceRoot);
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    if (!QDir::isRelativePath(path))
        return QDir::cleanPath(path).startsWith(root);
    // Other projects name their sources relative to their own build folders ("nptl/…"): a relative
    // path is ours only when it names a file of our tree.
    const QString absolute = QDir::cleanPath(QDir(buildRoot).absoluteFilePath(path));
    return !buildRoot.isEmpty() && absolute.startsWith(root) && QFileInfo::exists(absolute);
}

} // namespace

QList<ReportedLeak> parseLeaks(const QString& log) {
    static const QRegularExpression header(QStringLiteral(R"(^(Direct|Indirect) leak of \d+ byte)"));
    static const QRegularExpression frame(QStringLiteral(R"(^\s+#\d+ )"));
    QList<ReportedLeak> leaks;
    // True from a header until the first line that is neither a frame nor blank, so stacks of
    // other reports are not added to the last leak, and leaks.last() is never called on an empty
    // list.
    bool inStack = false;
    for (const QString& line : log.split(QLatin1Char('\n'))) {
        if (header.match(line).hasMatch()) {
            leaks.append({line.trimmed(), {}});
            inStack = true;
        } else if (inStack && frame.match(line).hasMatch()) {
            leaks.last().frames.append(line.trimmed());
        } else if (!line.trimmed().isEmpty()) {
            inStack = false;
        }
    }
    return leaks;
}

LeakOwner ownerOf(const ReportedLeak& leak, const QString& sourceRoot, const QString& buildRoot) {
    for (const QString& frame : leak.frames) {
        // Ours is tested first, so a frame that fits both, such as a source under sourceRoot in a
        // folder named qtwebengine, is ours.
        if (isOurFrame(frame, sourceRoot, buildRoot))
            return LeakOwner::ours;
        if (isWebEngineFrame(frame))
            return LeakOwner::webEngine;
    }
    return LeakOwner::other;
}

bool holdsSanitizerError(const QString& log) {
    // The heading of a plain leak report, "ERROR: LeakSanitizer: …", is left out on purpose:
    // matching it would fail a run before its leaks were sorted by owner.
    static const QRegularExpression error(
        QStringLiteral(R"(ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|ThreadSanitizer)|: runtime error: |)"
                       R"(LeakSanitizer has encountered a fatal error|Sanitizer: CHECK failed)"));
    return error.match(log).hasMatch();
}

} // namespace vontel::sanitizers
