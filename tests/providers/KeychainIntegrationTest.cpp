// The API-key store over the session's real Secret Service (scripts/test-session).
#include "providers/APIKeyStore.h"
#include "providers/KeychainService.h"

#include "core/VontelLog.h"
#include "platform/secrets/QtKeychainSecretStore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>

using namespace vontel::providers;
using vontel::VontelLog;
using vontel::platform::QtKeychainSecretStore;
using vontel::platform::SecretStore;

namespace {

// The fixture keeps the keyring client separate from the store under test, so a test can plant
// items or inspect them behind the store's back. GoogleTest builds a new fixture for each test, so
// directory, log and service name are never carried over.
class KeychainIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, so no key is written without a session bus.
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) << "needs scripts/test-session";
        ASSERT_TRUE(dir.isValid());
        VontelLog::redirectForTesting(dir.filePath("log"));
    }
    void TearDown() override {
        // The service name is random, so no later run would find and clear leftovers. The list
        // holds the combined item and the single-key accounts.
        for (const char* account : {"llm_api_keys", "gemini_api_key", "mimo_api_key", "deepseek_api_key",
                                       "custom_api_key"})
            secrets->remove(account);
    }
    // A log that cannot be opened reads as empty text.
    QString log() const {
        QFile f(dir.filePath("log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Reads the keyring item directly, not through the store. Missing or unparsable data gives an
    // empty object, so a comparison fails instead of crashing.
    QJsonObject storedObject() { return QJsonDocument::fromJson(secrets->read("llm_api_keys").data).object(); }

    QTemporaryDir dir;
    // Its own service name per test: the tests run in parallel against one keyring.
    std::shared_ptr<QtKeychainSecretStore> secrets = std::make_shared<QtKeychainSecretStore>(
        "com.vontel.test." + QUuid::createUuid().toString(QUuid::WithoutBraces));
};

} // namespace

TEST_F(KeychainIntegrationTest, SaveReadBackAndRemove) {
    APIKeyStore store(secrets);
    EXPECT_EQ(store.loadAPIKey(LLMProviderKind::gemini), std::nullopt);
    EXPECT_EQ(secrets->read("llm_api_keys").status, SecretStore::Status::notFound); // reading creates nothing

    // The outer spaces must survive: a key that is not blank is stored exactly as given.
    ASSERT_TRUE(store.saveAPIKey(" sk-gemini-secret ", LLMProviderKind::gemini));
    ASSERT_TRUE(store.saveAPIKey("sk-deepseek-secret", LLMProviderKind::deepseek));
    // A second store object shows that the key comes from the keyring and not from the first
    // object's memory.
    EXPECT_EQ(APIKeyStore(secrets).loadAPIKey(LLMProviderKind::gemini), " sk-gemini-secret ");
    EXPECT_EQ(storedObject(), QJsonObject({{"gemini", " sk-gemini-secret "}, {"deepseek", "sk-deepseek-secret"}}));

    // Saving a blank key removes its entry, and a lone newline counts as blank. Once the last
    // entry goes, the whole item is deleted rather than left as an empty object.
    ASSERT_TRUE(store.saveAPIKey("", LLMProviderKind::gemini));
    ASSERT_TRUE(store.saveAPIKey("\n", LLMProviderKind::deepseek));
    EXPECT_EQ(secrets->read("llm_api_keys").status, SecretStore::Status::notFound);
    EXPECT_EQ(APIKeyStore(secrets).loadAPIKey(LLMProviderKind::deepseek), std::nullopt);
    EXPECT_FALSE(log().contains("sk-")) << log().toStdString();
}

TEST_F(KeychainIntegrationTest, LegacyItemIsMovedAndStaysRemoved) {
    // Plants a key under its own account. The first load finds it, moves it into the combined
    // object and deletes the old item.
    ASSERT_EQ(secrets->write("mimo_api_key", "sk-legacy-mimo").status, SecretStore::Status::ok);
    APIKeyStore store(secrets);
    EXPECT_EQ(store.loadAPIKey(LLMProviderKind::mimo), "sk-legacy-mimo");
    EXPECT_EQ(storedObject(), QJsonObject({{"mimo", "sk-legacy-mimo"}}));
    EXPECT_EQ(secrets->read("mimo_api_key").status, SecretStore::Status::notFound);

    ASSERT_TRUE(store.saveAPIKey(" ", LLMProviderKind::mimo));
    // If the old item had outlived the move, a fresh store would bring the removed key back here.
    EXPECT_EQ(APIKeyStore(secrets).loadAPIKey(LLMProviderKind::mimo), std::nullopt);
}

TEST_F(KeychainIntegrationTest, CorruptObjectKeepsItsValidEntries) {
    ASSERT_EQ(secrets->write("llm_api_keys", R"({"gemini": "sk-a", "mimo": 42, "custom": "sk-c"})").status,
              SecretStore::Status::ok);
    APIKeyStore store(secrets);
    EXPECT_EQ(store.loadAPIKey(LLMProviderKind::gemini), "sk-a");
    EXPECT_EQ(store.loadAPIKey(LLMProviderKind::mimo), std::nullopt);
    // Saving writes back only the entries that were readable, so the number under "mimo"
    // disappears while the two string entries stay.
    ASSERT_TRUE(store.saveAPIKey("sk-d", LLMProviderKind::deepseek));
    EXPECT_EQ(storedObject(), QJsonObject({{"gemini", "sk-a"}, {"custom", "sk-c"}, {"deepseek", "sk-d"}}));

    ASSERT_EQ(secrets->write("llm_api_keys", "{not json").status, SecretStore::Status::ok);
    // The item was replaced directly in the keyring, so a new store object is made to read it
    // afresh. Text that does not parse counts as no keys, and the next save replaces it whole.
    APIKeyStore afterCorruption(secrets);
    EXPECT_EQ(afterCorruption.loadAPIKey(LLMProviderKind::gemini), std::nullopt);
    ASSERT_TRUE(afterCorruption.saveAPIKey("sk-e", LLMProviderKind::custom));
    EXPECT_EQ(storedObject(), QJsonObject({{"custom", "sk-e"}}));
}

TEST(KeychainService, TheSharedStoreKeepsKeysUnderTheProgramsService) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) << "needs scripts/test-session";
    QtKeychainSecretStore programItems(APIKeyStore::kService);
    // This test uses the program's own service name. The fatal check stops it before the save
    // below could overwrite keys already kept there.
    ASSERT_EQ(programItems.read(APIKeyStore::kKeysAccount).status, SecretStore::Status::notFound);

    ASSERT_TRUE(KeychainService::saveAPIKey("sk-shared", LLMProviderKind::custom));
    EXPECT_EQ(KeychainService::loadAPIKey(LLMProviderKind::custom), "sk-shared");
    EXPECT_EQ(QJsonDocument::fromJson(programItems.read(APIKeyStore::kKeysAccount).data).object(),
              QJsonObject({{"custom", "sk-shared"}}));

    // Also the clean-up: the checks since the save are non-fatal, so this removal runs even when
    // one of them fails.
    ASSERT_TRUE(KeychainService::saveAPIKey("", LLMProviderKind::custom));
    EXPECT_EQ(programItems.read(APIKeyStore::kKeysAccount).status, SecretStore::Status::notFound);
}
