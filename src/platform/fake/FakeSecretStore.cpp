/*
 * Answers reads, writes and removals from an in-memory map. Each first sleeps for the scripted
 * delay, before taking the lock so that slow calls can overlap, then under the mutex notes itself
 * and either fails on request or touches the map.
 */
#include "FakeSecretStore.h"

#include <thread>

namespace vontel::platform {

namespace {
const QString kFailure = QStringLiteral("the fake store was told to fail");
}

bool FakeSecretStore::isUnlocked() {
    std::this_thread::sleep_for(answerDelay);
    return !locked;
}

SecretStore::Result FakeSecretStore::read(const QString& account) {
    std::this_thread::sleep_for(answerDelay);
    Result result;
    {
        std::lock_guard lock(m_mutex);
        calls << QStringLiteral("read:") + account;
        if (failReads) {
            result = {Status::failed, {}, kFailure};
        } else {
            const auto it = items.constFind(account);
            result = it == items.cend() ? Result{Status::notFound, {}, {}} : Result{Status::ok, *it, {}};
        }
    }
    // Called with the lock released and the result already copied: a write made meanwhile goes
    // through, and this read still returns the old data. Under the lock, a hook waiting for that
    // write would deadlock.
    if (readTaken)
        readTaken(account);
    return result;
}

SecretStore::Result FakeSecretStore::write(const QString& account, const QByteArray& data) {
    std::this_thread::sleep_for(answerDelay);
    std::lock_guard lock(m_mutex);
    calls << QStringLiteral("write:") + account;
    if (failWrites)
        return {Status::failed, {}, kFailure};
    items.insert(account, data);
    return {Status::ok, {}, {}};
}

SecretStore::Result FakeSecretStore::remove(const QString& account) {
    std::this_thread::sleep_for(answerDelay);
    std::lock_guard lock(m_mutex);
    calls << QStringLiteral("remove:") + account;
    if (failRemovals)
        return {Status::failed, {}, kFailure};
    // An account that was never stored is removed with ok too.
    items.remove(account);
    return {Status::ok, {}, {}};
}

} // namespace vontel::platform
