/*
 * Fetches a small JSON version feed and turns the result into one signal: update found, none
 * found, or an error. Both public check calls go through startCheck, which runs at most one
 * transfer at a time; reply signals then fill m_body and end in transferFinished. Early stops
 * (deadline, size cap) record a pending failure and abort the reply, so they are reported from
 * transferFinished too. endTransfer clears the per-check state before an outcome is emitted, which
 * leaves the checker ready for a new check inside a connected slot.
 */
#include "menubar/FeedUpdateChecker.h"

#include "core/Localization.h"
#include "menubar/UpdateFeed.h"
#include "platform/UrlOpener.h"
#include "providers/LLMError.h"
#include "providers/NetworkAccess.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <climits>

#ifndef VONTEL_UPDATE_FEED_URL
#define VONTEL_UPDATE_FEED_URL ""
#endif

namespace vontel::menubar {

namespace {

constexpr int kMaxRedirects = 5;

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The meaning of code depends on the failure: a QNetworkReply error for network, the HTTP status
// for httpStatus. The other cases ignore it.
QString describe(FeedUpdateChecker::Failure failure, int code) {
    using Failure = FeedUpdateChecker::Failure;
    switch (failure) {
    case Failure::noFeed: return L(QStringLiteral("updater.error.noFeed"));
    case Failure::insecureFeed: return L(QStringLiteral("updater.error.insecureFeed"));
    case Failure::network:
        return L(QStringLiteral("error.networkError"),
                 providers::LLMError::networkErrorDescription(QNetworkReply::NetworkError(code)));
    case Failure::timedOut: return L(QStringLiteral("updater.error.timedOut"));
    case Failure::httpStatus: return L(QStringLiteral("updater.error.httpStatus"), code);
    case Failure::tooLarge: return L(QStringLiteral("updater.error.tooLarge"));
    case Failure::invalidFeed: return L(QStringLiteral("updater.error.invalidFeed"));
    }
    return {};
}

} // namespace

FeedUpdateChecker::Options FeedUpdateChecker::Options::ofThisBuild() {
    Options options;
    options.feedUrl = QUrl(QStringLiteral(VONTEL_UPDATE_FEED_URL), QUrl::StrictMode);
    options.currentVersion = QCoreApplication::applicationVersion();
    return options;
}

FeedUpdateChecker::FeedUpdateChecker(Options options, QObject* parent)
    : UpdateChecker(parent), m_options(std::move(options)), m_network(new QNetworkAccessManager(this)),
      m_deadline(new QTimer(this)) {
    m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        if (!m_reply)
            return;
        // The reason is set before abort(), since abort() makes the reply emit finished and
        // transferFinished reads the reason there. Set later, the timeout would be reported as a
        // plain network error.
        m_pendingFailure = Failure::timedOut;
        m_reply->abort();
    });
}

FeedUpdateChecker::~FeedUpdateChecker() {
    // Nothing is reported after destruction.
    if (m_reply) {
        // Disconnecting first keeps the finished signal of abort() from reaching an object that is
        // being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

bool FeedUpdateChecker::isAcceptableFeedAddress(const QUrl& url) {
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

bool FeedUpdateChecker::canCheckForUpdates() const {
    return !m_reply && isAcceptableFeedAddress(m_options.feedUrl);
}

bool FeedUpdateChecker::hasFeed() const { return isAcceptableFeedAddress(m_options.feedUrl); }

void FeedUpdateChecker::checkForUpdates() { startCheck(true); }

void FeedUpdateChecker::checkForUpdateInformation() { startCheck(false); }

void FeedUpdateChecker::startCheck(bool userInitiated) {
    if (m_reply) {
        // The running check answers for both; one the user asked for may show its result.
        m_userInitiated = m_userInitiated || userInitiated;
        return;
    }
    if (!isAcceptableFeedAddress(m_options.feedUrl)) {
        // A non-empty address that is refused, such as plain http to a remote host, counts as
        // insecureFeed. The timer has this object as its context, so the report is dropped if the
        // checker is destroyed first.
        const Failure failure = m_options.feedUrl.isEmpty() ? Failure::noFeed : Failure::insecureFeed;
        // Outcomes arrive after the call returns, as those of a transfer do.
        QTimer::singleShot(0, this, [this, failure] {
            emit didAbortWithError({QLatin1String(kErrorDomain), int(failure), describe(failure, 0)});
        });
        return;
    }

    m_userInitiated = userInitiated;
    m_pendingFailure.reset();
    m_body.clear();

    QNetworkRequest request(m_options.feedUrl);
    request.setRawHeader("Accept", "application/json");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Vontel/%1").arg(m_options.currentVersion).toLatin1());
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // The feed is fetched from the network each time; a cached copy could hide a new version.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Redirects must keep scheme, host and port, so an https feed cannot lead to http or to
    // another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);

    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &FeedUpdateChecker::readAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &FeedUpdateChecker::transferFinished);
    // A feed that announces more than the cap is refused before its body arrives.
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        // The limit itself is allowed: with the default cap, 65536 bytes pass and 65537 are
        // refused. A feed that announces no length is caught by the count in readAvailable.
        if (length.isValid() && length.toLongLong() > m_options.maxFeedSize) {
            m_pendingFailure = Failure::tooLarge;
            m_reply->abort();
        }
    });
    // Started once per check and not restarted when data arrives, so a slow trickle of bytes
    // cannot extend the limit.
    m_deadline->start(m_options.timeout);
}

