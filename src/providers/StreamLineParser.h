#pragma once

#include <QByteArrayView>
#include <QString>

namespace vontel::providers {

// What one server-sent-event line carried.
struct StreamLineResult {
    enum class Kind {
        chunk,  // `text` is the line's text (may be empty)
        ignore, // nothing usable; go on with the next line
        finish, // the end marker: stop reading, end normally
        error,  // the line held an error object: end with an API error whose message is `text`
    };
    Kind kind = Kind::ignore;
    QString text;

    static StreamLineResult chunk(QString text) { return {Kind::chunk, std::move(text)}; }
    static StreamLineResult ignore() { return {}; }
    static StreamLineResult finish() { return {Kind::finish, {}}; }
    static StreamLineResult error(QString message) { return {Kind::error, std::move(message)}; }

    bool operator==(const StreamLineResult&) const = default;
};

// The two event-line formats: chat-completions deltas and Gemini candidates. A line is its UTF-8
// bytes without the terminator. Pure functions; any thread.
class StreamLineParser {
public:
    static StreamLineResult parseOpenAILine(QByteArrayView line);
    static StreamLineResult parseGeminiLine(QByteArrayView line);
};

} // namespace vontel::providers
