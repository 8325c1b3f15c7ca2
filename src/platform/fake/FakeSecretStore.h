#pragma once

#include "platform/SecretStore.h"

#include <QMap>
#include <QStringList>

namespace vontel::platform {

// An in-memory secret store for tests. Each kind of operation can be made to fail, as a store
// whose daemon is gone or whose collection stays locked would.
class FakeSecretStore : public SecretStore {
public:
    Result read(const QString& account) override;
    Result write(const QString& account, const QByteArray& data) override;
    Result remove(const QString& account) override;
    bool isUnlocked() override { return !locked; }

    QMap<QString, QByteArray> items;
    bool failReads = false;
    bool failWrites = false;
    bool failRemovals = false;
    // Says that reads would bring up an unlock prompt.
    bool locked = false;
    // Every call, in order, as "read:account", "write:account" or "remove:account".
    QStringList calls;
};

} // namespace vontel::platform
