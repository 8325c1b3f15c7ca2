/*
 * Supplies the two prompts and the reply schema for translating a list of text fragments, and
 * turns the model's reply back into a string list. The four methods share no state but one
 * contract: an object whose "translations" member is an array of strings. The prompts and the
 * schema ask for that shape and decode() checks it, so a change to the key or the element type has
 * to be made in all of them.
 */
#include "TranslationPrompt.h"

#include "providers/GrammarPrompt.h"
#include "providers/PromptText.h"
#include "providers/ProviderLog.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vontel::providers {

namespace {

// The reply carries no identifiers, so position alone ties a translation to its source fragment.
// That is why the rules insist on equal length and order and on returning bare punctuation or
// whitespace unchanged instead of dropping it.
const char* const kFragmentSystem[] = {
    R"x(You are translating English email content into natural, fluent Simplified Chinese.)x",
    R"x()x",
    R"x(Input is a JSON array of text fragments extracted from an email's DOM in document order. Some fragments are complete sentences, others are short — a greeting, a sign-off, a button label, or even a single word that happens to live in its own inline element. Treat the entire array as one coherent email when deciding what each fragment should mean in Chinese.)x",
    R"x()x",
    R"x(## Hard rules)x",
    R"x()x",
    R"x(- The output array MUST have exactly the same length as the input array, in the same order.   The client re-injects fragments back into the original DOM by index — no insertions, no removals,   no merging, no splitting.)x",
    R"x(- Translate to natural Simplified Chinese. Match the register of the original (casual stays casual,   formal stays formal). Do NOT over-formalize or "improve" the writing.)x",
    R"x(- Use natural Chinese email conventions for greetings and sign-offs, e.g.:)x",
    R"x(    "Hi Olvan," → "Olvan 你好，")x",
    R"x(    "Hey team," → "团队各位好，")x",
    R"x(    "Best,"    → "祝好，")x",
    R"x(    "Thanks!"  → "谢谢！")x",
    R"x(    "Cheers,"  → "祝好，")x",
    R"x(- Keep these unchanged: person names, brand names, product names, URLs, email addresses, code,   file paths, version numbers (e.g. "v2.5"), and anything that already reads as Chinese.)x",
    R"x(- Preserve leading/trailing whitespace exactly as it appears in each fragment. If a fragment is   pure whitespace, punctuation, a single bullet ("•", "—", "↗"), or a number on its own, return it   unchanged.)x",
    R"x(- When a fragment in isolation is ambiguous, look at the surrounding fragments in the array to   determine meaning before translating.)x",
    R"x(- Do not add commentary, footnotes, or explanations. Translate only.)x",
    R"x()x",
    R"x(## Output format)x",
    R"x()x",
    R"x(Return a single JSON object: { "translations": [...] }. No prose, no markdown fences, no surrounding text. Pure JSON.)x",
};

} // namespace

QString TranslationPrompt::systemPrompt() { return joinedPromptLines(kFragmentSystem); }

QString TranslationPrompt::userPrompt(const QStringList& strings) {
    // An empty text from promptJSON() becomes an empty array, so the fenced block below still
    // holds valid JSON.
    QString json = promptJSON(QJsonDocument(QJsonArray::fromStringList(strings)).toJson(QJsonDocument::Indented));
    if (json.isEmpty())
        json = QStringLiteral("[]");
    return QStringList{QStringLiteral("Translate these email fragments to Simplified Chinese. Same length, same order."),
                       QString(),
                       QStringLiteral("```json"),
                       json,
                       QStringLiteral("```"),
                       QString(),
                       QStringLiteral(R"(Return: { "translations": [...] })")}
        .join(QLatin1Char('\n'));
}

// Accepts a reply only as a whole: {"translations": ["a", "b"]} gives two strings, while
// {"translations": ["a", 3]} fails, because dropping the 3 would shift every later fragment by one
// place. A bare ["a", "b"] fails too, as the top level must be an object. An empty array succeeds,
// and the count is not compared with the request here, so a caller that pairs by index has to
// compare it.
LLMResult<TranslationResult> TranslationPrompt::decode(const QString& reply, const QString& apiKey) {
    // Fences are stripped although the prompt forbids them, since the JSON parser would reject a
    // reply that still has them.
    const QString text = GrammarPrompt::stripCodeFence(reply).trimmed();
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Unparsable text, a top level that is not an object and a missing key all give a value that
    // is not an array, so they share the failure path below.
    const QJsonValue list = document.isObject() ? document.object().value(QStringLiteral("translations")) : QJsonValue();
    if (list.isArray()) {
        TranslationResult result;
        bool allStrings = true;
        for (const QJsonValue& element : list.toArray()) {
            if (!element.isString()) {
                allStrings = false;
                break;
            }
            result.translations.append(element.toString());
        }
        if (allStrings)
            return result;
    }
    ProviderLog::line(QStringLiteral("ERROR: Translation JSON decode failed: ") + text, apiKey);
    return LLMError::invalidResponse();
}

// The schema enforces the key and the string elements that decode() tests for. Equal length is
// only requested in the description, as no item limits are set.
QJsonObject TranslationPrompt::responseSchema() {
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{{QStringLiteral("translations"),
                      QJsonObject{{QStringLiteral("type"), QStringLiteral("array")},
                                  {QStringLiteral("description"),
                                   QStringLiteral("Translated fragments in Simplified Chinese. Same length and order as input.")},
                                  {QStringLiteral("items"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}}}}}},
        {QStringLiteral("required"), QJsonArray{QStringLiteral("translations")}},
    };
}

} // namespace vontel::providers
