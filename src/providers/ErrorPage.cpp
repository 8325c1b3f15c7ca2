#include "providers/ErrorPage.h"

#include "providers/NetworkAccess.h"
#include "providers/ProviderLog.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <utility>

namespace vontel::providers {

namespace {

// A range of the body, in bytes.
struct Span {
    qsizetype begin = 0;
    qsizetype end = 0;
};

// Elements whose content a browser does not show as the page's text.
constexpr std::array<QByteArrayView, 2> kHiddenElements = {"head", "template"};
// Elements that flow inside a line: their tags do not separate words.
constexpr std::array<QByteArrayView, 16> kInlineElements = {"a",    "abbr", "b",  "big", "code", "em",  "font",   "i",
                                                            "kbd",  "s",    "small", "span", "strong", "sub", "sup", "u"};
constexpr std::array<QByteArrayView, 5> kDocumentMarkers = {"html", "head", "body", "title", "h1"};
// Longer references are no reference: the "&" stays as written.
constexpr qsizetype kMaxReferenceLength = 10;

struct NamedReference {
    QLatin1String name;
    char32_t character;
};
// The references error pages use; any other name stays as written.
constexpr std::array<NamedReference, 20> kNamedReferences = {{
    {QLatin1String("amp"), U'&'},       {QLatin1String("lt"), U'<'},        {QLatin1String("gt"), U'>'},
    {QLatin1String("quot"), U'"'},      {QLatin1String("apos"), U'\''},     {QLatin1String("nbsp"), U'\u00A0'},
    {QLatin1String("copy"), U'©'},      {QLatin1String("reg"), U'®'},       {QLatin1String("trade"), U'™'},
    {QLatin1String("ndash"), U'–'},     {QLatin1String("mdash"), U'—'},     {QLatin1String("hellip"), U'…'},
    {QLatin1String("lsquo"), U'‘'},     {QLatin1String("rsquo"), U'’'},     {QLatin1String("ldquo"), U'“'},
    {QLatin1String("rdquo"), U'”'},     {QLatin1String("laquo"), U'«'},     {QLatin1String("raquo"), U'»'},
    {QLatin1String("middot"), U'·'},    {QLatin1String("bull"), U'•'},
}};

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool endsTagName(char c) { return c == '>' || c == '/' || isAsciiSpace(c); }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// True when `lower` holds "<name" at `at`, ended as a tag name.
bool tagAt(const QByteArray& lower, qsizetype at, QByteArrayView name) {
    const qsizetype after = at + 1 + name.size();
    return after < lower.size() && lower[at] == '<' && QByteArrayView(lower).sliced(at + 1, name.size()) == name &&
           endsTagName(lower[after]);
}

bool hasTag(const QByteArray& lower, QByteArrayView name, qsizetype from) {
    const QByteArray open = '<' + name.toByteArray();
    for (qsizetype at = lower.indexOf(open, from); at >= 0; at = lower.indexOf(open, at + 1)) {
        if (tagAt(lower, at, name))
            return true;
    }
    return false;
}

template <size_t N>
bool isOneOf(QByteArrayView name, const std::array<QByteArrayView, N>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A page's markup read in order, text and tags, in one pass. Comments are passed over, and with
// them the content of script and style elements, which is no markup.
class MarkupReader {
public:
    struct Tag {
        QByteArrayView name; // lower case
        bool closing = false;
    };

    MarkupReader(const QByteArray& body, const QByteArray& lower, Span span)
        : m_body(body), m_lower(lower), m_at(span.begin), m_end(span.end) {}

    qsizetype position() const { return m_at; }

    // The next tag; the text before it is appended to `text` when given. None at the end.
    std::optional<Tag> next(QByteArray* text) {
        while (m_at < m_end) {
            if (!startsTag(m_at)) {
                if (text)
                    *text += m_body[m_at];
                ++m_at;
                continue;
            }
            if (QByteArrayView(m_lower).sliced(m_at, m_end - m_at).startsWith("<!--")) {
                passOver(m_lower.indexOf("-->", m_at + 4), 3);
                continue;
            }
            const Tag tag = tagAt(m_at);
            passOver(m_lower.indexOf('>', m_at + 1), 1);
            if (!tag.closing && (tag.name == "script" || tag.name == "style"))
                skipElement(tag.name);
            return tag;
        }
        return std::nullopt;
    }

    // Passes over everything up to the end tag of that name, and the end tag.
    void skipElement(QByteArrayView name) {
        const qsizetype close = m_lower.indexOf("</" + name.toByteArray(), m_at);
        passOver(close < 0 ? close : m_lower.indexOf('>', close), 1);
    }

    // Where the end tag of that name begins, from here on; none when the page ends before it.
    std::optional<qsizetype> endTag(QByteArrayView name) const {
        const qsizetype close = m_lower.indexOf("</" + name.toByteArray(), m_at);
        if (close < 0 || close >= m_end)
            return std::nullopt;
        return close;
    }

private:
    bool startsTag(qsizetype at) const {
        if (m_body[at] != '<' || at + 1 >= m_end)
            return false;
        const char c = m_body[at + 1];
        return isAsciiLetter(c) || c == '/' || c == '!' || c == '?';
    }
    Tag tagAt(qsizetype at) const {
        qsizetype begin = at + 1;
        const bool closing = m_lower[begin] == '/';
        if (closing)
            ++begin;
        qsizetype stop = begin;
        while (stop < m_end && !endsTagName(m_lower[stop]))
            ++stop;
        return {QByteArrayView(m_lower).sliced(begin, stop - begin), closing};
    }
    void passOver(qsizetype found, qsizetype length) {
        m_at = (found < 0 || found + length > m_end) ? m_end : found + length;
    }

    const QByteArray& m_body;
    const QByteArray& m_lower;
    qsizetype m_at;
    qsizetype m_end;
};

// The content of the page's first title and of its first heading of any level.
struct Outline {
    std::optional<Span> title;
    std::optional<Span> heading;
};

Outline outlineOf(const QByteArray& body, const QByteArray& lower) {
    Outline outline;
    MarkupReader reader(body, lower, Span{0, body.size()});
    while (!(outline.title && outline.heading)) {
        const std::optional<MarkupReader::Tag> tag = reader.next(nullptr);
        if (!tag)
            break;
        if (tag->closing)
            continue;
        const bool title = tag->name == "title";
        const bool heading = tag->name.size() == 2 && tag->name[0] == 'h' && tag->name[1] >= '1' && tag->name[1] <= '6';
        std::optional<Span>& found = title ? outline.title : outline.heading;
        if (!(title || heading) || found)
            continue;
        const QByteArray name = tag->name.toByteArray();
        if (const std::optional<qsizetype> close = reader.endTag(name))
            found = Span{reader.position(), *close};
        reader.skipElement(name);
    }
    return outline;
}

// The bytes of a range without its markup: tags, comments and hidden elements dropped, a space
// where a tag separates words.
QByteArray withoutMarkup(const QByteArray& body, const QByteArray& lower, Span span) {
    QByteArray text;
    text.reserve(span.end - span.begin);
    MarkupReader reader(body, lower, span);
    while (const std::optional<MarkupReader::Tag> tag = reader.next(&text)) {
        if (!tag->closing && isOneOf(tag->name, kHiddenElements))
            reader.skipElement(tag->name);
        if (!isOneOf(tag->name, kInlineElements))
            text += ' ';
    }
    return text;
}

// The character of a reference's name or number (what lies between "&" and ";"), none when it
// names none.
std::optional<char32_t> referencedCharacter(QStringView reference) {
    if (reference.startsWith(u'#')) {
        const bool hex = reference.size() > 1 && (reference[1] == u'x' || reference[1] == u'X');
        bool ok = false;
        const uint code = reference.sliced(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        if (!ok)
            return std::nullopt;
        const bool valid = code != 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        return valid ? char32_t(code) : U'\uFFFD';
    }
    for (const NamedReference& named : kNamedReferences) {
        if (reference.compare(named.name) == 0)
            return named.character;
    }
    return std::nullopt;
}

// References decoded, runs of white space made one space, no space at either end.
QString readableText(const QString& text) {
    QString readable;
    readable.reserve(text.size());
    bool spacePending = false;
    const auto add = [&](char32_t character) {
        if (QChar::isSpace(character)) {
            spacePending = !readable.isEmpty();
            return;
        }
        if (spacePending)
            readable += u' ';
        spacePending = false;
        readable += QChar::fromUcs4(character);
    };
    for (qsizetype at = 0; at < text.size();) {
        if (text[at] == u'&') {
            // Looked for only within a reference's length, so a page of bare "&" stays linear.
            const QStringView window = QStringView(text).sliced(at + 1).first(
                std::min<qsizetype>(kMaxReferenceLength + 1, text.size() - at - 1));
            const qsizetype length = window.indexOf(u';');
            if (length > 0) {
                if (const std::optional<char32_t> character = referencedCharacter(window.first(length))) {
                    add(*character);
                    at += length + 2;
                    continue;
                }
            }
        }
        if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            add(QChar::surrogateToUcs4(text[at], text[at + 1]));
            at += 2;
            continue;
        }
        add(text[at].unicode());
        ++at;
    }
    return readable;
}

std::optional<QString> textOf(const QByteArray& body, const QByteArray& lower, Span span) {
    const std::optional<QString> decoded = NetworkAccess::decodeUtf8(withoutMarkup(body, lower, span));
    if (!decoded)
        return std::nullopt;
    QString text = readableText(*decoded);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool isHtmlPage(const QByteArray& body, const QByteArray& lower) {
    qsizetype at = body.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (at < body.size() && isAsciiSpace(body[at]))
        ++at;
    if (at >= body.size() || body[at] != '<')
        return false;
    if (QByteArrayView(lower).sliced(at).startsWith("<!doctype html"))
        return true;
    return std::any_of(kDocumentMarkers.begin(), kDocumentMarkers.end(),
                       [&](QByteArrayView marker) { return hasTag(lower, marker, at); });
}

} // namespace

bool ErrorPage::isHtml(const QByteArray& body) { return isHtmlPage(body, body.toLower()); }

std::optional<QString> ErrorPage::headline(const QByteArray& body) {
    const QByteArray lower = body.toLower();
    if (!isHtmlPage(body, lower))
        return std::nullopt;
    const Outline outline = outlineOf(body, lower);
    for (const std::optional<Span>& span : {outline.title, outline.heading}) {
        if (!span)
            continue;
        if (std::optional<QString> text = textOf(body, lower, *span))
            return text;
    }
    return textOf(body, lower, Span{0, body.size()});
}

QString ErrorPage::statusMessage(int status, const QString& text) {
    QString shown = ProviderLog::leadingCharacters(text, kMessageLength, kMessageUnits);
    if (shown.size() < text.size())
        shown += QStringLiteral("…");
    return QStringLiteral("HTTP %1: ").arg(status) + shown;
}

} // namespace vontel::providers
