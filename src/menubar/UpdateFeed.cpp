/*
 * Turns the bytes of a version feed into an UpdateItem and puts dotted versions in order. Parsing
 * sends the version and a textual build through the same display check, then requires the version
 * to be numeric as well. A bad version or build rejects the whole entry, while an unusable page
 * costs only the page. Nothing here keeps state; failure is always an empty optional.
 */
#include "menubar/UpdateFeed.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace vontel::menubar {

namespace {

constexpr qsizetype kMaxComponentDigits = 9; // fits quint32

// Judges one UTF-16 unit at a time, so a character outside the basic plane, such as an emoji, is
// refused through its surrogate halves.
bool isUnsafeToShow(QChar c) {
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format: // bidirectional overrides among them
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return true;
    default: return false;
    }
}

} // namespace

QString UpdateItem::displayVersionString() const {
    // Version "1.2.0" with build "120" reads "1.2.0 (120)"; with build "1.2.0" it stays "1.2.0".
    if (build.isEmpty() || build == version)
        return version;
    return version + QStringLiteral(" (") + build + QLatin1Char(')');
}

namespace UpdateFeed {

std::optional<QString> displayableText(const QString& text) {
    // The limit applies after trimming, so surrounding whitespace neither counts nor causes a
    // refusal, whereas a tab inside the text does.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kMaxVersionLength)
        return std::nullopt;
    for (const QChar c : trimmed) {
        if (isUnsafeToShow(c))
            return std::nullopt;
    }
    return trimmed;
}

std::optional<QList<quint32>> versionComponents(const QString& version) {
    // Empty parts are kept by the split, so "1..2", "1." and an empty text all fail the check for
    // an empty part below.
    const QList<QStringView> parts = QStringView(version).split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > kMaxComponents)
        return std::nullopt;
    QList<quint32> numbers;
    for (const QStringView part : parts) {
        if (part.isEmpty() || part.size() > kMaxComponentDigits)
            return std::nullopt;
        quint32 value = 0;
        for (const QChar c : part) {
            // Only ASCII digits pass; signs, spaces and digits of other scripts make the whole
            // version invalid.
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            value = value * 10 + quint32(c.unicode() - u'0');
        }
        numbers << value;
    }
    return numbers;
}

std::optional<int> compareVersions(const QString& a, const QString& b) {
    const auto left = versionComponents(a);
    const auto right = versionComponents(b);
    if (!left || !right)
        return std::nullopt;
    const qsizetype count = std::max(left->size(), right->size());
    for (qsizetype i = 0; i < count; ++i) {
        // Compares numbers, not text: "1.10" against "1.9" ties on 1, then 10 > 9 gives 1.
        const quint32 l = i < left->size() ? left->at(i) : 0;
        const quint32 r = i < right->size() ? right->at(i) : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

std::optional<UpdateItem> parse(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    const QJsonValue versionValue = object.value(QLatin1String("version"));
    if (!versionValue.isString())
        return std::nullopt;
    const auto version = displayableText(versionValue.toString());
    if (!version || !versionComponents(*version))
        return std::nullopt;

    UpdateItem item;
    item.version = *version;

    const QJsonValue buildValue = object.value(QLatin1String("build"));
    // A missing or null build leaves the field empty, but a build given as an empty text fails the
    // display check and rejects the entry.
    if (buildValue.isString()) {
        const auto build = displayableText(buildValue.toString());
        if (!build)
            return std::nullopt;
        item.build = *build;
    } else if (buildValue.isDouble()) {
        const double number = buildValue.toDouble();
        // The range is tested first because converting an out-of-range double to an integer is
        // undefined. The round trip then refuses fractions: 120.0 becomes "120", 120.5 is
        // rejected.
        if (number < 0 || number > 4294967295.0 || number != double(qint64(number)))
            return std::nullopt;
        item.build = QString::number(qint64(number));
    } else if (!buildValue.isUndefined() && !buildValue.isNull()) {
        return std::nullopt;
    }

    const QJsonValue pageValue = object.value(QLatin1String("page"));
    if (pageValue.isString()) {
        const QUrl page(pageValue.toString(), QUrl::StrictMode);
        if (page.isValid() && page.scheme() == QLatin1String("https") && !page.host().isEmpty() &&
            page.userInfo().isEmpty())
            item.releasePage = page;
    }
    return item;
}

} // namespace UpdateFeed

} // namespace vontel::menubar
