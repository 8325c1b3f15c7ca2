#include "APIKeyStore.h"

#include "core/VontelLog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace vontel::providers {

using platform::SecretStore;

namespace {

void logFailure(const QString& what, const SecretStore::Result& result) {
    VontelLog::log(QStringLiteral("ERROR: ") + what + QStringLiteral(": ") + result.failure);
}

} // namespace

APIKeyStore::APIKeyStore(std::shared_ptr<platform::SecretStore> store) : m_store(std::move(store)) {}

APIKeyStore& APIKeyStore::shared() {
    static APIKeyStore store(platform::createSystemSecretStore(QString::fromLatin1(kService)));
    return store;
}

QString APIKeyStore::legacyAccount(LLMProviderKind kind) {
    return rawValue(kind) + QString::fromLatin1(kLegacyAccountSuffix);
}

std::optional<QString> APIKeyStore::load(const QString& account) { return text(account, m_store->read(account)); }

std::optional<QString> APIKeyStore::text(const QString& account, const SecretStore::Result& result) {
    if (result.status == SecretStore::Status::failed) {
        logFailure(QStringLiteral("Failed to read keychain item ") + account, result);
        return std::nullopt;
    }
    if (result.status != SecretStore::Status::ok)
        return std::nullopt;
    // Stateless: a sequence cut at the end is an error, not state kept for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(result.data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool APIKeyStore::save(const QString& account, const QString& value) {
    const SecretStore::Result result = m_store->write(account, value.toUtf8());
    if (result.status != SecretStore::Status::ok) {
        logFailure(QStringLiteral("Failed to write keychain item ") + account, result);
        return false;
    }
    return true;
}

bool APIKeyStore::remove(const QString& account) {
    const SecretStore::Result result = m_store->remove(account);
    if (result.status == SecretStore::Status::failed) {
        logFailure(QStringLiteral("Failed to delete keychain item ") + account, result);
        return false;
    }
    return true;
}

std::optional<APIKeyStore::Keys> APIKeyStore::loadAPIKeys() {
    if (m_cache)
        return m_cache;
    const QString account = QString::fromLatin1(kKeysAccount);
    const SecretStore::Result result = m_store->read(account);
    if (result.status == SecretStore::Status::failed) {
        logFailure(QStringLiteral("Failed to read keychain item ") + account, result);
        return std::nullopt;
    }
    Keys keys;
    if (result.status == SecretStore::Status::ok) {
        // Entries whose value is not a text are dropped one by one; the others stay usable.
        const QJsonDocument document = QJsonDocument::fromJson(result.data);
        const QJsonObject object = document.object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.value().isString())
                keys.insert(it.key(), it.value().toString());
        }
    }
    m_cache = keys;
    return keys;
}

bool APIKeyStore::saveAPIKeys(const Keys& keys) {
    bool stored = false;
    if (keys.isEmpty()) {
        stored = remove(QString::fromLatin1(kKeysAccount));
    } else {
        QJsonObject object;
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            object.insert(it.key(), it.value());
        stored = save(QString::fromLatin1(kKeysAccount),
                      QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    }
    if (stored)
        m_cache = keys;
    return stored;
}

bool APIKeyStore::preloadAPIKeys() {
    if (!m_store->isUnlocked())
        return false;
    for (LLMProviderKind kind : kAllLLMProviderKinds)
        loadAPIKey(kind);
    return true;
}

std::optional<QString> APIKeyStore::loadAPIKey(LLMProviderKind kind) {
    std::lock_guard lock(m_keysMutex);
    const QString raw = rawValue(kind);
    std::optional<Keys> keys = loadAPIKeys();
    if (keys) {
        const QString key = keys->value(raw);
        if (!key.isEmpty())
            return key;
    }
    if (isLegacyDone(raw))
        return std::nullopt;
    const SecretStore::Result result = m_store->read(legacyAccount(kind));
    const std::optional<QString> legacy = text(legacyAccount(kind), result);
    if (!legacy || legacy->isEmpty()) {
        // A store that failed to answer is asked again next time.
        if (result.status != SecretStore::Status::failed)
            setLegacyDone(raw);
        return std::nullopt;
    }
    // Moved, not copied: once the object holds the key, the old item goes, so a key the user
    // removes later cannot come back from it. Without a readable object nothing is moved.
    if (keys) {
        keys->insert(raw, *legacy);
        if (saveAPIKeys(*keys) && remove(legacyAccount(kind)))
            setLegacyDone(raw);
    }
    return legacy;
}

bool APIKeyStore::saveAPIKey(const QString& key, LLMProviderKind kind) {
    std::lock_guard lock(m_keysMutex);
    std::optional<Keys> keys = loadAPIKeys();
    if (!keys) {
        // Writing without the stored object would drop the other kinds' keys.
        VontelLog::log(QStringLiteral("ERROR: API key for ") + rawValue(kind) +
                       QStringLiteral(" not saved: the stored keys could not be read"));
        return false;
    }
    const QString raw = rawValue(kind);
    if (key.trimmed().isEmpty())
        keys->remove(raw);
    else
        keys->insert(raw, key);
    if (!saveAPIKeys(*keys)) {
        VontelLog::log(QStringLiteral("ERROR: API key for ") + rawValue(kind) + QStringLiteral(" not saved"));
        return false;
    }
    // An item of the older layout would otherwise bring a removed key back at the next read.
    if (remove(legacyAccount(kind)))
        setLegacyDone(raw);
    return true;
}

} // namespace vontel::providers