void FeedUpdateChecker::readAvailable() {
    if (!m_reply || m_pendingFailure)
        return;
    m_body += m_reply->readAll();
    if (m_body.size() > m_options.maxFeedSize) {
        m_pendingFailure = Failure::tooLarge;
        // Nothing may follow this call that relies on the transfer: abort() can run
        // transferFinished, which clears m_reply and m_body.
        m_reply->abort();
    }
}

void FeedUpdateChecker::transferFinished() {
    if (!m_reply)
        return;
    // Bytes that arrived after the last readyRead are collected here, so the size is tested once
    // more below.
    if (!m_pendingFailure)
        m_body += m_reply->readAll();
    if (!m_pendingFailure && m_body.size() > m_options.maxFeedSize)
        m_pendingFailure = Failure::tooLarge;
    if (m_pendingFailure)
        return fail(*m_pendingFailure);

    const QNetworkReply::NetworkError error = m_reply->error();
    const std::optional<int> status = providers::NetworkAccess::statusOf(m_reply);
    // A refused redirect keeps the redirect's status; the transport failure is the one to report.
    if (providers::NetworkAccess::isTransportError(error))
        return fail(Failure::network, int(error));
    // Tested before the general error because Qt also sets an error for statuses such as 404; this
    // way the user sees the status number.
    if (status && (*status < 200 || *status > 299))
        return fail(Failure::httpStatus, *status);
    if (error != QNetworkReply::NoError)
        return fail(Failure::network, int(error));
    // A body cut off early can come without an error, so it is reported as a connection closed by
    // the server before anything is parsed.
    if (!status || providers::NetworkAccess::isShortOfContentLength(m_reply, m_body.size()))
        return fail(Failure::network, int(QNetworkReply::RemoteHostClosedError));

    const std::optional<UpdateItem> item = UpdateFeed::parse(m_body);
    // The order is empty when the feed does not parse or the versions cannot be compared; both end
    // as invalidFeed. A zero or negative order means there is nothing newer: 1.2.0 against 1.2.0
    // gives no update.
    const std::optional<int> order =
        item ? UpdateFeed::compareVersions(item->version, m_options.currentVersion) : std::nullopt;
    if (!order)
        return fail(Failure::invalidFeed);

    // Copied first because endTransfer resets the flag.
    const bool userInitiated = m_userInitiated;
    endTransfer();
    if (*order <= 0) {
        emit didNotFindUpdate();
        return;
    }
    if (userInitiated && !item->releasePage.isEmpty()) {
        platform::UrlOpener& opener = m_options.opener ? *m_options.opener : platform::UrlOpener::shared();
        opener.open(item->releasePage);
    }
    emit didFindValidUpdate(*item);
}

void FeedUpdateChecker::fail(Failure failure, int code) {
    endTransfer();
    emit didAbortWithError({QLatin1String(kErrorDomain), int(failure), describe(failure, code)});
}

void FeedUpdateChecker::endTransfer() {
    m_deadline->stop();
    if (m_reply) {
        // The reply is often still emitting a signal when this runs, so it is deleted later rather
        // than at once. As that leaves the QPointer set, m_reply is cleared by hand to allow the
        // next check.
        m_reply->disconnect(this);
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_body.clear();
    m_userInitiated = false;
    m_pendingFailure.reset();
}

} // namespace vontel::menubar
