/*
 * Sends chat-completions calls to a base address that arrives with each call, so the client keeps
 * no address of its own. The settings check, the address and the status error are hooks that the
 * base class's calls use, while the streamed translation is replaced here to add a second attempt.
 * A stream that fails before its first piece is followed by one whole call with the same body and
 * "stream" turned off. The stream, that second call and the cancel handler share one Flow object,
 * and the caller holds only the outer call.
 */
#include "providers/CustomService.h"

#include "core/Localization.h"
#include "providers/ErrorPage.h"
#include "providers/NetworkAccess.h"
#include "providers/ProviderLog.h"
#include "providers/StreamingHTTPClient.h"

#include <QJsonDocument>

#include <memory>

namespace vontel::providers {

namespace {

// Appended straight to the base address, so its leading slash is the only separator; normalize()
// strips the trailing slashes that would double it.
const QString kChatCompletionsPath = QStringLiteral("/chat/completions");

// Only the outer slashes go: "//a/b//" gives "a/b". For text of nothing but slashes the first loop
// reaches the end, the second does not run, and the result is empty.
QString trimmedOfSlashes(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u'/')
        ++start;
    while (end > start && text[end - 1] == u'/')
        --end;
    return text.sliced(start, end - start);
}

} // namespace

CustomService& CustomService::shared() {
    static CustomService service;
    return service;
}

CustomService::CustomService(ServiceOptions options)
    : ChatCompletionsService({.name = QStringLiteral("Custom"),
                              .validateTokenLimit = ValidateTokenLimit::none,
                              .sendsTemperature = false,
                              .disablesThinking = false},
                             std::move(options)) {}

QString CustomService::normalize(const QString& typed) {
    QString text = trimmedOfSlashes(typed.trimmed());
    if (text.endsWith(kChatCompletionsPath)) {
        text.chop(kChatCompletionsPath.size());
        text = trimmedOfSlashes(text);
    }
    return text;
}

// Tests only for emptiness, the base address first, so a call that lacks both reports the address.
// Whether the address is usable is left to address().
std::optional<LLMError> CustomService::checkSettings(const QString& model, const CallSettings& settings) const {
    if (settings.customBaseURL.isEmpty())
        return LLMError::apiError(L(QStringLiteral("error.baseURLEmpty")));
    if (model.isEmpty())
        return LLMError::apiError(L(QStringLiteral("error.modelEmpty")));
    return std::nullopt;
}

LLMResult<QUrl> CustomService::address(const CallSettings& settings, bool streamed) const {
    const QString& base = settings.customBaseURL;
    // Strict parsing makes a malformed address invalid instead of letting QUrl correct it into
    // something the user did not type.
    const QUrl url(base + kChatCompletionsPath, QUrl::StrictMode);
    // Only an absolute http(s) address can be sent, and a control character must never reach
    // the request line.
    if (NetworkAccess::isSafeForHeader(base) && NetworkAccess::isHttpUrl(url))
        return url;
    if (streamed)
        return LLMError::apiError(L(QStringLiteral("error.invalidBaseURL"), base));
    return LLMError::apiError(QStringLiteral("Invalid base URL: ") + base);
}

LLMError CustomService::statusError(int status, const QByteArray& body, const QString& apiKey) const {
    // An error page is shown by what it says, not by its markup.
    const std::optional<QString> text = ErrorPage::isHtml(body) ? ErrorPage::headline(body) : NetworkAccess::decodeUtf8(body);
    // An empty body, undecodable bytes or a page without text leave only the status, such as "HTTP
    // 502".
    if (!text || text->isEmpty())
        return LLMError::apiError(QStringLiteral("HTTP %1").arg(status));
    return LLMError::apiError(ProviderLog::masked(ErrorPage::statusMessage(status, *text), apiKey));
}

LLMCall CustomService::streamTranslation(const QString& text, const QString& systemPrompt, const QString& apiKey,
                                         const QString& model, const CallSettings& settings, StreamHandlers handlers) {
    if (std::optional<LLMError> error = preflight(apiKey, model, settings))
        return PendingStream::failed(std::move(handlers), *error);
    const LLMResult<QUrl> url = address(settings, true);
    if (!url)
        return PendingStream::failed(std::move(handlers), url.error());
    const LLMResult<QNetworkRequest> prepared = request(url.value(), apiKey, options().requestTimeout);
    if (!prepared)
        return PendingStream::failed(std::move(handlers), prepared.error());

    // Taken before anything is sent, so the time spent on the failed stream counts against the
    // fallback.
    const auto start = options().clock();
    QJsonObject streamBody = body(Operation::stream, model, messages(systemPrompt, text));

    // Held by a shared pointer because the callbacks run after this function has returned.
    struct Flow {
        // Turns false at the first piece and stays so; a whole answer sent after that would repeat
        // text the caller already has.
        bool nothingPassedOn = true;
        LLMCall inner;
        std::function<void()> cancelFallback;
    };
    auto flow = std::make_shared<Flow>();
    // The handlers are wrapped once here, so streamed pieces and the fallback's answer both pass
    // through the masking.
    const PendingStream outer(ProviderLog::masking(std::move(handlers), apiKey));

    // The fallback goes to the address this call was started with, whatever another caller
    // hands the shared client meanwhile.
    auto fallback = [this, outer, flow, streamBody, apiKey, address = url.value(), start](const LLMError& error) {
        const auto elapsed = options().clock() - start;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(options().requestTimeout - elapsed);
        // With a request time of 60 s, a failure after 50 s leaves 10 s and the fallback runs;
        // after 55 s exactly 5 s are left, which is not enough, and the stream's own error is
        // reported.
        if (!flow->nothingPassedOn || left <= kFallbackMinimum) {
            outer.fail(error);
            return;
        }
        QJsonObject wholeBody = streamBody;
        wholeBody.insert(QStringLiteral("stream"), false);
        flow->cancelFallback = postChatCompletion(wholeBody, apiKey, left, address, [outer, flow](LLMResult<QString> answer) {
            // Cleared once the reply is in, so a later cancel does not reach for a finished call.
            flow->cancelFallback = nullptr;
            if (!answer) {
                outer.fail(answer.error());
                return;
            }
            // The whole answer arrives as a single piece, so the caller sees an ordinary, very
            // short stream.
            outer.yield(answer.value());
            outer.finish();
        });
    };

    flow->inner = StreamingHTTPClient::openAI(
        prepared.value(), QJsonDocument(streamBody).toJson(QJsonDocument::Compact),
        {[outer, flow](const QString& piece) {
             flow->nothingPassedOn = false;
             outer.yield(piece);
         },
         [outer, flow, fallback](const std::optional<LLMError>& error) {
             // Without this check, a cancelled stream that ends with an error could start the
             // fallback request.
             if (outer.isCancelled())
                 return;
             if (!error)
                 outer.finish();
             else
                 fallback(*error);
         }});
    outer.state()->setCancelHandler([flow] {
        // The flow is touched on the main thread, whichever thread cancels. At most one of the two
        // attempts is still running; the exchange empties the function before calling it, so a
        // second cancel does not run it again.
        NetworkAccess::onMainThread([flow] {
            flow->inner.cancel();
            if (flow->cancelFallback)
                std::exchange(flow->cancelFallback, nullptr)();
        });
    });
    return outer.call();
}

} // namespace vontel::providers
