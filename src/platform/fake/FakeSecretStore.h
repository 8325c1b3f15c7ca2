#pragma once

#include "platform/SecretStore.h"

#include <QMap>
#include <QStringList>

#include <chrono>
#include <functional>
#include <mutex>

namespace vontel::platform {

// An in-memory secret store for tests. Each kind of operation can be made to fail, as a store
// whose daemon is gone or whose collection stays locked would, or to take its time. Its calls may come
// from any thread; the fields are read and set by the test while no call runs.
class FakeSecretStore : public SecretStore {
public:
    Result read(const QString& account) override;
    Result write(const QString& account, const QByteArray& data) override;
    Result remove(const QString& account) override;
    bool isUnlocked() override;

    QMap<QString, QByteArray> items;
    bool failReads = false;
    bool failWrites = false;
    bool failRemovals = false;
    // Says that reads would bring up an unlock prompt.
    bool locked = false;
    // How long each call blocks its caller before answering, as a slow secret service does.
    std::chrono::milliseconds answerDelay{0};
    // Runs on the reading thread once a read has taken the stored data and before it answers, so a
    // test can hold a read that is on its way back while other calls go on.
    std::function<void(const QString& account)> readTaken;
    // Every call, in order, as "read:account", "write:account" or "remove:account".
    QStringList calls;

private:
    std::mutex m_mutex;
};

} // namespace vontel::platform
