#include "providers/StreamLineParser.h"

// Event lines arrive by the thousand in a long reply; a DOM parse with Qt's JSON classes costs
// several allocations per value and would make the reader the slowest link. RapidJSON parses a
// line into one reused pool, iteratively, so deep input cannot exhaust the stack.
#include "providers/JsonLineStack.h"

#include <rapidjson/document.h>

#include <optional>

namespace vontel::providers {

namespace {

constexpr QByteArrayView kDataPrefix("data:");
constexpr QByteArrayView kDoneMarker("[DONE]");
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag;

using Value = rapidjson::Value;
using Document = rapidjson::GenericDocument<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>, JsonLineStackAllocator>;

bool isHorizontalSpace(char c) { return c == ' ' || c == '\t'; }

// The payload of a "data:" line with spaces and tabs trimmed at both ends; none for other lines.
std::optional<QByteArrayView> payloadOf(QByteArrayView line) {
    if (!line.startsWith(kDataPrefix))
        return std::nullopt;
    QByteArrayView payload = line.sliced(kDataPrefix.size());
    while (!payload.isEmpty() && isHorizontalSpace(payload.front()))
        payload = payload.sliced(1);
    while (!payload.isEmpty() && isHorizontalSpace(payload.back()))
        payload.chop(1);
    return payload;
}

// Strings keep their raw bytes; a broken UTF-8 sequence becomes U+FFFD here, as it would have in
// text decoded before parsing.
QString textOf(const Value& string) {
    return QString::fromUtf8(string.GetString(), qsizetype(string.GetStringLength()));
}

const Value* member(const Value& object, const char* name) {
    const auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

bool isArrayOfObjects(const Value* value) {
    if (!value || !value->IsArray())
        return false;
    for (const Value& element : value->GetArray()) {
        if (!element.IsObject())
            return false;
    }
    return true;
}

std::optional<QString> errorMessageOf(const Value& object) {
    const Value* error = member(object, "error");
    if (!error || !error->IsObject())
        return std::nullopt;
    const Value* message = member(*error, "message");
    if (!message || !message->IsString())
        return std::nullopt;
    return textOf(*message);
}

// The "text" members of an array of objects, joined in order without separator.
StreamLineResult joinedTexts(const Value& parts) {
    QString joined;
    for (const Value& part : parts.GetArray()) {
        const Value* text = member(part, "text");
        if (text && text->IsString())
            joined += textOf(*text);
    }
    return joined.isEmpty() ? StreamLineResult::ignore() : StreamLineResult::chunk(std::move(joined));
}

// The first element of a member that must be a non-empty array of objects.
const Value* firstObjectOf(const Value& object, const char* name) {
    const Value* array = member(object, name);
    if (!isArrayOfObjects(array) || array->Empty())
        return nullptr;
    return &(*array)[0];
}

StreamLineResult openAIText(const Value& object) {
    const Value* choice = firstObjectOf(object, "choices");
    if (!choice)
        return StreamLineResult::ignore();
    const Value* delta = member(*choice, "delta");
    if (!delta || !delta->IsObject())
        return StreamLineResult::ignore();
    const Value* content = member(*delta, "content");
    if (content && content->IsString())
        return StreamLineResult::chunk(textOf(*content));
    if (isArrayOfObjects(content))
        return joinedTexts(*content);
    return StreamLineResult::ignore();
}

StreamLineResult geminiText(const Value& object) {
    const Value* candidate = firstObjectOf(object, "candidates");
    if (!candidate)
        return StreamLineResult::ignore();
    const Value* content = member(*candidate, "content");
    if (!content || !content->IsObject())
        return StreamLineResult::ignore();
    const Value* parts = member(*content, "parts");
    if (!isArrayOfObjects(parts))
        return StreamLineResult::ignore();
    return joinedTexts(*parts);
}

template <typename Extract>
StreamLineResult parseLine(QByteArrayView line, bool hasDoneMarker, Extract extract) {
    const std::optional<QByteArrayView> payload = payloadOf(line);
    if (!payload)
        return StreamLineResult::ignore();
    if (hasDoneMarker && *payload == kDoneMarker)
        return StreamLineResult::finish();

    Document document;
    document.Parse<kParseFlags>(payload->data(), size_t(payload->size()));
    if (document.HasParseError() || !document.IsObject())
        return StreamLineResult::ignore();
    if (std::optional<QString> message = errorMessageOf(document))
        return StreamLineResult::error(std::move(*message));
    return extract(document);
}

} // namespace

StreamLineResult StreamLineParser::parseOpenAILine(QByteArrayView line) {
    return parseLine(line, true, openAIText);
}

StreamLineResult StreamLineParser::parseGeminiLine(QByteArrayView line) {
    return parseLine(line, false, geminiText);
}

} // namespace vontel::providers
