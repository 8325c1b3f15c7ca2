/*
 * Talks to chat completion endpoints, with m_traits deciding how the request body varies between
 * providers. Validation, grammar checks and translations pass through call, which runs the
 * preflight checks, finds the address, posts the body and hands the answer text to an operation's
 * own interpreter. Streaming repeats the same checks but gives the request to StreamingHTTPClient,
 * because its text arrives through handlers rather than as one result. Failures found before
 * sending travel back the same way as later ones, so callers handle a single error path. The API
 * key goes along to the logging calls and is masked out of error messages taken from a reply.
 */
#include "providers/ChatCompletionsService.h"

#include "core/Localization.h"
#include "providers/GrammarPrompt.h"
#include "providers/HttpPost.h"
#include "providers/NetworkAccess.h"
#include "providers/ProviderLog.h"
#include "providers/StreamingHTTPClient.h"
#include "providers/TranslationPrompt.h"

#include <QJsonDocument>

namespace vontel::providers {

namespace {

constexpr int kValidateTokenLimit = 16;
constexpr double kTemperature = 0.2;

// Takes choices[0].message.content out of the reply. {"choices":[{"message":{"content":"Hi"}}]}
// gives "Hi"; a missing part or one of another type gives nullopt. An empty string still counts as
// an answer.
std::optional<QString> answerOf(const QByteArray& body) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue choices = document.object().value(QLatin1String("choices"));
    if (!choices.isArray() || choices.toArray().isEmpty())
        return std::nullopt;
    // Checks the later choices too: one entry that is not an object rejects the whole reply,
    // though only the first is read.
    for (const QJsonValue& choice : choices.toArray()) {
        if (!choice.isObject())
            return std::nullopt;
    }
    const QJsonValue message = choices.toArray().first().toObject().value(QLatin1String("message"));
    if (!message.isObject())
        return std::nullopt;
    const QJsonValue content = message.toObject().value(QLatin1String("content"));
    if (!content.isString())
        return std::nullopt;
    return content.toString();
}

} // namespace

ChatCompletionsService::ChatCompletionsService(Traits traits, ServiceOptions options)
    : m_traits(std::move(traits)), m_options(std::move(options)) {}

// Has no objection to any model or settings. preflight asks here once the key is known not to be
// empty.
std::optional<LLMError> ChatCompletionsService::checkSettings(const QString&, const CallSettings&) const {
    return std::nullopt;
}

// The body goes to the log, while the returned error carries just the status, such as "HTTP 502".
// A body that is empty or not UTF-8 is not logged.
LLMError ChatCompletionsService::statusError(int status, const QByteArray& body, const QString& apiKey) const {
    const std::optional<QString> text = NetworkAccess::decodeUtf8(body);
    if (text && !text->isEmpty())
        ProviderLog::line(m_traits.name + QStringLiteral(" HTTP %1: ").arg(status) + *text, apiKey);
    return LLMError::apiError(QStringLiteral("HTTP %1").arg(status));
}

// An empty key is reported first, before the model and settings are looked at. nullopt means the
// call may go ahead.
std::optional<LLMError> ChatCompletionsService::preflight(const QString& apiKey, const QString& model,
                                                          const CallSettings& settings) const {
    if (apiKey.isEmpty())
        return LLMError::noAPIKey();
    return checkSettings(model, settings);
}

QJsonArray ChatCompletionsService::messages(const QString& systemPrompt, const QString& userMessage) {
    return QJsonArray{
        QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), systemPrompt}},
        QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), userMessage}},
    };
}

