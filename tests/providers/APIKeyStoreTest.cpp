/*
 * Checks the store that keeps the providers' API keys together in one JSON object, with a fake
 * secret store underneath that records calls and can be told to fail. The object is read once and
 * then served from a cache, and a save writes the whole object back. Older items holding a single
 * key each are moved into the object when they are met. Much of the testing is about keeping
 * cache, object and older items in agreement when a step fails or two threads overlap.
 */
#include "providers/APIKeyStore.h"

#include "core/VontelLog.h"
#include "platform/fake/FakeSecretStore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace vontel::providers;
using vontel::VontelLog;
using vontel::platform::FakeSecretStore;

namespace {

// Account name under which the JSON object with the keys is stored.
const QString kObject = "llm_api_keys";

class APIKeyStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        VontelLog::redirectForTesting(dir.filePath("log"));
    }
    QString log() const {
        QFile f(dir.filePath("log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // A missing or unparsable item gives an empty object here, so tests that care whether the item
    // exists look at fake->items directly.
    QJsonObject storedObject() const { return QJsonDocument::fromJson(fake->items.value(kObject)).object(); }
    // The fake logs each call as operation and account, for example "read:llm_api_keys".
    int count(const QString& call) const { return int(fake->calls.count(call)); }

    QTemporaryDir dir;
    std::shared_ptr<FakeSecretStore> fake = std::make_shared<FakeSecretStore>();
    // Built from the member above, so fake must stay declared first. Each test starts with a new
    // store and an empty cache.
    APIKeyStore store{fake};
};

} // namespace

TEST_F(APIKeyStoreTest, NothingStoredReadsAsNoKeyAndWritesNothing) {
    for (LLMProviderKind kind : kAllLLMProviderKinds)
        EXPECT_EQ(store.loadAPIKey(kind), std::nullopt);
    EXPECT_TRUE(fake->items.isEmpty());
    EXPECT_EQ(count("read:" + kObject), 1); // the object is read once, then cached
    // Older items are named after the provider, as in "deepseek_api_key".
    EXPECT_EQ(store.legacyAccount(LLMProviderKind::deepseek), "deepseek_api_key");
}

TEST_F(APIKeyStoreTest, KeysAreKeptExactlyAndSavedAsOneObject) {
    EXPECT_TRUE(store.saveAPIKey("  sk-gem \n", LLMProviderKind::gemini));
    EXPECT_TRUE(store.saveAPIKey("first", LLMProviderKind::mimo));
    EXPECT_TRUE(store.saveAPIKey("second", LLMProviderKind::mimo));
    EXPECT_EQ(store.loadAPIKey(LLMProviderKind::gemini), "  sk-gem \n");
    EXPECT_EQ(store.loadAPIKey(LLMProviderKind::mimo), "second");
    // The second save for the same provider replaces the first, and the spaces and newline around
    // the other key survive in storage as well.
    EXPECT_EQ(storedObject(), QJsonObject({{"gemini", "  sk-gem \n"}, {"mimo", "second"}}));

    APIKeyStore fresh(fake); // a new run reads the item back
    EXPECT_EQ(fresh.loadAPIKey(LLMProviderKind::gemini), "  sk-gem \n");
}

TEST_F(APIKeyStoreTest, BlankKeyRemovesTheEntryAndTheLastRemovalDeletesTheItem) {
    ASSERT_TRUE(store.saveAPIKey("a", LLMProviderKind::gemini));
    ASSERT_TRUE(store.saveAPIKey("b", LLMProviderKind::custom));
    // A key made of white space only counts as blank. While another key remains, removing one
    // rewrites the object.
    EXPECT_TRUE(store.saveAPIKey(" \n\t", LLMProviderKind::gemini));
    EXPECT_EQ(store.loadAPIKey(LLMProviderKind::gemini), std::nullopt);
    EXPECT_EQ(storedObject(), QJsonObject({{"custom", "b"}}));
    EXPECT_TRUE(store.saveAPIKey("", LLMProviderKind::custom));
    // With no keys left the item itself is deleted; no empty object stays behind.
    EXPECT_FALSE(fake->items.contains(kObject));
}

TEST_F(APIKeyStoreTest, LegacyKeyIsMovedIntoTheObject) {
    // Three states side by side: a blank entry in the object, an older item with a key and an
    // older item that is empty. Only the second yields a key and only that item moves; the blank
    // entry reads as no key but stays in the object.
    fake->items.insert(kObject, R"({"gemini": ""})");
    fake->items.insert("mimo_api_key", "legacy-mimo");
    fake->items.insert("deepseek_api_key", "");
    EXPECT_EQ(store.loadAPIKey(LLMProviderKind::gemini), std::nullopt);
    EXPECT_EQ(store.loadAPIKey(LLMProviderKind::mimo), "legacy-mimo");
    EXPECT_EQ(store.loadAPIKey(LLMProviderKind::deepseek), std::nullopt);
    EXPECT_EQ(storedObject(), QJsonObject({{"gemini", ""}, {"mimo", "legacy-mimo"}}));
    EXPECT_FALSE(fake->items.contains("mimo_api_key"));
    EXPECT_TRUE(fake->items.contains("deepseek_api_key")); // an empty legacy item is neither copied nor moved
}

TEST_F(APIKeyStoreTest, RemovedKeyNeverComesBackFromALegacyItem) {
    struct Case {
        const char* name;
        // If false, the removal is the first thing the store is asked to do, so it has to deal
        // with the older item without a load having moved it.
        bool readFirst;
    };
    for (const Case c : {Case{"after migration", true}, Case{"before any read", false}}) {
        SCOPED_TRACE(c.name);
        auto fresh = std::make_shared<FakeSecretStore>();
        fresh->items.insert("gemini_api_key", "old");
        APIKeyStore keys(fresh);
        if (c.readFirst) {
            ASSERT_EQ(keys.loadAPIKey(LLMProviderKind::gemini), "old");
        }
        ASSERT_TRUE(keys.saveAPIKey("  ", LLMProviderKind::gemini));
        EXPECT_EQ(keys.loadAPIKey(LLMProviderKind::gemini), std::nullopt);
        // A new store with an empty cache shows that the key is gone from storage and not merely
        // from memory.
        EXPECT_EQ(APIKeyStore(fresh).loadAPIKey(LLMProviderKind::gemini), std::nullopt);
        EXPECT_TRUE(fresh->items.isEmpty());
    }
}

TEST_F(APIKeyStoreTest, MigrationThatCannotBeStoredKeepsTheLegacyItem) {
    fake->items.insert("deepseek_api_key", "legacy");
    fake->failWrites = true;
    // The key is still usable although it could not be moved. The older item is then its only
    // stored copy, so it must not be deleted before the object has been written.
    EXPECT_EQ(store.loadAPIKey(LLMProviderKind::deepseek), "legacy");
    EXPECT_TRUE(fake->items.contains("deepseek_api_key"));
    EXPECT_FALSE(log().contains("legacy"));
    fake->failWrites = false;
    // The failed move was not taken as final: this load tries again, writes the object and only
    // then may the older item go.
    EXPECT_EQ(store.loadAPIKey(LLMProviderKind::deepseek), "legacy");
    EXPECT_EQ(storedObject(), QJsonObject({{"deepseek", "legacy"}}));
    EXPECT_FALSE(fake->items.contains("deepseek_api_key"));
}

TEST_F(APIKeyStoreTest, ValueThatIsNotATextIsDroppedAndTheOthersSurvive) {
    fake->items.insert(kObject, R"({"gemini": "k1", "mimo": 5, "deepseek": "k3", "custom": null})");
    EXPECT_EQ(store.loadAPIKey(LLMProviderKind::gemini), "k1");
    EXPECT_EQ(store.loadAPIKey(LLMProviderKind::mimo), std::nullopt);
    // Saving writes the object back from what was understood: the number under "mimo" disappears,
    // the null under "custom" is replaced and the two valid keys stay.
    ASSERT_TRUE(store.saveAPIKey("k4", LLMProviderKind::custom));
    EXPECT_EQ(storedObject(), QJsonObject({{"gemini", "k1"}, {"deepseek", "k3"}, {"custom", "k4"}}));
}

TEST_F(APIKeyStoreTest, UnreadableObjectIsEmptyAndReplacedByTheNextSave) {
    // Three kinds of damage: no JSON at all, valid JSON that is an array instead of an object, and
    // bytes that are not UTF-8. The read itself succeeds in each case, which is why overwriting is
    // allowed here, unlike after a read that failed.
    for (const QByteArray& corrupt : {QByteArray("not json"), QByteArray(R"(["k"])"), QByteArray("\xff\xfe")}) {
        SCOPED_TRACE(corrupt.toStdString());
        auto fresh = std::make_shared<FakeSecretStore>();
        fresh->items.insert(kObject, corrupt);
        APIKeyStore keys(fresh);
        EXPECT_EQ(keys.loadAPIKey(LLMProviderKind::gemini), std::nullopt);
        ASSERT_TRUE(keys.saveAPIKey("k", LLMProviderKind::mimo));
        EXPECT_EQ(QJsonDocument::fromJson(fresh->items.value(kObject)).object(), QJsonObject({{"mimo", "k"}}));
    }
}

TEST_F(APIKeyStoreTest, FailedWriteIsReportedLoggedAndNotCached) {
    ASSERT_TRUE(store.saveAPIKey("sk-old-1234", LLMProviderKind::gemini));
    fake->failWrites = true;
    EXPECT_FALSE(store.saveAPIKey("sk-new-5678", LLMProviderKind::gemini));
    // The cache must keep what is really stored. Had it taken the new key, this run would use a
    // key that is gone after a restart.
    EXPECT_EQ(store.loadAPIKey(LLMProviderKind::gemini), "sk-old-1234");
    // Removing the only key goes through the store's remove call and not through a write, so it
    // needs a failure switch of its own.
    fake->failRemovals = true;
    EXPECT_FALSE(store.saveAPIKey("", LLMProviderKind::gemini)); // removing the last key deletes the item
    EXPECT_EQ(store.loadAPIKey(LLMProviderKind::gemini), "sk-old-1234");
    const QString text = log();
    EXPECT_TRUE(text.contains("] ERROR: ")) << text.toStdString();
    EXPECT_FALSE(text.contains("sk-new") || text.contains("sk-old")) << text.toStdString();
}

TEST_F(APIKeyStoreTest, StoreThatCannotBeReadIsAskedAgainAndNeverOverwritten) {
    fake->items.insert(kObject, R"({"gemini": "sk-kept"})");
    fake->failReads = true;
    EXPECT_EQ(store.loadAPIKey(LLMProviderKind::gemini), std::nullopt);
    // With the object unread, a save would write one holding "mimo" alone and wipe out the
    // "gemini" key, so it has to be refused.
    EXPECT_FALSE(store.saveAPIKey("sk-other", LLMProviderKind::mimo));
    EXPECT_EQ(storedObject(), QJsonObject({{"gemini", "sk-kept"}}));
    EXPECT_FALSE(log().contains("sk-"));
    fake->failReads = false;
    // A failed read is not cached as "no keys"; the next load asks again and finds the key.
    EXPECT_EQ(store.loadAPIKey(LLMProviderKind::gemini), "sk-kept");
    EXPECT_TRUE(store.saveAPIKey("sk-other", LLMProviderKind::mimo));
    EXPECT_EQ(storedObject(), QJsonObject({{"gemini", "sk-kept"}, {"mimo", "sk-other"}}));
}

TEST_F(APIKeyStoreTest, ChangesByAnotherProcessAreNotSeenDuringTheRun) {
    ASSERT_EQ(store.loadAPIKey(LLMProviderKind::gemini), std::nullopt);
    // Changes the item behind the store's back after its first read. The cached answer stands, and
    // the read count below confirms that storage was not asked again.
    fake->items.insert(kObject, R"({"gemini": "elsewhere"})");
    EXPECT_EQ(store.loadAPIKey(LLMProviderKind::gemini), std::nullopt);
    EXPECT_EQ(count("read:" + kObject), 1);
}

TEST_F(APIKeyStoreTest, ItemsThatAreNotUtf8ReadAsNone) {
    // 0xc3 opens a two-byte character, but 0x28 cannot be its second byte.
    fake->items.insert("custom_api_key", QByteArray("\xc3\x28"));
    // load() takes an account name and reads that item directly, while loadAPIKey() goes by
    // provider; both must refuse the damaged text.
    EXPECT_EQ(store.load("custom_api_key"), std::nullopt);
    EXPECT_EQ(store.loadAPIKey(LLMProviderKind::custom), std::nullopt);
    // A character cut at the end is no shorter key.
    fake->items.insert("mimo_api_key", QByteArray("sk-mimo\xe4\xb8"));
    EXPECT_EQ(store.load("mimo_api_key"), std::nullopt);
    EXPECT_EQ(store.loadAPIKey(LLMProviderKind::mimo), std::nullopt);
    fake->items.insert("x", QByteArray("caf\xc3\xa9"));
    EXPECT_EQ(store.load("x"), QString("café"));
}

TEST_F(APIKeyStoreTest, LegacyItemIsAskedForUntilItHasBeenSettled) {
    struct Case {
        const char* name;
        // An optional, because an absent item and an existing but empty one are separate cases.
        std::optional<QByteArray> legacy; // the mimo legacy item, none when absent
        bool failReads;
        // An answer of any kind settles the matter after one read. A store that does not answer
        // leaves it open, so three loads make three reads.
        int expectedReads; // legacy reads over three loads
    };
    const std::vector<Case> cases{
        {"absent", std::nullopt, false, 1},
        {"empty", QByteArray(""), false, 1},
        {"not UTF-8", QByteArray("\xc3\x28"), false, 1},
        {"moved into the object", QByteArray("legacy-mimo"), false, 1},
        {"store not answering", std::nullopt, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = std::make_shared<FakeSecretStore>();
        fresh->items.insert(kObject, R"({"gemini": "k"})");
        if (c.legacy)
            fresh->items.insert("mimo_api_key", *c.legacy);
        APIKeyStore keys(fresh);
        // Loaded before reads start to fail, so that the failure affects just the lookup of the
        // older item.
        ASSERT_EQ(keys.loadAPIKey(LLMProviderKind::gemini), "k"); // the object is in the cache
        fresh->failReads = c.failReads;
        for (int load = 0; load < 3; ++load)
            keys.loadAPIKey(LLMProviderKind::mimo);
        EXPECT_EQ(fresh->calls.count("read:mimo_api_key"), c.expectedReads);
    }
}

TEST_F(APIKeyStoreTest, AReadAheadThatLandsAfterASaveNeverDropsTheSavedKey) {
    struct Case {
        const char* name;
        QMap<QString, QByteArray> stored; // before the run
        // The read to hold back: either that of the object or, in the last case, that of the older
        // item being moved.
        QString heldRead;                 // the read-ahead's read that is still on its way back
        QJsonObject expected;             // once the read-ahead and two saves are done
    };
    const std::vector<Case> cases{
        {"nothing stored yet", {}, kObject, QJsonObject{{"gemini", "sk-first"}, {"mimo", "sk-second"}}},
        {"other keys stored",
         {{kObject, R"({"deepseek": "sk-kept"})"}},
         kObject,
         QJsonObject{{"deepseek", "sk-kept"}, {"gemini", "sk-first"}, {"mimo", "sk-second"}}},
        {"a legacy key being moved",
         {{"custom_api_key", "sk-legacy"}},
         "custom_api_key",
         QJsonObject{{"custom", "sk-legacy"}, {"gemini", "sk-first"}, {"mimo", "sk-second"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = std::make_shared<FakeSecretStore>();
        fresh->items = c.stored;
        APIKeyStore keys(fresh);

        // One promise reports that the read has been taken, the other lets it return, so the
        // overlap is forced and does not depend on timing.
        std::promise<void> readHeld;
        std::promise<void> releaseRead;
        std::shared_future<void> released = releaseRead.get_future().share();
        bool held = false;
        // Called by the fake on the thread that reads. It blocks only on the first matching read,
        // because a promise can be fulfilled once and later reads must pass freely.
        fresh->readTaken = [&](const QString& account) {
            if (held || account != c.heldRead)
                return;
            held = true;
            readHeld.set_value();
            released.wait();
        };
        std::thread readAhead([&] { keys.preloadAPIKeys(); });
        // The save starts only after the read-ahead is known to be stuck, so it is the read-ahead
        // that holds the old value.
        readHeld.get_future().wait();

        // The settings window saves a key while the read-ahead's answer is still on its way. A store
        // that lets the save through at once is given the time to finish it before the read lands.
        auto save = std::async(std::launch::async, [&] { return keys.saveAPIKey("sk-first", LLMProviderKind::gemini); });
        // The wait has a limit because a store that makes saves wait for the read-ahead cannot
        // finish until the read is released; waiting without one would deadlock.
        save.wait_for(std::chrono::milliseconds(200));
        releaseRead.set_value();
        readAhead.join();
        EXPECT_TRUE(save.get());
        // The hook refers to variables of this round, so it is removed before they go out of
        // scope.
        fresh->readTaken = nullptr;

        // The second save brings a stale cache to light. In the first case, a late empty answer
        // that replaced the cache would make this save write "mimo" alone and lose "sk-first".
        EXPECT_TRUE(keys.saveAPIKey("sk-second", LLMProviderKind::mimo));
        EXPECT_EQ(QJsonDocument::fromJson(fresh->items.value(kObject)).object(), c.expected);
        EXPECT_EQ(keys.loadAPIKey(LLMProviderKind::gemini), "sk-first");
    }
}
