/*
 * Runs the keychain-backed secret store against the Secret Service of the test session. Values are
 * written, read, replaced and removed through the store, and then looked for from outside it, with
 * a separate command-line client and by searching the home folder. Each test removes the items it
 * stored, and the random service names keep tests from meeting each other's items.
 */
#include "platform/secrets/QtKeychainSecretStore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include "TestEnvironment.h"

using vontel::platform::QtKeychainSecretStore;
using vontel::platform::SecretStore;

namespace {

// Each test gets its own service name: the tests run in parallel against one keyring.
QString uniqueService() {
    return QStringLiteral("com.vontel.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Reads each file under the test home in full, hidden ones and subfolders included, and stops at
// the first hit. Files that cannot be opened are passed over.
bool homeContains(const QByteArray& needle) {
    QDirIterator it(vontel::test::testHome(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle))
            return true;
    }
    return false;
}

} // namespace

TEST(QtKeychainSecretStore, WriteReadReplaceAndRemove) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) << "needs scripts/test-session";
    QtKeychainSecretStore store(uniqueService());
    // The escaped bytes are two complete three-byte UTF-8 characters, so the value is valid text
    // beyond ASCII. The random part makes a hit in the home folder search mean this very secret.
    const QByteArray secret = "sk-live-\xe5\xaf\x86\xe9\x92\xa5-" + QUuid::createUuid().toByteArray();

    // A missing item has a status of its own, distinct from a failed call, so callers can tell "no
    // key yet" from "could not look".
    EXPECT_EQ(store.read("llm_api_keys").status, SecretStore::Status::notFound);
    const SecretStore::Result written = store.write("llm_api_keys", secret);
    ASSERT_EQ(written.status, SecretStore::Status::ok) << written.failure.toStdString();
    SecretStore::Result read = store.read("llm_api_keys");
    ASSERT_EQ(read.status, SecretStore::Status::ok) << read.failure.toStdString();
    EXPECT_EQ(read.data, secret);

    ASSERT_EQ(store.write("llm_api_keys", "replaced").status, SecretStore::Status::ok);
    EXPECT_EQ(store.read("llm_api_keys").data, "replaced");
    // Bytes that are not whole UTF-8 text (a character cut at the end included) are refused and
    // the stored value stays as it was, neither shortened nor shadowed by a second item.
    for (const QByteArray& bytes : {QByteArray("\xff\xfe-raw"), QByteArray("sk-cut\xe5\xaf")}) {
        // The first value starts with bytes that cannot occur in UTF-8; the second ends after two
        // bytes of a three-byte character.
        SCOPED_TRACE(bytes.toHex().toStdString());
        const SecretStore::Result refused = store.write("llm_api_keys", bytes);
        EXPECT_EQ(refused.status, SecretStore::Status::failed);
        EXPECT_FALSE(refused.failure.isEmpty());
        EXPECT_EQ(store.read("llm_api_keys").data, "replaced");
    }
    EXPECT_EQ(store.read("gemini_api_key").status, SecretStore::Status::notFound); // accounts are separate

    EXPECT_EQ(store.remove("llm_api_keys").status, SecretStore::Status::ok);
    EXPECT_EQ(store.read("llm_api_keys").status, SecretStore::Status::notFound);
    // Removing is repeatable: the wanted end state is already reached, so a missing item counts as
    // success.
    EXPECT_EQ(store.remove("llm_api_keys").status, SecretStore::Status::ok); // already gone

    // The secret went to the Secret Service, not to a plaintext file under the home folder.
    EXPECT_FALSE(homeContains(secret));
}

TEST(QtKeychainSecretStore, ItemsAreSecretServiceItemsOtherClientsSee) {
    const QString secretTool = QStandardPaths::findExecutable("secret-tool");
    if (secretTool.isEmpty())
        GTEST_SKIP() << "secret-tool (libsecret-tools) is not installed";
    const QString service = uniqueService();
    QtKeychainSecretStore store(service);
    ASSERT_EQ(store.write("llm_api_keys", "{\"gemini\":\"sk-visible\"}").status, SecretStore::Status::ok);
    QProcess lookup;
    // Another client finds the item by the attributes "server" and "user", which hold the service
    // and the account. Changing either would hide items already stored.
    lookup.start(secretTool, {"lookup", "server", service, "user", "llm_api_keys"});
    ASSERT_TRUE(lookup.waitForFinished(10000));
    // The value must come back byte for byte, without a wrapper or a trailing newline.
    EXPECT_EQ(lookup.readAllStandardOutput(), "{\"gemini\":\"sk-visible\"}");
    EXPECT_EQ(store.remove("llm_api_keys").status, SecretStore::Status::ok);

}

TEST(QtKeychainSecretStore, ServicesAreSeparate) {
    QtKeychainSecretStore first(uniqueService());
    QtKeychainSecretStore second(uniqueService());
    // All three stores use the same account name, so only the service name can keep them apart.
    ASSERT_EQ(first.write("a", "one").status, SecretStore::Status::ok);
    EXPECT_EQ(second.read("a").status, SecretStore::Status::notFound);
    EXPECT_EQ(QtKeychainSecretStore(uniqueService()).read("a").status, SecretStore::Status::notFound);
    EXPECT_EQ(first.remove("a").status, SecretStore::Status::ok);
}

// The store's calls block, and code that waited by running a nested event loop would let unrelated
// handlers run in the middle of a caller's function. A queued call serves as the probe: run inside
// a store call, it would see inCall as true.
TEST(QtKeychainSecretStore, WaitingNeverRunsTheCallersEventLoop) {
    QtKeychainSecretStore store(uniqueService());
    bool ranDuringCalls = false;
    bool inCall = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ranDuringCalls = inCall; }, Qt::QueuedConnection);
    store.write("a", "x");
    store.read("a");
    store.remove("a");
    inCall = false;
    // Delivers the queued call now, with inCall false. It has to run before the test returns,
    // because it refers to local variables.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ranDuringCalls);
}
