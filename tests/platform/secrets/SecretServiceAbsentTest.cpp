// Runs with a session bus address that leads nowhere: no Secret Service can be reached.
#include "platform/secrets/QtKeychainSecretStore.h"
#include "providers/APIKeyStore.h"

#include "core/VontelLog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using vontel::VontelLog;
using vontel::platform::QtKeychainSecretStore;
using vontel::platform::SecretStore;
using vontel::providers::APIKeyStore;
using vontel::providers::LLMProviderKind;

TEST(SecretServiceAbsent, EveryCallFailsClearly) {
    // Makes sure the test runs with the dead address and does not reach a real keyring.
    ASSERT_TRUE(qgetenv("DBUS_SESSION_BUS_ADDRESS").contains("nonexistent"));
    QtKeychainSecretStore store(QStringLiteral("com.vontel.test.absent"));
    // The three calls run in the listed order, and each must report "failed" rather than
    // "notFound": an unreachable service says nothing about whether a key exists.
    for (const SecretStore::Result& result :
         {store.read("llm_api_keys"), store.write("llm_api_keys", "sk-absent"), store.remove("llm_api_keys")}) {
        EXPECT_EQ(result.status, SecretStore::Status::failed);
        EXPECT_FALSE(result.failure.isEmpty());
        // Failure texts may end up in a log, so they must not quote the value being written.
        EXPECT_FALSE(result.failure.contains("sk-absent"));
    }
}

TEST(SecretServiceAbsent, KeyStoreReportsTheFailureAndNeverLogsTheKey) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    VontelLog::redirectForTesting(dir.filePath("log"));
    APIKeyStore keys(std::make_shared<QtKeychainSecretStore>(QStringLiteral("com.vontel.test.absent")));

    EXPECT_FALSE(keys.saveAPIKey("sk-absent-secret", LLMProviderKind::gemini));
    EXPECT_EQ(keys.loadAPIKey(LLMProviderKind::gemini), std::nullopt);
    // A blank key asks for removal, and that has to report the failure too instead of passing as
    // already done.
    EXPECT_FALSE(keys.saveAPIKey("", LLMProviderKind::gemini));

    QFile f(dir.filePath("log"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    // Shows that the failure was really logged; without it, the absence of the key below would
    // prove little.
    EXPECT_TRUE(log.contains("] ERROR: ")) << log.toStdString();
    EXPECT_FALSE(log.contains("sk-absent")) << log.toStdString();
}