// Builds the JSON for one operation. Validating with the maxTokens trait and a temperature gives
// max_tokens 16, temperature 0 and stream false; translating with the same traits gives no token
// limit, temperature 0.2 and a JSON response format.
QJsonObject ChatCompletionsService::body(Operation operation, const QString& model, const QJsonArray& messages) const {
    QJsonObject body{{QStringLiteral("model"), model}, {QStringLiteral("messages"), messages}};
    if (operation == Operation::validate) {
        // A trait with neither value leaves the limit out of the body altogether.
        if (m_traits.validateTokenLimit == ValidateTokenLimit::maxTokens)
            body.insert(QStringLiteral("max_tokens"), kValidateTokenLimit);
        else if (m_traits.validateTokenLimit == ValidateTokenLimit::maxCompletionTokens)
            body.insert(QStringLiteral("max_completion_tokens"), kValidateTokenLimit);
    }
    if (m_traits.sendsTemperature) {
        if (operation == Operation::validate)
            body.insert(QStringLiteral("temperature"), 0);
        else
            body.insert(QStringLiteral("temperature"), kTemperature);
    }
    // These two operations decode the answer as JSON. Validation ignores the answer's text and
    // streaming passes plain text on, so neither asks for a format.
    if (operation == Operation::checkGrammar || operation == Operation::translate)
        body.insert(QStringLiteral("response_format"), QJsonObject{{QStringLiteral("type"), QStringLiteral("json_object")}});
    if (m_traits.disablesThinking)
        body.insert(QStringLiteral("thinking"), QJsonObject{{QStringLiteral("type"), QStringLiteral("disabled")}});
    body.insert(QStringLiteral("stream"), operation == Operation::stream);
    return body;
}

LLMResult<QNetworkRequest> ChatCompletionsService::request(const QUrl& url, const QString& apiKey,
                                                           std::chrono::milliseconds timeout) {
    // The key is checked before it is put into the Authorization header; one that does not pass
    // yields a localized error and no request.
    if (!NetworkAccess::isSafeForHeader(apiKey))
        return LLMError::apiError(L(QStringLiteral("error.invalidAPIKey")));
    QNetworkRequest request = NetworkAccess::jsonPost(url, timeout);
    request.setRawHeader("Authorization", "Bearer " + apiKey.toUtf8());
    return request;
}

// Posts the body and returns a function that cancels the request. done receives either the answer
// text or an error, whichever stage fails.
std::function<void()> ChatCompletionsService::postChatCompletion(const QJsonObject& body, const QString& apiKey,
                                                                 std::chrono::milliseconds timeout, const QUrl& url,
                                                                 AnswerDone done) const {
    const LLMResult<QNetworkRequest> prepared = request(url, apiKey, timeout);
    if (!prepared) {
        // Posted rather than called here, so done does not run before the caller has the cancel
        // function. With no request under way, that function has nothing to do.
        postToMainThread([done, error = prepared.error()] { done(error); });
        return [] {};
    }
    const QString envelopeLine = QStringLiteral("ERROR: Failed to parse %1 response envelope").arg(m_traits.name);
    return HttpPost::send(
        prepared.value(), QJsonDocument(body).toJson(QJsonDocument::Compact),
        [this, done, apiKey, envelopeLine](LLMResult<HttpReply> reply) {
            if (!reply) {
                done(reply.error());
                return;
            }
            const HttpReply& r = reply.value();
            // Only 200 is a success; even a 201 is turned into an error. The provider's own
            // message is preferred, with the key masked in case the provider quotes it, and
            // statusError is the fallback.
            if (r.status != 200) {
                if (const std::optional<QString> message = NetworkAccess::jsonErrorMessage(r.body))
                    done(LLMError::apiError(ProviderLog::masked(*message, apiKey)));
                else
                    done(statusError(r.status, r.body, apiKey));
                return;
            }
            if (std::optional<QString> answer = answerOf(r.body)) {
                done(std::move(*answer));
                return;
            }
            // A 200 whose body has no usable answer ends here: the body is logged for diagnosis
            // and the caller gets invalidResponse.
            ProviderLog::envelopeFailure(envelopeLine, r.body, apiKey);
            done(LLMError::invalidResponse());
        });
}

// The shared path of the operations that return one result. interpret turns the answer text into T
// and runs only when a text came back; it can itself return an error, for instance when the answer
// does not decode. Errors skip it and go straight to pending.
template <typename T>
LLMCall ChatCompletionsService::call(Operation operation, const QJsonArray& messages, const QString& apiKey,
                                     const QString& model, const CallSettings& settings, ResultHandler<T> done,
                                     std::function<LLMResult<T>(const QString& answer)> interpret) {
    const PendingResult<T> pending(std::move(done));
    if (std::optional<LLMError> error = preflight(apiKey, model, settings)) {
        pending.deliver(*error);
        return pending.call();
    }
    // false asks for the address of a plain request; streamTranslation passes true.
    const LLMResult<QUrl> url = address(settings, false);
    if (!url) {
        pending.deliver(url.error());
        return pending.call();
    }
    // Validation has a timeout of its own, and the other operations share the request timeout.
    const auto timeout = operation == Operation::validate ? m_options.validateTimeout : m_options.requestTimeout;
    auto cancel = postChatCompletion(body(operation, model, messages), apiKey, timeout, url.value(),
                                     [pending, interpret](LLMResult<QString> answer) {
                                         if (answer)
                                             pending.deliver(interpret(answer.value()));
                                         else
                                             pending.deliver(answer.error());
                                     });
    // The cancel function is passed through onMainThread, so it runs there whichever thread
    // cancels the call.
    pending.state()->setCancelHandler([cancel] { NetworkAccess::onMainThread(cancel); });
    return pending.call();
}

