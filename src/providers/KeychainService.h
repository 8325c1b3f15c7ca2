#pragma once

#include "providers/APIKeyStore.h"

namespace vontel::providers {

// The program's API-key store as one set of static calls over APIKeyStore::shared(). Main thread.
class KeychainService {
public:
    static std::optional<QString> loadAPIKey(LLMProviderKind kind) { return APIKeyStore::shared().loadAPIKey(kind); }
    // True when the key was stored (or removed); false after a logged failure of the secret store.
    static bool saveAPIKey(const QString& key, LLMProviderKind kind) {
        return APIKeyStore::shared().saveAPIKey(key, kind);
    }
    static std::optional<QString> load(const QString& account) { return APIKeyStore::shared().load(account); }
    static bool save(const QString& account, const QString& value) {
        return APIKeyStore::shared().save(account, value);
    }
    static bool remove(const QString& account) { return APIKeyStore::shared().remove(account); }
};

} // namespace vontel::providers
