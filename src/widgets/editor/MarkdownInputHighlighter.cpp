#include "widgets/editor/MarkdownInputHighlighter.h"

#include "markdown/style/Typography.h"
#include "widgets/theme/Theme.h"

#include <QRegularExpression>

#include <vector>

namespace vontel::widgets {

namespace {

constexpr int kFontSize = 14;
constexpr int kCodeFontSize = 13;

// A line of only number signs and white space opens a heading whose text is the next line with
// something on it, as the heading pattern run over the whole text finds it (its white space also
// crosses line ends).
enum BlockState { kNoPendingHeading = 0, kPendingHeading = 1 };

const QRegularExpression& boldPattern() {
    static const QRegularExpression pattern(QStringLiteral("\\*\\*([^\\n]+?)\\*\\*"));
    return pattern;
}

const QRegularExpression& codePattern() {
    static const QRegularExpression pattern(QStringLiteral("`([^`\\n]+)`"));
    return pattern;
}

const QRegularExpression& headingPattern() {
    static const QRegularExpression pattern(QStringLiteral("^#{1,3}\\s+(.+)$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression& headingOpenerPattern() {
    static const QRegularExpression pattern(QStringLiteral("^#{1,3}\\s*$"), QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

QTextCharFormat fontFormat(const QFont& font) {
    QTextCharFormat format;
    // A rule names the whole font, as one font attribute replaces another.
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    return format;
}

} // namespace

MarkdownInputHighlighter::MarkdownInputHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

void MarkdownInputHighlighter::highlightBlock(const QString& text) {
    ++m_styledBlocks;
    const QTextCharFormat bold = fontFormat(markdown::Typography::systemFont(kFontSize, QFont::DemiBold));
    QTextCharFormat code = fontFormat(markdown::Typography::monospacedSystemFont(kCodeFontSize, QFont::Normal));
    code.setForeground(Theme::Neutral::textLow().resolved());
    const QTextCharFormat& heading = bold;

    // Rules add to what earlier ones set, so formats are merged per character before they are set.
    std::vector<QTextCharFormat> formats(size_t(text.size()));
    const auto add = [&](qsizetype start, qsizetype length, const QTextCharFormat& format) {
        for (qsizetype i = start; i < start + length; ++i)
            formats[size_t(i)].merge(format);
    };
    const auto addGroup = [&](const QRegularExpression& pattern, const QTextCharFormat& format) {
        for (auto it = pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            if (match.capturedStart(1) >= 0)
                add(match.capturedStart(1), match.capturedLength(1), format);
        }
    };
    addGroup(boldPattern(), bold);
    addGroup(codePattern(), code);

    if (previousBlockState() == kPendingHeading) {
        const auto first = std::find_if(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); });
        if (first == text.end()) {
            setCurrentBlockState(kPendingHeading);
        } else {
            add(first - text.begin(), text.end() - first, heading);
            setCurrentBlockState(kNoPendingHeading);
        }
    } else {
        addGroup(headingPattern(), heading);
        setCurrentBlockState(headingOpenerPattern().match(text).hasMatch() ? kPendingHeading : kNoPendingHeading);
    }

    for (size_t start = 0; start < formats.size();) {
        size_t end = start + 1;
        while (end < formats.size() && formats[end] == formats[start])
            ++end;
        if (formats[start].propertyCount() > 0)
            setFormat(int(start), int(end - start), formats[start]);
        start = end;
    }
}

} // namespace vontel::widgets
