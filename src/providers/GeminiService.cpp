/*
 * Talks to the Gemini API with its own request and body format. Validation, grammar checks and
 * translation each build a body and pass it to the call() template, which checks the key, sends
 * the request, sorts out status and envelope, and hands the answer text to the operation's own
 * interpret function. Streaming uses the same request() and body() helpers but leaves reading the
 * events to StreamingHTTPClient. Failures found before sending reach the caller through the same
 * handlers as a reply would.
 */
#include "providers/GeminiService.h"

#include "core/Localization.h"
#include "providers/GrammarPrompt.h"
#include "providers/HttpPost.h"
#include "providers/NetworkAccess.h"
#include "providers/ProviderLog.h"
#include "providers/StreamingHTTPClient.h"
#include "providers/TranslationPrompt.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vontel::providers {

namespace {

// Used for structured answers and streams; validation sets its own 0.0.
constexpr double kTemperature = 0.2;
// Validation does not read the answer, so a very short one is enough.
constexpr int kValidateOutputTokens = 10;
constexpr int kThinkingBudget = 1024;

// The text at candidates[0].content.parts[0].text, each level checked for its shape.
std::optional<QString> firstPartText(const QByteArray& body) {
    // Gives the array only when it has at least one element and all of them are objects. One
    // element of another type rejects the array, even though only the first is read.
    const auto nonEmptyObjects = [](const QJsonValue& value) -> std::optional<QJsonArray> {
        if (!value.isArray() || value.toArray().isEmpty())
            return std::nullopt;
        const QJsonArray array = value.toArray();
        for (const QJsonValue& element : array) {
            if (!element.isObject())
                return std::nullopt;
        }
        return array;
    };
    // Invalid JSON yields a null document, which fails the object test below and so counts as a
    // missing text.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const std::optional<QJsonArray> candidates = nonEmptyObjects(document.object().value(QLatin1String("candidates")));
    if (!candidates)
        return std::nullopt;
    const QJsonValue content = candidates->first().toObject().value(QLatin1String("content"));
    if (!content.isObject())
        return std::nullopt;
    const std::optional<QJsonArray> parts = nonEmptyObjects(content.toObject().value(QLatin1String("parts")));
    if (!parts)
        return std::nullopt;
    // An empty string is accepted as text; only a missing or non-string value fails. Text in later
    // parts is not read.
    const QJsonValue text = parts->first().toObject().value(QLatin1String("text"));
    if (!text.isString())
        return std::nullopt;
    return text.toString();
}

} // namespace

GeminiService& GeminiService::shared() {
    static GeminiService service;
    return service;
}

GeminiService::GeminiService(QString modelsBase, ServiceOptions options)
    : m_modelsBase(std::move(modelsBase)), m_options(std::move(options)) {}

// Matches parts of the lower-cased name, and the order matters: "gemini-3-pro-image" also contains
// "gemini-3", so the image test must come first to give it no config. "gemini-2.5-flash" gets the
// numeric budget, "gemini-3-pro" the level, and "gemini-2.0-flash" none.
std::optional<QJsonObject> GeminiService::lowThinkingConfig(const QString& model) {
    const QString name = model.toLower();
    if (name.contains(u"image"))
        return std::nullopt;
    if (name.contains(u"gemini-3"))
        return QJsonObject{{QStringLiteral("thinkingLevel"), QStringLiteral("low")}};
    if (name.contains(u"gemini-2.5"))
        return QJsonObject{{QStringLiteral("thinkingBudget"), kThinkingBudget}};
    return std::nullopt;
}

// The MIME type and schema ask for an answer that is itself JSON, which the callers then decode.
QJsonObject GeminiService::structuredGenerationConfig(const QJsonObject& schema, const QString& model) {
    QJsonObject config{
        {QStringLiteral("temperature"), kTemperature},
        {QStringLiteral("responseMimeType"), QStringLiteral("application/json")},
        {QStringLiteral("responseSchema"), schema},
    };
    // For a model without a thinking setting the key is left out altogether, not sent as null.
    if (const std::optional<QJsonObject> thinking = lowThinkingConfig(model))
        config.insert(QStringLiteral("thinkingConfig"), *thinking);
    return config;
}

