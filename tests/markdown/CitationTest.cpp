/*
 * Follows a citation from its link to the pill on screen. The coder recognises a citation URL by
 * its marker and reads title and label from the query, the resulting data travels as JSON, and the
 * attachment turns that payload into an image. The pill's colours depend on the application's
 * appearance, which is shared state, so a test that checks colours sets it first. Images are drawn
 * on the main thread only.
 */
#include "markdown/citation/CitationCoder.h"
#include "markdown/citation/CitationConfig.h"
#include "markdown/citation/InlineAttachmentData.h"
#include "markdown/citation/InlineCitationAttachment.h"
#include "markdown/utilities/AppAppearance.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

using namespace vontel::markdown;

namespace {

// Shared default; a test that wants a different convention changes a copy.
const CitationCoder& coder() {
    return CitationCoder::defaultCoder();
}

}  // namespace

TEST(CitationCoderTest, DefaultConvention) {
    // These literals are the format of the links themselves. Changing the marker or a parameter
    // name means that links written the old way are no longer recognised or decoded.
    EXPECT_EQ(coder().citationMarker, QStringLiteral("9F742443"));
    EXPECT_EQ(coder().citationMarkerQueryParam, QStringLiteral("citationMarker"));
    EXPECT_EQ(coder().citationTextQueryParam, QStringLiteral("citationTitle"));
    EXPECT_EQ(coder().citationA11yTextQueryParam, QStringLiteral("citationA11yValue"));
    CitationCoder other = coder();
    other.citationMarker = QStringLiteral("X");
    EXPECT_NE(other, coder());
    // Different values may share a hash in general; this pair checks that the marker takes part in
    // it.
    EXPECT_NE(qHash(other), qHash(coder()));
}

