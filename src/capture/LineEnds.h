#pragma once

#include <QString>

namespace vontel {

// GTK's plain-text copy format ends lines with CR LF where accessibility gives LF: captured text is
// compared and handed on with LF alone, so a replace never changes the document's line ends.
inline QString withLineFeeds(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace vontel
