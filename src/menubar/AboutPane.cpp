/*
 * Builds the about page of the settings from build-time addresses and keeps its update row in step
 * with the update controller. The constructor gathers the first button, status text and link
 * lists, hands them to one kit page, then subscribes to the controller. From then on a change
 * signal leads to refreshAction, which sets a new button and status on the same page, while the
 * links stay as built. Addresses that fail the https check become empty, and the list builders
 * leave empty ones out.
 */
#include "menubar/AboutPane.h"

#include "core/Localization.h"
#include "menubar/UpdaterController.h"

#include <QImage>
#include <QVBoxLayout>

namespace vontel::menubar {

namespace {

// Set by the build (-DVONTEL_…_URL); empty: the row is left out.
#ifndef VONTEL_HOMEPAGE_URL
#define VONTEL_HOMEPAGE_URL ""
#endif
#ifndef VONTEL_PROFILE_URL
#define VONTEL_PROFILE_URL ""
#endif
#ifndef VONTEL_PERVIX_URL
#define VONTEL_PERVIX_URL ""
#endif
#ifndef VONTEL_LUMBRA_URL
#define VONTEL_LUMBRA_URL ""
#endif
#ifndef VONTEL_SNAPVEL_URL
#define VONTEL_SNAPVEL_URL ""
#endif
#ifndef VONTEL_TARMO_URL
#define VONTEL_TARMO_URL ""
#endif
#ifndef VONTEL_BRISKO_URL
#define VONTEL_BRISKO_URL ""
#endif

struct Product {
    const char* title;
    const char* image;
};
// Fixed names, never translated; "tarmo" is written in lower case.
constexpr std::array<Product, AboutPane::kProductCount> kProducts = {{
    {"Pervix", "Projects/pervix"},
    {"Lumbra", "Projects/lumbra"},
    {"Snapvel", "Projects/snapvel"},
    {"tarmo", "Projects/tarmo"},
    {"Brisko", "Projects/brisko"},
}};

// The logo and the products' pictures are resources of the program; a missing one is left out.
std::optional<QImage> resourceImage(const QString& name) {
    // The name has no prefix or suffix: "Projects/tarmo" is read from ":/Projects/tarmo.png".
    QImage image(QStringLiteral(":/") + name + QStringLiteral(".png"));
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

// Strict parsing refuses malformed text instead of repairing it. Callers test the result with
// isEmpty() alone, so a refused address must come back empty, not merely invalid.
QUrl AboutPane::Addresses::accepted(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return {};
    return url;
}

AboutPane::Addresses AboutPane::Addresses::ofThisBuild() {
    Addresses addresses;
    addresses.homePage = accepted(QStringLiteral(VONTEL_HOMEPAGE_URL));
    addresses.profilePage = accepted(QStringLiteral(VONTEL_PROFILE_URL));
    // Position is the only tie between an address and its product: moreProducts pairs entry i here
    // with entry i of kProducts, so index 3 must be tarmo in both.
    addresses.products = {accepted(QStringLiteral(VONTEL_PERVIX_URL)), accepted(QStringLiteral(VONTEL_LUMBRA_URL)),
                          accepted(QStringLiteral(VONTEL_SNAPVEL_URL)), accepted(QStringLiteral(VONTEL_TARMO_URL)),
                          accepted(QStringLiteral(VONTEL_BRISKO_URL))};
    return addresses;
}

AboutPane::AboutPane(UpdaterController* updater, Addresses addresses, QWidget* parent)
    : QWidget(parent), m_updater(updater) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    std::optional<kit::SettingsAboutView::Action> updateAction;
    std::optional<QString> status;
    if (m_updater) {
        updateAction = action(*m_updater);
        status = m_updater->statusMessage();
    }
    // The page must exist before the signal is connected below, because refreshAction uses m_page.
    m_page = new kit::SettingsAboutView(QString::fromLatin1(kProductName), resourceImage(QStringLiteral("VontelLogo")),
                                        std::nullopt, L(QStringLiteral("about.versionLabel")), updateAction,
                                        L(QStringLiteral("updater.menu.check")), status, links(addresses),
                                        moreProducts(addresses), L(QStringLiteral("about.more")));
    layout->addWidget(m_page);
    if (m_updater)
        connect(m_updater, &UpdaterController::changed, this, &AboutPane::refreshAction);
}

QList<kit::SettingsAboutView::Link> AboutPane::links(const Addresses& addresses) {
    QList<kit::SettingsAboutView::Link> links;
    if (!addresses.homePage.isEmpty()) {
        const bool chinese = Localization::effectiveCode().startsWith(QLatin1String("zh"));
        // Trailing slashes are cut first so that the joined path has no double slash: "/app/"
        // becomes "/app" and then "/app/changelog", or "/app/zh/changelog" for a language code
        // that begins with "zh". A bare "/" shrinks to nothing and gives "/changelog".
        QUrl changelog = addresses.homePage;
        QString base = changelog.path();
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        changelog.setPath(base + (chinese ? QStringLiteral("/zh/changelog") : QStringLiteral("/changelog")));
        links.append({L(QStringLiteral("about.homepage")), addresses.homePage,
                      kit::SettingsRowIcon::symbol(QStringLiteral("globe"))});
        links.append({L(QStringLiteral("about.changelog")), changelog,
                      kit::SettingsRowIcon::symbol(QStringLiteral("list.bullet.rectangle"))});
    }
    if (!addresses.profilePage.isEmpty()) {
        links.append({L(QStringLiteral("about.follow")), addresses.profilePage,
                      kit::SettingsRowIcon::symbol(QStringLiteral("at"))});
    }
    return links;
}

QList<kit::SettingsAboutView::Link> AboutPane::moreProducts(const Addresses& addresses) {
    QList<kit::SettingsAboutView::Link> links;
    for (int i = 0; i < kProductCount; ++i) {
        const QUrl& url = addresses.products.at(i);
        const auto image = resourceImage(QString::fromLatin1(kProducts.at(i).image));
        if (url.isEmpty() || !image)
            continue;
        links.append({QString::fromLatin1(kProducts.at(i).title), url, kit::SettingsRowIcon::image(*image)});
    }
    return links;
}

kit::SettingsAboutView::Action AboutPane::action(UpdaterController& updater) {
    using Kind = UpdaterController::Status::Kind;
    const Kind kind = updater.status().kind();
    QString title;
    switch (kind) {
    case Kind::checking: title = L(QStringLiteral("about.checking")); break;
    case Kind::updateAvailable: title = L(QStringLiteral("settings.general.installUpdate")); break;
    case Kind::idle:
    case Kind::upToDate:
    case Kind::failed: title = L(QStringLiteral("updater.menu.check")); break;
    }
    // The callback holds a QPointer, not the reference, so a click after the controller is
    // destroyed does nothing instead of using a dangling pointer.
    QPointer<UpdaterController> target(&updater);
    return {title, kind == Kind::checking, [target] {
                if (target)
                    target->checkForUpdates();
            }};
}

// Button and status are read in one go so that both describe the same controller state. m_updater
// turns null if the controller is destroyed first.
void AboutPane::refreshAction() {
    if (m_updater)
        m_page->setAction(action(*m_updater), m_updater->statusMessage());
}

} // namespace vontel::menubar