// Sends one message without earlier turns. Passing no system prompt omits the "systemInstruction"
// key, as validation does; a prompt that is present but empty would still be sent.
QJsonObject GeminiService::body(const std::optional<QString>& systemPrompt, const QString& userMessage,
                                const QJsonObject& generationConfig) {
    // The message and the system prompt have the same shape, {"parts": [{"text": ...}]}.
    const auto textParts = [](const QString& text) {
        return QJsonObject{{QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), text}}}}};
    };
    QJsonObject body{
        {QStringLiteral("contents"), QJsonArray{textParts(userMessage)}},
        {QStringLiteral("generationConfig"), generationConfig},
    };
    if (systemPrompt)
        body.insert(QStringLiteral("systemInstruction"), textParts(*systemPrompt));
    return body;
}

LLMResult<QNetworkRequest> GeminiService::request(const QString& model, Method method, const QString& apiKey,
                                                  std::chrono::milliseconds timeout) const {
    // The model is one path segment whatever it holds; the key goes in a header, where a control
    // character could end it early, so such a key is refused.
    QByteArray address = m_modelsBase.toUtf8() + '/' + QUrl::toPercentEncoding(model) +
                         (method == Method::generate ? QByteArrayLiteral(":generateContent")
                                                     : QByteArrayLiteral(":streamGenerateContent?alt=sse"));
    // The address is parsed as already encoded: a model "a/b" was turned into "a%2Fb" and stays
    // one segment. The method suffix was added after the encoding, so its ":" and "?" keep their
    // meaning.
    const QUrl url = QUrl::fromEncoded(address, QUrl::StrictMode);
    // Checked before the key, so when both are unusable the address failure is the one reported.
    if (!NetworkAccess::isHttpUrl(url))
        return LLMError::invalidResponse();
    if (!NetworkAccess::isSafeForHeader(apiKey))
        return LLMError::apiError(L(QStringLiteral("error.invalidAPIKey")));
    QNetworkRequest request = NetworkAccess::jsonPost(url, timeout);
    request.setRawHeader("x-goog-api-key", apiKey.toUtf8());
    return request;
}

// Each path ends in one delivery to the pending result, and the caller gets its call object back
// even when nothing was sent. T is the operation's result type; interpret turns the answer text
// into it or into an error.
template <typename T>
LLMCall GeminiService::call(const QString& apiKey, const QString& model, std::chrono::milliseconds timeout,
                            const QJsonObject& body, const QString& envelopeLine, ResultHandler<T> done,
                            std::function<LLMResult<T>(const QString&)> interpret) {
    const PendingResult<T> pending(std::move(done));
    if (apiKey.isEmpty()) {
        pending.deliver(LLMError::noAPIKey());
        return pending.call();
    }
    const LLMResult<QNetworkRequest> prepared = request(model, Method::generate, apiKey, timeout);
    if (!prepared) {
        pending.deliver(prepared.error());
        return pending.call();
    }
    // The callback captures its values by copy, because the reply comes after this function's
    // arguments are gone.
    auto cancel = HttpPost::send(
        prepared.value(), QJsonDocument(body).toJson(QJsonDocument::Compact),
        [pending, interpret, envelopeLine, apiKey](LLMResult<HttpReply> reply) {
            // No HTTP reply was obtained, so the error is passed on unchanged.
            if (!reply) {
                pending.deliver(reply.error());
                return;
            }
            const HttpReply& r = reply.value();
            // The service's own message is preferred, with the key masked in case the text repeats
            // it; without one, the error is just the status, such as "HTTP 503".
            if (r.status != 200) {
                const std::optional<QString> message = NetworkAccess::jsonErrorMessage(r.body);
                pending.deliver(LLMError::apiError(
                    message ? ProviderLog::masked(*message, apiKey) : QStringLiteral("HTTP %1").arg(r.status)));
                return;
            }
            // An empty envelope line doubles as the switch for "status 200 is enough": the body is
            // not parsed and interpret gets an empty string.
            if (envelopeLine.isEmpty()) {
                pending.deliver(interpret(QString()));
                return;
            }
            if (std::optional<QString> text = firstPartText(r.body)) {
                pending.deliver(interpret(*text));
                return;
            }
            // The log keeps the detail of the unexpected body, while the caller gets only the
            // general error.
            ProviderLog::envelopeFailure(envelopeLine, r.body, apiKey);
            pending.deliver(LLMError::invalidResponse());
        });
    // Cancelling may start on another thread, so the HTTP call's cancel function is handed to the
    // main thread.
    pending.state()->setCancelHandler([cancel] { NetworkAccess::onMainThread(cancel); });
    return pending.call();
}

