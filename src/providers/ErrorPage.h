#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vontel::providers {

// What a person reads on an error page that a server or a proxy in front of it sends in HTML
// instead of a JSON error: the page's title, else its first heading, else its visible text, as
// plain text (tags dropped, character references decoded, white space collapsed). The message of
// an error status shows this, never the markup. Linear in the size of the body. Any thread.
class ErrorPage {
public:
    // True when the body, after leading white space, is markup with an HTML document element.
    static bool isHtml(const QByteArray& body);

    // The page's headline, none when the body is no HTML page or shows no text at all, or when
    // that text is not valid UTF-8.
    static std::optional<QString> headline(const QByteArray& body);

    // "HTTP " and the status, then ": " and the text cut to its first kMessageLength characters
    // followed by "…" when it is longer. A character may be a letter under any number of marks,
    // so the cut also keeps to kMessageUnits UTF-16 units: at the last character that fits, or
    // inside a first character longer than that, at the last whole code point that fits. The
    // text is shown as plain text: markup that the page's stripped tags leave assembled (as
    // "<<b>b>" leaves "<b>") stays as written.
    static QString statusMessage(int status, const QString& text);
    static constexpr qsizetype kMessageLength = 200;
    static constexpr qsizetype kMessageUnits = 4 * kMessageLength;
};

} // namespace vontel::providers
