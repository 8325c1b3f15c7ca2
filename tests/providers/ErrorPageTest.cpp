/*
 * Feeds a table of error bodies to two provider services over a loopback HTTP server and compares
 * the resulting error messages. Each row is served twice, once to a whole validation call and once
 * to a streamed translation, because the two paths build their message separately and can differ.
 * The server hands out queued replies, so a reply has to be queued before the call that uses it.
 * Rows that depend on length take their expected text from the ErrorPage limits, so they follow a
 * change of those constants.
 */
#include "ProviderTestSupport.h"

#include "LoopbackHttpServer.h"
#include "providers/CustomService.h"
#include "providers/DeepSeekService.h"
#include "providers/ErrorPage.h"

#include <gtest/gtest.h>

using namespace vontel::providers;
using namespace vontel::providers::test;
using vontel::test::LoopbackHttpServer;
using vontel::test::ScriptedResponse;

namespace {

const QString kKey = QStringLiteral("sk-page-3b8e61f0c2");

// One row of the table. The name only labels a failure through SCOPED_TRACE; status and body are
// what the server sends.
struct PageCase {
    const char* name;
    int status;
    QByteArray body;
    // The message of the custom endpoint's whole call, and of a streamed reply's error status.
    QString whole;
    QString streamed;
};

std::vector<PageCase> pageCases() {
    // Six characters repeated 60 times give 360, which has to stay above
    // ErrorPage::kMessageLength, or the title would not be cut and the expected ellipsis would be
    // wrong.
    const QByteArray longTitle = QByteArray("Error ").repeated(60);
    QByteArray hugePage = "<!DOCTYPE html><html><head><title>" + longTitle + "</title></head><body>";
    // Grows the page paragraph by paragraph to at least 512 KiB. The title stands in front of the
    // padding, so the expected message does not depend on the page's size.
    while (hugePage.size() < 512 * 1024)
        hugePage += "<p>The service is restarting; this paragraph pads the page.</p>\n";
    hugePage += "</body></html>";
    const QString cutTitle = QString::fromLatin1(longTitle.left(ErrorPage::kMessageLength)) + QStringLiteral("…");
    const QByteArray xml = R"(<?xml version="1.0"?><Error><Code>AccessDenied</Code></Error>)";
    // Letters under 19 marks each: 200 of them would make a line of 4,000 units.
    const QString markedLetter = QStringLiteral("e") + QString(19, QChar(0x0301));
    // Exactly kMessageLength letters, so a limit on letters alone would let this title through
    // whole. Each letter is 1 + 19 = 20 UTF-16 units, and it is the limit on units that has to cut
    // it.
    const QString markedTitle = markedLetter.repeated(ErrorPage::kMessageLength);
    // A single letter of kMessageUnits + 51 units. No boundary between letters lies within the
    // limit, so the cut has to fall among the marks, leaving the base letter and kMessageUnits - 1
    // of them.
    const QString oneLongLetter = QStringLiteral("e") + QString(ErrorPage::kMessageUnits + 50, QChar(0x0301));
    const auto page = [](const QString& title) {
        return ("<html><head><title>" + title + "</title></head></html>").toUtf8();
    };
    // For rows where both paths must give the same message. A row where they differ is written out
    // as a plain PageCase, as the XML one is: the whole call puts the status before the body, the
    // streamed reply gives the body alone.
    const auto both = [](const char* name, int status, const QByteArray& body, const QString& message) {
        return PageCase{name, status, body, message, message};
    };
    // In the row on references, the line feed and spaces before the dash shrink to one space, an
    // unknown reference stays as written, and a reference to character 0 becomes U+FFFD. In the
    // row on assembled markup, removing the inner b tags joins the leftover brackets into a new
    // pair, which must survive.
    return {
        both("title", 500,
             "<!DOCTYPE html>\n<html><head><title>500 Internal Server Error</title></head>\n"
             "<body><h1>Internal Server Error</h1><p>The server met an internal error.</p></body></html>\n",
             "HTTP 500: 500 Internal Server Error"),
        both("first heading when there is no title", 502,
             "<html>\r\n<body>\r\n<center><h1>502 Bad Gateway</h1></center>\r\n<hr><center>nginx</center>\r\n</body>\r\n</html>",
             "HTTP 502: 502 Bad Gateway"),
        both("the first heading of any level, and an empty title passed over", 503,
             "<html><head><title> </title></head><body><h2>Down for maintenance</h2><h1>Later</h1></body></html>",
             "HTTP 503: Down for maintenance"),
        both("references, markup and white space inside the title", 503,
             "<HTML><HEAD><TITLE lang=\"en\">Service &amp; API\n   &#8211; <b>temporarily</b> &lt;down&gt; &#x1F6A7; "
             "&bogus; &#0;</TITLE></HEAD></HTML>",
             QStringLiteral("HTTP 503: Service & API – temporarily <down> 🚧 &bogus; \uFFFD")),
        both("a title in Chinese", 503,
             QStringLiteral("<html><head><meta charset=\"utf-8\"><title>服务暂时不可用</title></head></html>").toUtf8(),
             QStringLiteral("HTTP 503: 服务暂时不可用")),
        both("neither title nor heading: the page's text", 429,
             "<html><head><style>p { color: red }</style><script>var s = \"<p>hidden</p>\";</script></head>"
             "<body><!-- <h1>not shown</h1> --><p>Rate <b>limit</b> reached.</p><div>Try again later.</div></body></html>",
             "HTTP 429: Rate limit reached. Try again later."),
        both("a page without any text", 500, "<html><body><img src=\"logo.png\"></body></html>", "HTTP 500"),
        both("a huge page with a long title", 500, hugePage, "HTTP 500: " + cutTitle),
        both("letters under many marks, cut by length as well", 500, page(markedTitle),
             "HTTP 500: " + markedLetter.repeated(ErrorPage::kMessageUnits / markedLetter.size()) + "…"),
        both("one letter longer than the length, cut between its marks", 500, page(oneLongLetter),
             "HTTP 500: " + oneLongLetter.left(ErrorPage::kMessageUnits) + "…"),
        // The headline is shown as plain text, so markup that the stripped tags leave assembled
        // is shown as written; it is not stripped again.
        both("markup assembled by stripping tags", 500, page(QStringLiteral("<<b>b>bold<</b>/b>")),
             "HTTP 500: <b>bold</b>"),
        both("a JSON error, as before", 429, R"({"error":{"message":"Rate limit reached for requests"}})",
             "Rate limit reached for requests"),
        {"markup that is no HTML page, as before", 403, xml, "HTTP 403: " + QString::fromLatin1(xml),
         QString::fromLatin1(xml)},
    };
}

} // namespace

