#pragma once

#include "kit/settings/SettingsAboutView.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <array>

namespace vontel::menubar {

class UpdaterController;

// The last settings pane: the kit's about page with the name, logo and version, the update row
// whose button and status line follow the update controller (changed in place), the product's
// links and the maker's other products. Only addresses the build was given are shown. Main thread.
class AboutPane : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kProductName = "Vontel";
    static constexpr int kProductCount = 5;

    // The web addresses of the page, each empty unless the build was given one (https only).
    struct Addresses {
        QUrl homePage; // the changelog lives under it
        QUrl profilePage;
        // In the order of the products group: Pervix, Lumbra, Snapvel, tarmo, Brisko.
        std::array<QUrl, kProductCount> products;

        static Addresses ofThisBuild();
        // The address when it is an absolute https address, else an empty one.
        static QUrl accepted(const QString& text);
    };

    // A null updater shows the page without the update row.
    explicit AboutPane(UpdaterController* updater, Addresses addresses = Addresses::ofThisBuild(),
                       QWidget* parent = nullptr);

    kit::SettingsAboutView* page() const { return m_page; }

    // The links that have an address: home page and changelog (its path chosen by the language in
    // use), then the maker's profile.
    static QList<kit::SettingsAboutView::Link> links(const Addresses& addresses);
    // The products with both an address and a picture.
    static QList<kit::SettingsAboutView::Link> moreProducts(const Addresses& addresses);
    // The update row's button for the controller's status now.
    static kit::SettingsAboutView::Action action(UpdaterController& updater);

private:
    void refreshAction();

    QPointer<UpdaterController> m_updater;
    kit::SettingsAboutView* m_page = nullptr;
};

} // namespace vontel::menubar
