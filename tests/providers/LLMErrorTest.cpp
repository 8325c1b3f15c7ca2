/*
 * These tests check how an LLMError is built, compared and turned into text for the user. The
 * factories set a kind and, for some kinds, a payload, and localizedDescription() combines these
 * with the string table in the current interface language. Network codes take one of two paths: a
 * time-out becomes its own kind, while the other codes tested are described and wrapped in the
 * general network message.
 */
#include "providers/LLMError.h"

#include "core/Localization.h"

#include <gtest/gtest.h>

using namespace vontel::providers;
using vontel::L;

TEST(LLMError, DescriptionsComeFromTheStringTable) {
    struct Case {
        const char* name;
        LLMError error;
        QString expected;
    };
    const std::vector<Case> cases{
        {"apiError", LLMError::apiError("Quota exceeded"), L("error.apiError", QString("Quota exceeded"))},
        {"noAPIKey", LLMError::noAPIKey(), L("error.noAPIKey")},
        {"invalidResponse", LLMError::invalidResponse(), L("error.invalidResponse")},
        {"timedOut", LLMError::timedOut(), L("error.timedOut")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = c.error.localizedDescription();
        EXPECT_EQ(text, c.expected);
        // The expected text comes from the same table, so a missing entry could match on both
        // sides. A text that is still a key gives it away.
        EXPECT_FALSE(text.startsWith("error.")) << "missing from the string table: " << text.toStdString();
    }
    EXPECT_TRUE(LLMError::apiError("Quota exceeded").localizedDescription().contains("Quota exceeded"));
}

TEST(LLMError, TimeOutShowsOnlyTheTimeOutMessage) {
    // The time-out code yields the same kind as timedOut(), without the network wording around it.
    const LLMError error = LLMError::networkError(QNetworkReply::TimeoutError);
    EXPECT_TRUE(error.isTimedOut());
    EXPECT_EQ(error.localizedDescription(), L("error.timedOut"));
}

TEST(LLMError, OtherNetworkFailuresShowTheNetworkMessageWithADescription) {
    for (auto code : {QNetworkReply::ConnectionRefusedError, QNetworkReply::HostNotFoundError,
                      QNetworkReply::OperationCanceledError, QNetworkReply::SslHandshakeFailedError,
                      QNetworkReply::UnknownNetworkError}) {
        SCOPED_TRACE(int(code));
        const LLMError error = LLMError::networkError(code);
        EXPECT_FALSE(error.isTimedOut());
        const QString description = LLMError::networkErrorDescription(code);
        // Needed for the last check in this loop to mean anything, because every string contains
        // the empty one.
        EXPECT_FALSE(description.isEmpty());
        EXPECT_EQ(error.localizedDescription(), L("error.networkError", description));
        EXPECT_TRUE(error.localizedDescription().contains(description));
    }
    EXPECT_NE(LLMError::networkErrorDescription(QNetworkReply::ConnectionRefusedError),
              LLMError::networkErrorDescription(QNetworkReply::HostNotFoundError));
}

TEST(LLMError, EqualityFollowsKindAndPayload) {
    EXPECT_EQ(LLMError::apiError("a"), LLMError::apiError("a"));
    EXPECT_NE(LLMError::apiError("a"), LLMError::apiError("b"));
    EXPECT_NE(LLMError::networkError(QNetworkReply::HostNotFoundError), LLMError::timedOut());
    EXPECT_EQ(LLMError::noAPIKey().kind(), LLMError::Kind::noAPIKey);
    EXPECT_EQ(LLMError::apiError("m").message(), "m");
}

TEST(LLMError, NetworkDescriptionFollowsTheInterfaceLanguage) {
    vontel::Localization::apply(vontel::AppLanguage::zhHans);
    const QString refused = LLMError::networkErrorDescription(QNetworkReply::ConnectionRefusedError);
    const QString other = LLMError::networkErrorDescription(QNetworkReply::UnknownServerError);
    // The language is global to the process, so it is set back before anything is checked. The
    // texts above were already taken in Chinese.
    vontel::Localization::apply(vontel::AppLanguage::system);
    EXPECT_EQ(refused, QStringLiteral("连接被拒绝。"));
    // A code without its own wording falls back to a general sentence that carries the number,
    // here 499.
    EXPECT_EQ(other, QStringLiteral("请求失败（代码 %1）。").arg(int(QNetworkReply::UnknownServerError)));
    // Expects English, so the system setting must resolve to English where the tests run.
    EXPECT_EQ(LLMError::networkErrorDescription(QNetworkReply::ConnectionRefusedError), "The connection was refused.");
}