// An error page is shown by what it says: its title, else its first heading, else its text, after
// the status and cut like any other body; the page is never shown as markup. The same on both
// paths a status reaches the panel by: a whole call, and a streamed reply.
TEST(ErrorPage, AnHtmlErrorPageIsShownByItsHeadlineAsText) {
    LoopbackHttpServer server;
    CustomService custom;
    // This service takes the server's address in its constructor, while the custom one reads it
    // from the call settings below.
    DeepSeekService deepSeek(server.baseUrl().toString());
    const CallSettings settings{.customBaseURL = server.baseUrl().toString(), .mimoCluster = MiMoCluster::cn};
    for (const PageCase& c : pageCases()) {
        SCOPED_TRACE(c.name);
        // The JSON and XML rows are sent as text/html too, so their expected messages also show
        // that the content type alone does not make a body a page.
        const ScriptedResponse response = ScriptedResponse::make(c.status, c.body, {{"Content-Type", "text/html"}});
        server.enqueue(response);
        const LLMResult<QString> whole =
            await<QString>([&](ResultHandler<QString> done) { return custom.validate(kKey, "m", settings, done); });
        // A failed ASSERT leaves the whole test, so the remaining rows are not run. It has to come
        // before error() is read, which has a meaning only for a failed result.
        ASSERT_FALSE(whole);
        EXPECT_EQ(whole.error(), LLMError::apiError(c.whole));

        // The first call used up its reply, so the same one is queued again for the stream.
        server.enqueue(response);
        const StreamOutcome streamed = readStream(
            [&](StreamHandlers h) { return deepSeek.streamTranslation("Hallo", "Translate.", kKey, "m", settings, h); });
        // The error body must not reach the reader as translated text before the error is
        // reported.
        EXPECT_TRUE(streamed.pieces.isEmpty());
        EXPECT_EQ(streamed.error, LLMError::apiError(c.streamed));
    }
}