LLMCall ChatCompletionsService::validate(const QString& apiKey, const QString& model, const CallSettings& settings,
                                         ResultHandler<QString> done) {
    // A lone user message, without the system prompt that the other operations send.
    const QJsonArray messages{
        QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), QString::fromUtf8(kValidatePrompt)}}};
    // The answer's text is ignored: any well-formed reply shows that the key and model work, and
    // the result is the localized "connected" text naming the model.
    return call<QString>(Operation::validate, messages, apiKey, model, settings, std::move(done),
                         [model](const QString&) -> LLMResult<QString> { return L(QStringLiteral("provider.connected"), model); });
}

LLMCall ChatCompletionsService::checkGrammar(const GrammarCheckRequest& request, const QString& apiKey,
                                             const QString& model, const CallSettings& settings,
                                             ResultHandler<CorrectionResult> done) {
    const QString prefix = m_traits.name + QStringLiteral(" raw JSON: ");
    return call<CorrectionResult>(Operation::checkGrammar,
                                  messages(GrammarPrompt::system(request), GrammarPrompt::userPrompt(request)), apiKey,
                                  model, settings, std::move(done), [prefix, apiKey](const QString& answer) {
                                      // Logged before decoding, so an answer that fails to decode
                                      // can still be found in the log.
                                      ProviderLog::answer(prefix, answer, apiKey);
                                      return GrammarPrompt::decode(answer);
                                  });
}

LLMCall ChatCompletionsService::translate(const TranslationRequest& request, const QString& apiKey,
                                          const QString& model, const CallSettings& settings,
                                          ResultHandler<TranslationResult> done) {
    const QString prefix = m_traits.name + QStringLiteral(" translate JSON: ");
    return call<TranslationResult>(Operation::translate,
                                   messages(TranslationPrompt::systemPrompt(), TranslationPrompt::userPrompt(request.strings)),
                                   apiKey, model, settings, std::move(done), [prefix, apiKey](const QString& answer) {
                                       // Uses answerStart where the grammar check uses answer. The
                                       // key is captured by value because both the log call and
                                       // the decoder need it after this function has returned.
                                       ProviderLog::answerStart(prefix, answer, apiKey);
                                       return TranslationPrompt::decode(answer, apiKey);
                                   });
}

// Makes the checks of call in the same order: key and settings, then address, then header. Each
// failure returns at once through PendingStream::failed, so handlers is moved from only once on
// any path.
LLMCall ChatCompletionsService::streamTranslation(const QString& text, const QString& systemPrompt,
                                                  const QString& apiKey, const QString& model,
                                                  const CallSettings& settings, StreamHandlers handlers) {
    if (std::optional<LLMError> error = preflight(apiKey, model, settings))
        return PendingStream::failed(std::move(handlers), *error);
    const LLMResult<QUrl> url = address(settings, true);
    if (!url)
        return PendingStream::failed(std::move(handlers), url.error());
    // Streams use the request timeout, as grammar checks and translations do.
    const LLMResult<QNetworkRequest> prepared = request(url.value(), apiKey, m_options.requestTimeout);
    if (!prepared)
        return PendingStream::failed(std::move(handlers), prepared.error());
    const QJsonObject streamBody = body(Operation::stream, model, messages(systemPrompt, text));
    // The handlers are wrapped with the key before the client gets them, so what the stream
    // reports passes through the masking first.
    return StreamingHTTPClient::openAI(prepared.value(), QJsonDocument(streamBody).toJson(QJsonDocument::Compact),
                                       ProviderLog::masking(std::move(handlers), apiKey));
}

} // namespace vontel::providers
