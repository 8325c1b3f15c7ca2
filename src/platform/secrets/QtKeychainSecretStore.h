#pragma once

#include "platform/SecretStore.h"

#include <chrono>

namespace vontel::platform {

// The Secret Service through qtkeychain, never with its plaintext fallback. qtkeychain's jobs are
// asynchronous and bound to the thread that runs them, so every job of the process runs on one
// private worker thread while the caller waits on a future: the caller's event loop never spins.
class QtKeychainSecretStore : public SecretStore {
public:
    // How long a caller waits for the secret service before reporting a failure.
    static constexpr std::chrono::seconds kAnswerTimeout{60};

    explicit QtKeychainSecretStore(const QString& service);

    Result read(const QString& account) override;
    Result write(const QString& account, const QByteArray& data) override;
    Result remove(const QString& account) override;
    // Every collection of the Secret Service is unlocked; false without an answer.
    bool isUnlocked() override;

private:
    QString m_service;
};

} // namespace vontel::platform