// Shows that the key and model work by making a tiny real request; a reply with status 200 counts
// as success.
LLMCall GeminiService::validate(const QString& apiKey, const QString& model, const CallSettings&,
                                ResultHandler<QString> done) {
    const QJsonObject config{{QStringLiteral("temperature"), 0.0}, {QStringLiteral("maxOutputTokens"), kValidateOutputTokens}};
    // The reply's body is not looked at: no envelope line.
    return call<QString>(apiKey, model, m_options.validateTimeout,
                         body(std::nullopt, QString::fromUtf8(kValidatePrompt), config), QString(), std::move(done),
                         [model](const QString&) -> LLMResult<QString> {
                             // The model is captured by value because the message is made only
                             // when the reply arrives.
                             return L(QStringLiteral("provider.connected"), model);
                         });
}

// The reply is unwrapped twice: call() takes the text out of the envelope, and decode() reads the
// JSON held in that text.
LLMCall GeminiService::checkGrammar(const GrammarCheckRequest& request, const QString& apiKey, const QString& model,
                                    const CallSettings&, ResultHandler<CorrectionResult> done) {
    return call<CorrectionResult>(
        apiKey, model, m_options.requestTimeout,
        body(GrammarPrompt::system(request), GrammarPrompt::userPrompt(request),
             structuredGenerationConfig(GrammarPrompt::responseSchema(), model)),
        QStringLiteral("ERROR: Failed to parse Gemini response envelope"), std::move(done),
        [apiKey](const QString& text) -> LLMResult<CorrectionResult> {
            // Logged before decoding, so an answer that cannot be decoded still leaves a trace.
            ProviderLog::answer(QStringLiteral("Gemini raw JSON: "), text, apiKey);
            return GrammarPrompt::decode(text);
        });
}

// Takes the same path as checkGrammar() with the translation prompt and schema; its separate
// envelope line tells the two apart in the log.
LLMCall GeminiService::translate(const TranslationRequest& request, const QString& apiKey, const QString& model,
                                 const CallSettings&, ResultHandler<TranslationResult> done) {
    return call<TranslationResult>(
        apiKey, model, m_options.requestTimeout,
        body(TranslationPrompt::systemPrompt(), TranslationPrompt::userPrompt(request.strings),
             structuredGenerationConfig(TranslationPrompt::responseSchema(), model)),
        QStringLiteral("ERROR: Failed to parse Gemini translate response envelope"), std::move(done),
        [apiKey](const QString& text) -> LLMResult<TranslationResult> {
            ProviderLog::answerStart(QStringLiteral("Gemini translate JSON: "), text, apiKey);
            return TranslationPrompt::decode(text, apiKey);
        });
}

// Does its own key check because it does not go through call(). The answer is plain text, so the
// config holds only the temperature, with no schema or thinking setting.
LLMCall GeminiService::streamTranslation(const QString& text, const QString& systemPrompt, const QString& apiKey,
                                         const QString& model, const CallSettings&, StreamHandlers handlers) {
    if (apiKey.isEmpty())
        return PendingStream::failed(std::move(handlers), LLMError::noAPIKey());
    const LLMResult<QNetworkRequest> prepared = request(model, Method::streamGenerate, apiKey, m_options.requestTimeout);
    if (!prepared)
        return PendingStream::failed(std::move(handlers), prepared.error());
    const QJsonObject streamBody = body(systemPrompt, text, QJsonObject{{QStringLiteral("temperature"), kTemperature}});
    // The handlers are wrapped before they are handed over, so the pieces are masked on their way
    // to the caller.
    return StreamingHTTPClient::gemini(prepared.value(), QJsonDocument(streamBody).toJson(QJsonDocument::Compact),
                                       ProviderLog::masking(std::move(handlers), apiKey));
}

} // namespace vontel::providers
