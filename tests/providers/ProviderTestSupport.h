#pragma once

// Helpers for the provider client tests: waiting for a call's result on the main thread, reading
// a stream to its end, and the log lines a call wrote.

#include "core/VontelLog.h"
#include "providers/LLMProvider.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace vontel::providers::test {

// Runs a one-result call and waits for its result.
template <typename T, typename Start>
LLMResult<T> await(Start start) {
    auto result = std::make_shared<std::optional<LLMResult<T>>>();
    auto count = std::make_shared<int>(0);
    // The handle is kept until the result is in: letting it go would cancel the call.
    const LLMCall call = start([result, count](LLMResult<T> r) {
        ++*count;
        result->emplace(std::move(r));
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, 15000));
    QTest::qWait(10);
    EXPECT_EQ(*count, 1) << "a call must deliver exactly once";
    if (!result->has_value())
        return LLMError::invalidResponse();
    return std::move(**result);
}

struct StreamOutcome {
    QStringList pieces;
    std::optional<LLMError> error;
    int ends = 0;
};

template <typename Start>
StreamOutcome readStream(Start start) {
    auto out = std::make_shared<StreamOutcome>();
    const LLMCall call = start(StreamHandlers{[out](const QString& piece) { out->pieces.append(piece); },
                         [out](const std::optional<LLMError>& error) {
                             ++out->ends;
                             out->error = error;
                         }});
    EXPECT_TRUE(QTest::qWaitFor([&] { return out->ends > 0; }, 15000));
    QTest::qWait(10);
    EXPECT_EQ(out->ends, 1);
    return *out;
}

// Points the log at a fresh file for the lifetime of the object.
class LogCapture {
public:
    LogCapture() { VontelLog::redirectForTesting(m_dir.filePath(QStringLiteral("test.log"))); }

    // The messages written so far, without their time stamps; a message may span several lines.
    QStringList lines() const {
        QFile file(m_dir.filePath(QStringLiteral("test.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        static const QRegularExpression stamp(QStringLiteral("(^|\\n)\\[\\d{4}-\\d\\d-\\d\\dT[^\\]\\n]*\\] "));
        QString text = QString::fromUtf8(file.readAll());
        if (text.endsWith(u'\n'))
            text.chop(1);
        QStringList messages = text.split(stamp);
        messages.removeAll(QString());
        return messages;
    }

private:
    QTemporaryDir m_dir;
};

inline QJsonObject jsonOf(const QByteArray& bytes) { return QJsonDocument::fromJson(bytes).object(); }

} // namespace vontel::providers::test