TEST(CitationCoderTest, RecognisesCitationUrls) {
    struct Case {
        const char* name;
        const char* url;
        bool citation;
    };
    // One item with the right name and value is enough, wherever it stands: "other" followed by
    // 9F742443 still counts. The value is compared with its letter case, so 9f742443 does not
    // match.
    const Case cases[] = {
        {"marker item", "https://s.com/p?citationMarker=9F742443", true},
        {"among other items", "https://s.com/p?a=1&citationTitle=T&citationMarker=9F742443", true},
        {"second item with the marker counts", "https://s.com/?citationMarker=other&citationMarker=9F742443", true},
        {"letter case differs", "https://s.com/?citationMarker=9f742443", false},
        {"no query", "https://s.com/p", false},
        {"empty query", "https://s.com/p?", false},
        {"name without value", "https://s.com/?citationMarker", false},
        {"other parameter name", "https://s.com/?marker=9F742443", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(coder().isCitationURL(QUrl(QString::fromUtf8(c.url))), c.citation);
    }
}

TEST(CitationCoderTest, DecodesDestinations) {
    struct Case {
        const char* name;
        const char* destination;
        std::optional<std::pair<const char*, const char*>> titleAndLabel;
    };
    // Decoding needs a title and a label but no marker, as the second case shows, so recognising a
    // citation is a separate step. The first item of a name decides: a citationTitle without a
    // value fails even though "Later" follows. An empty value after the equals sign is accepted.
    // Percent escapes are decoded, %20 to a space, but a plus is not.
    const Case cases[] = {
        {"title and label", "https://s.com/a?citationMarker=9F742443&citationTitle=Nature&citationA11yValue=Source%201",
         std::pair{"Nature", "Source 1"}},
        {"percent-encoded non-ASCII title",
         "https://s.com/?citationTitle=%E7%BB%B4%E5%9F%BA&citationA11yValue=x", std::pair{"\u7EF4\u57FA", "x"}},
        {"empty title value", "https://s.com/?citationTitle=&citationA11yValue=x", std::pair{"", "x"}},
        {"first title has no value", "https://s.com/?citationTitle&citationTitle=Later&citationA11yValue=x",
         std::nullopt},
        {"missing label", "https://s.com/?citationTitle=T", std::nullopt},
        {"empty query", "https://s.com/?", std::nullopt},
        {"no query", "https://s.com/", std::nullopt},
        {"not a URL", "", std::nullopt},
        {"plus stays a plus", "https://s.com/?citationTitle=a+b&citationA11yValue=x", std::pair{"a+b", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<InlineAttachmentData> data = coder().decode(QString::fromUtf8(c.destination));
        // Stops on a mismatch, so the expected pair below is present whenever data is.
        ASSERT_EQ(data.has_value(), c.titleAndLabel.has_value());
        if (data) {
            EXPECT_EQ(data->type, AttachmentType::citation);
            EXPECT_EQ(data->title, QString::fromUtf8(c.titleAndLabel->first));
            EXPECT_EQ(data->accessibilityLabel, QString::fromUtf8(c.titleAndLabel->second));
            // The URL is kept whole, query included, and encodes back to the destination it came
            // from.
            EXPECT_EQ(data->url.toString(QUrl::FullyEncoded), QString::fromUtf8(c.destination));
        }
    }
}

TEST(InlineAttachmentDataTest, JsonRoundTripAndStrictReading) {
    const InlineAttachmentData data{AttachmentType::citation, QStringLiteral("T"), QStringLiteral("L"),
                                    QUrl(QStringLiteral("https://s.com/a?citationTitle=T"))};
    const QByteArray json = data.toJson();
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(object.value(QStringLiteral("type")).toString(), QStringLiteral("citation"));
    EXPECT_EQ(object.value(QStringLiteral("url")).toString(), QStringLiteral("https://s.com/a?citationTitle=T"));
    EXPECT_EQ(InlineAttachmentData::fromJson(json), std::optional(data));

    struct Case {
        const char* name;
        const char* json;
    };
    // Each entry breaks one rule, and the whole payload is refused, not filled in partly. The
    // number 1 is not turned into text, and the space in the URL is an error, although QUrl's
    // default tolerant parsing would repair it.
    const Case rejected[] = {
        {"other type", R"({"type":"formula","title":"T","accessibilityLabel":"L","url":"https://s.com"})"},
        {"no url", R"({"type":"citation","title":"T","accessibilityLabel":"L"})"},
        {"malformed url", R"({"type":"citation","title":"T","accessibilityLabel":"L","url":"https://s.com/a b"})"},
        {"title is a number", R"({"type":"citation","title":1,"accessibilityLabel":"L","url":"https://s.com"})"},
        {"not JSON", "citation"},
    };
    for (const Case& c : rejected) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(InlineAttachmentData::fromJson(QByteArray(c.json)).has_value());
    }
}

TEST(InlineCitationAttachmentTest, PillsFollowTheAppearanceAndAreDrawnOnTheMainThread) {
    const InlineAttachmentData data{AttachmentType::citation, QStringLiteral("Nature"), QStringLiteral("Source"),
                                    QUrl(QStringLiteral("https://s.com"))};
    CitationConfig config = CitationConfig::defaultConfig();
    // The first colour is for light appearance, the second for dark, so the background tells which
    // one a pill was drawn for.
    config.textColor = Color::dynamic(QColor(Qt::black), QColor(Qt::white));
    config.backgroundColor = Color::dynamic(QColor(Qt::yellow), QColor(Qt::blue));

    // Made on a worker, as the parser does: nothing is drawn there.
    std::shared_ptr<InlineCitationAttachment> attachment;
    QImage drawnOnWorker;
    QThread* worker = QThread::create([&] {
        attachment = InlineCitationAttachment::make(data, config);
        // Asking on the worker gives a null image. That result must not be cached, or the requests
        // on the main thread further down would get it too.
        drawnOnWorker = attachment->image();
    });
    worker->start();
    // The lambda writes to locals by reference, so the thread must have finished before they are
    // read and before it is deleted.
    worker->wait();
    delete worker;
    ASSERT_TRUE(attachment);
    EXPECT_TRUE(drawnOnWorker.isNull());
    EXPECT_EQ(attachment->fileType(), QStringLiteral("public.url"));
    // The data is read back from the attachment and must equal what it was made from.
    EXPECT_EQ(attachment->citationData(), std::optional(data));

    const QSizeF size = attachment->size();
    // Removes the padding of 8 by 4 from the pill to get the bare text size. That is rounded up to
    // whole units and padded again: a text of 30.2 by 13.5 gives a pill of 39 by 18.
    const QSizeF text = InlineCitationAttachment::pillSize(data.title, config.font) - QSizeF(8, 4);
    EXPECT_EQ(size, QSizeF(std::ceil(text.width()) + 8, std::ceil(text.height()) + 4));

    AppAppearanceValue::update(AppAppearance::dark);
    const QImage dark = attachment->image();
    ASSERT_FALSE(dark.isNull());
    EXPECT_EQ(dark.size(), size.toSize());
    // Near the left edge at half height, clear of both the title and the rounded corners, so the
    // pixel is pure background.
    const QPoint inside(2, dark.height() / 2);
    EXPECT_EQ(dark.pixelColor(inside), QColor(Qt::blue));
    // Cached: the same image comes back without drawing again.
    EXPECT_EQ(attachment->image().cacheKey(), dark.cacheKey());

    AppAppearanceValue::update(AppAppearance::light);
    // A change of appearance must not return the cached dark image.
    const QImage light = attachment->image();
    EXPECT_EQ(light.pixelColor(inside), QColor(Qt::yellow));
    // Corners are rounded off.
    EXPECT_EQ(light.pixelColor(0, 0).alpha(), 0);

    QImage assigned(3, 3, QImage::Format_ARGB32);
    assigned.fill(Qt::green);
    attachment->setImage(assigned);
    EXPECT_EQ(attachment->image().pixelColor(1, 1), QColor(Qt::green));
    // An assigned image takes precedence over the drawn pill and survives a change of appearance,
    // which would otherwise lead to a new drawing.
    AppAppearanceValue::update(AppAppearance::dark);
    EXPECT_EQ(attachment->image().pixelColor(1, 1), QColor(Qt::green));
}

TEST(InlineCitationAttachmentTest, UnreadablePayloadGivesNoDataAndNoImage) {
    // The payload is valid JSON of another type. Construction still succeeds, and the attachment
    // then reports no data, a null image and an empty size. This runs without a worker, so the
    // null image comes from the payload and not from the thread.
    const InlineCitationAttachment attachment(QByteArray(R"({"type":"other"})"), CitationConfig::defaultConfig());
    EXPECT_FALSE(attachment.citationData().has_value());
    EXPECT_TRUE(attachment.image().isNull());
    EXPECT_TRUE(attachment.size().isEmpty());
}
