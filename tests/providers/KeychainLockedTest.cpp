// The API-key store when the keyring is locked and cannot be unlocked: a private session bus with
// its own gnome-keyring, set up here so that locking it disturbs no other test.
#include "providers/APIKeyStore.h"

#include "core/VontelLog.h"
#include "platform/secrets/QtKeychainSecretStore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

using namespace vontel::providers;
using vontel::VontelLog;
using vontel::platform::QtKeychainSecretStore;
using vontel::platform::SecretStore;

namespace {

constexpr int kProcessWaitMs = 10000;

// A session bus with an unlocked gnome-keyring under a throwaway home. No display reaches it, so
// an unlock prompt fails at once instead of waiting for a user.
class PrivateKeyring {
public:
    bool start() {
        if (!m_dir.isValid() || QStandardPaths::findExecutable("dbus-daemon").isEmpty() ||
            QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty())
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "GNOME_KEYRING_CONTROL"})
            env.remove(name);
        for (const char* sub : {"home", "data", "runtime"})
            QDir(m_dir.path()).mkpath(sub);
        QFile::setPermissions(m_dir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("HOME", m_dir.filePath("home"));
        env.insert("XDG_DATA_HOME", m_dir.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", m_dir.filePath("runtime"));
        // The bus must outlive this process: the Secret Service client ends its process with
        // SIGTERM when its bus goes away. A watcher stops the bus once this process has exited,
        // and gnome-keyring leaves with its bus.
        const QString addressFile = m_dir.filePath("address");
        QProcess bus;
        bus.setProcessEnvironment(env);
        bus.setProgram("sh");
        bus.setArguments({"-c",
                          "dbus-daemon --session --nofork --nopidfile --print-address=1 >\"$1\" 2>/dev/null & b=$!; "
                          "while kill -0 \"$2\" 2>/dev/null; do sleep 0.2; done; kill $b",
                          "sh", addressFile, QString::number(QCoreApplication::applicationPid())});
        bus.setStandardOutputFile(QProcess::nullDevice());
        bus.setStandardErrorFile(QProcess::nullDevice());
        if (!bus.startDetached())
            return false;
        QDeadlineTimer deadline(kProcessWaitMs);
        while (m_address.isEmpty() && !deadline.hasExpired()) {
            QFile file(addressFile);
            const QByteArray line = file.open(QIODevice::ReadOnly) ? file.readLine() : QByteArray();
            if (line.endsWith('\n'))
                m_address = QString::fromUtf8(line).trimmed();
            else
                QThread::msleep(20);
        }
        if (m_address.isEmpty())
            return false;
        env.insert("DBUS_SESSION_BUS_ADDRESS", m_address);
        m_env = env;
        return run("gnome-keyring-daemon", {"--unlock", "--components=secrets"}, "vontel-test") &&
               run("gnome-keyring-daemon", {"--start", "--components=secrets"});
    }

    bool lock() {
        return run("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.secrets",
                                 "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                                 "array:objpath:/org/freedesktop/secrets/collection/login"});
    }

    const QString& address() const { return m_address; }

private:
    bool run(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.start(program, arguments);
        if (!input.isEmpty())
            process.write(input);
        process.closeWriteChannel();
        return process.waitForFinished(kProcessWaitMs) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    QTemporaryDir m_dir;
    QString m_address;
    QProcessEnvironment m_env;
};

} // namespace

TEST(KeychainLocked, SaveIsReportedAsFailedAndTheCacheKeepsTheStoredKey) {
    PrivateKeyring keyring;
    if (!keyring.start())
        GTEST_SKIP() << "could not start a private session bus with gnome-keyring";
    // Set before this process first touches the Secret Service, so every call goes to the private bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", keyring.address().toUtf8());
    QTemporaryDir logDir;
    ASSERT_TRUE(logDir.isValid());
    VontelLog::redirectForTesting(logDir.filePath("log"));

    auto secrets = std::make_shared<QtKeychainSecretStore>("com.vontel.test.locked");
    APIKeyStore store(secrets);
    ASSERT_TRUE(store.saveAPIKey("sk-before-lock", LLMProviderKind::gemini));
    EXPECT_TRUE(secrets->isUnlocked());
    ASSERT_TRUE(keyring.lock());
    EXPECT_FALSE(secrets->isUnlocked()) << "a read would ask to unlock the keyring";

    EXPECT_FALSE(store.saveAPIKey("sk-after-lock", LLMProviderKind::gemini));
    EXPECT_FALSE(store.saveAPIKey("sk-other-kind", LLMProviderKind::mimo));
    EXPECT_EQ(store.loadAPIKey(LLMProviderKind::gemini), "sk-before-lock");
    EXPECT_EQ(store.loadAPIKey(LLMProviderKind::mimo), std::nullopt);

    QFile log(logDir.filePath("log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains("] ERROR: ")) << text.toStdString();
    EXPECT_FALSE(text.contains("sk-")) << text.toStdString();
}
