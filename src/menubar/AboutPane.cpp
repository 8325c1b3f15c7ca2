#include "menubar/AboutPane.h"

#include "core/Localization.h"
#include "menubar/UpdaterController.h"

#include <QImage>
#include <QVBoxLayout>

namespace vontel::menubar {

namespace {

const QString kHomePage = QStringLiteral("https://vontel.app");
const QString kProfilePage = QStringLiteral("https://x.com/vontelapp");

// The logo and the products' icons are resources of the program; a missing one is left out.
std::optional<QImage> resourceImage(const QString& name) {
    QImage image(QStringLiteral(":/") + name + QStringLiteral(".png"));
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

AboutPane::AboutPane(UpdaterController* updater, QWidget* parent) : QWidget(parent), m_updater(updater) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_updater)
        connect(m_updater, &UpdaterController::changed, this, &AboutPane::rebuild);
    rebuild();
}

QList<kit::SettingsAboutView::Link> AboutPane::links() {
    const bool chinese = Localization::effectiveCode().startsWith(QLatin1String("zh"));
    const QString changelog = kHomePage + (chinese ? QStringLiteral("/zh/changelog") : QStringLiteral("/changelog"));
    return {
        {L(QStringLiteral("about.homepage")), QUrl(kHomePage), kit::SettingsRowIcon::symbol(QStringLiteral("globe"))},
        {L(QStringLiteral("about.changelog")), QUrl(changelog),
         kit::SettingsRowIcon::symbol(QStringLiteral("list.bullet.rectangle"))},
        {L(QStringLiteral("about.follow")), QUrl(kProfilePage), kit::SettingsRowIcon::symbol(QStringLiteral("at"))},
    };
}

QList<kit::SettingsAboutView::Link> AboutPane::moreProducts() {
    struct Product {
        const char* title;
        const char* url;
        const char* image;
    };
    // Fixed names, never translated; "tarmo" is written in lower case.
    static constexpr Product kProducts[] = {
        {"Pervix", "https://pervix.app", "Projects/pervix"},
        {"Lumbra", "https://lumbra.app", "Projects/lumbra"},
        {"Snapvel", "https://snapvel.app", "Projects/snapvel"},
        {"tarmo", "https://tarmo.app", "Projects/tarmo"},
        {"Brisko", "https://brisko.app", "Projects/brisko"},
    };
    QList<kit::SettingsAboutView::Link> links;
    for (const Product& product : kProducts) {
        std::optional<kit::SettingsRowIcon> icon;
        if (const auto image = resourceImage(QString::fromLatin1(product.image)))
            icon = kit::SettingsRowIcon::image(*image);
        links.append({QString::fromLatin1(product.title), QUrl(QString::fromLatin1(product.url)), icon});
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
    QPointer<UpdaterController> target(&updater);
    return {title, kind == Kind::checking, [target] {
                if (target)
                    target->checkForUpdates();
            }};
}

void AboutPane::rebuild() {
    std::optional<kit::SettingsAboutView::Action> updateAction;
    std::optional<QString> status;
    if (m_updater) {
        updateAction = action(*m_updater);
        status = m_updater->statusMessage();
    }
    auto* page = new kit::SettingsAboutView(QString::fromLatin1(kProductName), resourceImage(QStringLiteral("VontelLogo")),
                                            std::nullopt, L(QStringLiteral("about.versionLabel")), updateAction,
                                            L(QStringLiteral("updater.menu.check")), status, links(), moreProducts(),
                                            L(QStringLiteral("about.more")));
    // The button that started a check may be the one being replaced, so the old page goes later.
    if (m_page) {
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = page;
    layout()->addWidget(page);
}

} // namespace vontel::menubar
