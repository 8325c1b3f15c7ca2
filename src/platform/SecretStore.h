#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace vontel::platform {

// The secrets (generic passwords) of one service in the desktop's secret store, by account name.
// Every call blocks the calling thread until the store has answered; no call re-enters the
// caller's event loop. A failure says what went wrong in words built from the kind of failure,
// never from the secret.
class SecretStore {
public:
    enum class Status { ok, notFound, failed };

    struct Result {
        Status status = Status::failed;
        QByteArray data;  // the secret, for a read that found it
        QString failure;  // why, for status failed
    };

    virtual ~SecretStore() = default;

    virtual Result read(const QString& account) = 0;
    // Creates the item or replaces its data, which must be UTF-8 text.
    virtual Result write(const QString& account, const QByteArray& data) = 0;
    // Removing an item that does not exist is not a failure.
    virtual Result remove(const QString& account) = 0;
    // Whether a read can be answered without asking the user to unlock the store.
    virtual bool isUnlocked() = 0;
};

// The desktop's secret store (the Secret Service) for one service name.
std::unique_ptr<SecretStore> createSystemSecretStore(const QString& service);

} // namespace vontel::platform
