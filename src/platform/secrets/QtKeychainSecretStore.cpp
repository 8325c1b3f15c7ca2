#include "QtKeychainSecretStore.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringDecoder>
#include <QThread>

#include <future>
#include <mutex>
#include <optional>

namespace vontel::platform {

namespace {

enum class Operation { read, write, remove };

// An object on the one thread on which every qtkeychain job of the process runs. The thread is
// stopped when the application object goes away.
QObject* keychainWorker() {
    static std::mutex mutex;
    static QThread* thread = nullptr;
    static QObject* worker = nullptr;
    std::lock_guard lock(mutex);
    if (!thread) {
        thread = new QThread;
        thread->setObjectName(QStringLiteral("SecretStore"));
        worker = new QObject;
        worker->moveToThread(thread);
        thread->start();
        qAddPostRoutine([] {
            std::lock_guard lock(mutex);
            if (!thread)
                return;
            thread->quit();
            thread->wait();
            delete worker;
            delete thread;
            worker = nullptr;
            thread = nullptr;
        });
    }
    return worker;
}

QString describe(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError: return {};
    case QKeychain::EntryNotFound: return QStringLiteral("the item does not exist");
    case QKeychain::CouldNotDeleteEntry: return QStringLiteral("the item could not be deleted");
    case QKeychain::AccessDeniedByUser: return QStringLiteral("access was refused by the user");
    case QKeychain::AccessDenied: return QStringLiteral("access was denied (the keyring may be locked)");
    case QKeychain::NoBackendAvailable: return QStringLiteral("no secret service is available");
    case QKeychain::NotImplemented: return QStringLiteral("the secret service does not support this operation");
    case QKeychain::OtherError: return QStringLiteral("the secret service failed (it may not be running)");
    }
    return QStringLiteral("the secret service failed");
}

const QString kSecretService = QStringLiteral("org.freedesktop.secrets");
// A question the program asks on its own, not one a user waits on: a store that hangs is not waited for.
constexpr int kPropertyTimeoutMs = 1000;

std::optional<QVariant> secretProperty(const QString& path, const QString& interface, const QString& name) {
    QDBusMessage get = QDBusMessage::createMethodCall(kSecretService, path,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << interface << name;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, kPropertyTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
}

SecretStore::Result runJob(Operation operation, const QString& service, const QString& account,
                           const QByteArray& data) {
    if (!QCoreApplication::instance())
        return {SecretStore::Status::failed, {}, QStringLiteral("no application object")};
    auto promise = std::make_shared<std::promise<SecretStore::Result>>();
    std::future<SecretStore::Result> answer = promise->get_future();
    // The job is created on the worker thread so that it and qtkeychain's own executor live there.
    auto start = [operation, service, account, data, promise] {
        QKeychain::Job* job = nullptr;
        switch (operation) {
        case Operation::read: job = new QKeychain::ReadPasswordJob(service); break;
        case Operation::write: {
            // Text stays text in the keyring, so other Secret Service clients show it as it is.
            // write() has already refused bytes that are not text.
            auto* write = new QKeychain::WritePasswordJob(service);
            write->setTextData(QString::fromUtf8(data));
            job = write;
            break;
        }
        case Operation::remove: job = new QKeychain::DeletePasswordJob(service); break;
        }
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(account);
        QObject::connect(job, &QKeychain::Job::finished, job, [operation, promise](QKeychain::Job* finished) {
            SecretStore::Result result;
            const QKeychain::Error error = finished->error();
            if (error == QKeychain::NoError) {
                result.status = SecretStore::Status::ok;
                if (operation == Operation::read)
                    result.data = static_cast<QKeychain::ReadPasswordJob*>(finished)->binaryData();
            } else if (error == QKeychain::EntryNotFound) {
                result.status = operation == Operation::remove ? SecretStore::Status::ok : SecretStore::Status::notFound;
            } else {
                result.status = SecretStore::Status::failed;
                result.failure = describe(error);
            }
            promise->set_value(std::move(result));
        });
        job->start();
    };
    QMetaObject::invokeMethod(keychainWorker(), start, Qt::QueuedConnection);
    if (answer.wait_for(QtKeychainSecretStore::kAnswerTimeout) != std::future_status::ready)
        return {SecretStore::Status::failed, {}, QStringLiteral("the secret service did not answer in time")};
    return answer.get();
}

} // namespace

QtKeychainSecretStore::QtKeychainSecretStore(const QString& service) : m_service(service) {}

SecretStore::Result QtKeychainSecretStore::read(const QString& account) {
    return runJob(Operation::read, m_service, account, {});
}

SecretStore::Result QtKeychainSecretStore::write(const QString& account, const QByteArray& data) {
    // qtkeychain keeps binary data in an item of its own type beside a text item of the same
    // account, and a read may then find either: only text is ever written.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(data);
    if (decoder.hasError())
        return {Status::failed, {}, QStringLiteral("the secret is not UTF-8 text")};
    return runJob(Operation::write, m_service, account, data);
}

SecretStore::Result QtKeychainSecretStore::remove(const QString& account) {
    return runJob(Operation::remove, m_service, account, {});
}

bool QtKeychainSecretStore::isUnlocked() {
    // A read of an item in a locked collection would bring up the unlock prompt.
    const std::optional<QVariant> collections = secretProperty(
        QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
        QStringLiteral("Collections"));
    if (!collections)
        return false;
    QList<QDBusObjectPath> paths;
    collections->value<QDBusArgument>() >> paths;
    for (const QDBusObjectPath& path : std::as_const(paths)) {
        const std::optional<QVariant> locked =
            secretProperty(path.path(), QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked"));
        if (!locked || locked->toBool())
            return false;
    }
    return true;
}

std::unique_ptr<SecretStore> createSystemSecretStore(const QString& service) {
    return std::make_unique<QtKeychainSecretStore>(service);
}

} // namespace vontel::platform
