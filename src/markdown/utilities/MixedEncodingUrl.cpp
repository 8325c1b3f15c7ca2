/*
 * Parses link destinations whose percent-encoding may be uneven. urlFromMixedEncodingString()
 * tries the strict parser on the text, then on each decoded form, and only then repairs the white
 * space. The order matters: a text that already parses is returned with its escapes untouched.
 */
#include "markdown/utilities/MixedEncodingUrl.h"

#include <QStringDecoder>

namespace vontel::markdown {

namespace {

// Bounds the work on text that was escaped many times over.
constexpr int kMaxDecodingPasses = 3;

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<QUrl> urlFromString(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        // The strict parser would quietly accept some of these; a link destination may not.
        if (c.unicode() <= 0x20 || c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
            c == QLatin1Char('\\') || c == QLatin1Char('^') || c == QLatin1Char('`') || c == QLatin1Char('{') ||
            c == QLatin1Char('|') || c == QLatin1Char('}') || c.unicode() == 0x7F)
            return std::nullopt;
    }
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// Collects raw bytes first and decodes them as UTF-8 at the end, because one character may span
// several escapes: %E2%82%AC is three bytes but one euro sign.
std::optional<QString> removingPercentEncoding(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    QByteArray decoded;
    decoded.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            decoded += utf8[i];
            continue;
        }
        // Both digits must lie inside the text, so "a%4" fails here.
        if (i + 2 >= utf8.size())
            return std::nullopt;
        const int high = hexValue(utf8[i + 1]);
        const int low = hexValue(utf8[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a later
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so the error flag means something only
    // after this line.
    QString result = decoder.decode(decoded);
    if (decoder.hasError())
        return std::nullopt;
    return result;
}

std::optional<QUrl> urlFromMixedEncodingString(const QString& text) {
    if (auto url = urlFromString(text))
        return url;
    QString current = text;
    for (int pass = 0; pass < kMaxDecodingPasses; ++pass) {
        const std::optional<QString> decoded = removingPercentEncoding(current);
        // Stops at a malformed escape or when nothing is left to decode; current then still holds
        // the last good form.
        if (!decoded || *decoded == current)
            break;
        if (auto url = urlFromString(*decoded))
            return url;
        current = *decoded;
    }
    // "a b%2520c" arrives here as "a b c" after two rounds and leaves as "a%20b%20c".
    current.replace(QLatin1Char(' '), QStringLiteral("%20"));
    current.remove(QLatin1Char('\n'));
    current.remove(QLatin1Char('\t'));
    return urlFromString(current);
}

}  // namespace vontel::markdown
