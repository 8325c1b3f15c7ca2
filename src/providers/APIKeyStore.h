#pragma once

#include "platform/SecretStore.h"
#include "providers/LLMProviderKind.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace vontel::providers {

// The users' API keys: one secret item holding a JSON object from provider kind to key, cached
// for the run, plus the per-kind items of the older layout, which are moved into the object once
// read. Keys are kept exactly as given. A key never appears in a log line or a failure text.
// The calls block while the secret store answers. Loads and saves of the keys run one at a time, so
// the read-ahead on a worker thread can never put keys it read before a save over the saved ones.
class APIKeyStore {
public:
    static constexpr const char* kService = "com.vontel.app";
    static constexpr const char* kKeysAccount = "llm_api_keys";
    static constexpr const char* kLegacyAccountSuffix = "_api_key";

    explicit APIKeyStore(std::shared_ptr<platform::SecretStore> store);

    // The store over the desktop's secret service that the whole program shares.
    static APIKeyStore& shared();

    // The kind's key; none when missing or empty.
    std::optional<QString> loadAPIKey(LLMProviderKind kind);
    // Stores the key, or removes the kind's key when it is only white space. True when the secret
    // store took the change; on false the failure has been logged and the cache is unchanged.
    bool saveAPIKey(const QString& key, LLMProviderKind kind);
    // Reads every kind's key into the cache ahead of its first use, unless the secret store would
    // ask the user to unlock it first; true when the keys were read.
    bool preloadAPIKeys();

    // One item's data as UTF-8 text; none when missing, unreadable or not UTF-8.
    std::optional<QString> load(const QString& account);
    bool save(const QString& account, const QString& value);
    bool remove(const QString& account);

    static QString legacyAccount(LLMProviderKind kind);

private:
    using Keys = QHash<QString, QString>;

    // The cached object; read from the store once. Callers hold m_keysMutex. A store that fails to answer is asked again
    // next time (nullopt), so a passing failure never hides or overwrites the stored keys.
    std::optional<Keys> loadAPIKeys();
    bool saveAPIKeys(const Keys& keys);
    std::optional<QString> text(const QString& account, const platform::SecretStore::Result& result);

    // The list of configured providers asks for every kind's key each time the panel opens, and
    // each kind without a key would otherwise cost a round trip to the secret service on the way
    // to the screen. A legacy item that held nothing to move, or was moved, is not asked again.
    bool isLegacyDone(const QString& raw) const { return m_legacyDone.contains(raw); }
    void setLegacyDone(const QString& raw) { m_legacyDone.insert(raw); }

    std::shared_ptr<platform::SecretStore> m_store;
    // Held for a whole load or save of the keys; guards the cache and the legacy set.
    std::mutex m_keysMutex;
    std::optional<Keys> m_cache;
    QSet<QString> m_legacyDone;
};

} // namespace vontel::providers
