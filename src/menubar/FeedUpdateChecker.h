#pragma once

#include "menubar/UpdateChecker.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace vontel::platform {
class UrlOpener;
}

namespace vontel::menubar {

// The program's update checker: reads the version feed named at build time and compares its version
// with the program's. It only reads: it never downloads or runs anything, and only a check the user
// asked for may open the release page of a newer version in the browser (https pages only).
// Feeds travel over https; plain http is accepted for loopback addresses alone (tests).
// No cookies and no credentials are sent. Main thread.
class FeedUpdateChecker : public UpdateChecker {
    Q_OBJECT
public:
    struct Options {
        QUrl feedUrl;           // empty: no feed configured
        QString currentVersion; // the program's dotted version
        std::chrono::milliseconds timeout{std::chrono::seconds(30)}; // the whole transfer
        qint64 maxFeedSize = 64 * 1024;
        platform::UrlOpener* opener = nullptr; // null: the program's shared opener

        // The feed address of this build and the program's version.
        static Options ofThisBuild();
    };

    enum class Failure { noFeed, insecureFeed, network, timedOut, httpStatus, tooLarge, invalidFeed };

    explicit FeedUpdateChecker(Options options, QObject* parent = nullptr);
    ~FeedUpdateChecker() override;

    bool canCheckForUpdates() const override;
    bool hasFeed() const override;
    void checkForUpdates() override;
    void checkForUpdateInformation() override;

    // An https address with a host and no user info, or an http one whose host is a loopback address.
    static bool isAcceptableFeedAddress(const QUrl& url);

private:
    void startCheck(bool userInitiated);
    void readAvailable();
    void transferFinished();
    void fail(Failure failure, int code = 0);
    void endTransfer();

    Options m_options;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer* m_deadline = nullptr;
    QByteArray m_body;
    bool m_userInitiated = false;
    std::optional<Failure> m_pendingFailure;
};

} // namespace vontel::menubar
