/*
 * Recognises citation links by their query and turns a link destination into the data a pill is
 * built from. Both paths run through queryItems(), which splits the query into decoded name and
 * value pairs. isCitationURL() looks for the marker among them, while decode() picks out title and
 * label without testing the marker, so a caller that cares about it has to ask separately.
 */
#include "markdown/citation/CitationCoder.h"

#include "markdown/utilities/MixedEncodingUrl.h"

#include <vector>

namespace vontel::markdown {

namespace {

constexpr const char* kDefaultMarker = "9F742443";
constexpr const char* kDefaultMarkerParam = "citationMarker";
constexpr const char* kDefaultTitleParam = "citationTitle";
constexpr const char* kDefaultA11yParam = "citationA11yValue";

struct QueryItem {
    QString name;
    // Absent for an item written without "=", empty for one written with "=" and nothing after.
    std::optional<QString> value;
};

QString decodeComponent(QStringView text) {
    return QUrl::fromPercentEncoding(text.toUtf8());
}

// Query items as written: QUrlQuery cannot tell "name" from "name=", and the convention must.
std::optional<std::vector<QueryItem>> queryItems(const QUrl& url) {
    if (!url.hasQuery())
        return std::nullopt;
    std::vector<QueryItem> items;
    // Splitting has to come before decoding: in the encoded form a "&" or "=" inside a value is
    // still %26 or %3D. So "citationTitle=A%26B" stays one item and yields "A&B".
    const QString query = url.query(QUrl::FullyEncoded);
    if (query.isEmpty())
        return items;
    for (QStringView item : QStringView(query).split(QLatin1Char('&'))) {
        // Only the first "=" separates, so "a=b=c" gives the value "b=c".
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        if (equals < 0)
            items.push_back({decodeComponent(item), std::nullopt});
        else
            items.push_back({decodeComponent(item.left(equals)), decodeComponent(item.mid(equals + 1))});
    }
    return items;
}

// The first item of that name decides, even without a value: for "t&t=x" the answer for "t" is
// nothing, and the later item is not consulted.
std::optional<QString> firstValue(const std::vector<QueryItem>& items, const QString& name) {
    for (const QueryItem& item : items) {
        if (item.name == name)
            return item.value;
    }
    return std::nullopt;
}

}  // namespace

const CitationCoder& CitationCoder::defaultCoder() {
    static const CitationCoder coder{QString::fromLatin1(kDefaultMarker), QString::fromLatin1(kDefaultMarkerParam),
                                     QString::fromLatin1(kDefaultTitleParam), QString::fromLatin1(kDefaultA11yParam)};
    return coder;
}

bool CitationCoder::isCitationURL(const QUrl& url) const {
    const std::optional<std::vector<QueryItem>> items = queryItems(url);
    if (!items || items->empty())
        return false;
    for (const QueryItem& item : *items) {
        // An item written without "=" has no value and so never equals the marker.
        if (item.name == citationMarkerQueryParam && item.value == citationMarker)
            return true;
    }
    return false;
}

std::optional<InlineAttachmentData> CitationCoder::decode(const QString& linkDestination) const {
    const std::optional<QUrl> url = urlFromMixedEncodingString(linkDestination);
    if (!url)
        return std::nullopt;
    const std::optional<std::vector<QueryItem>> items = queryItems(*url);
    if (!items)
        return std::nullopt;
    const std::optional<QString> title = firstValue(*items, citationTextQueryParam);
    if (!title)
        return std::nullopt;
    const std::optional<QString> label = firstValue(*items, citationA11yTextQueryParam);
    if (!label)
        return std::nullopt;
    return InlineAttachmentData{AttachmentType::citation, *title, *label, *url};
}

// Hashes the same four fields that operator== compares, so equal coders hash alike.
size_t qHash(const CitationCoder& coder, size_t seed) {
    return qHashMulti(seed, coder.citationMarker, coder.citationMarkerQueryParam, coder.citationTextQueryParam,
                      coder.citationA11yTextQueryParam);
}

}  // namespace vontel::markdown
