#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace vontel::markdown {

// A URL from a link destination that may mix percent escapes, escaped escapes and raw
// characters: the text itself when it parses, else up to three rounds of percent-decoding until
// a form parses, else the last form with spaces written as %20 and line feeds and tabs dropped.
std::optional<QUrl> urlFromMixedEncodingString(const QString& text);

// The strict URL parser the rule above is built on: nothing for text that is no valid URL
// (raw spaces, a bare %, an empty text).
std::optional<QUrl> urlFromString(const QString& text);

// One level of percent-decoding; nothing when an escape is malformed or the bytes are not UTF-8.
std::optional<QString> removingPercentEncoding(const QString& text);

}  // namespace vontel::markdown
