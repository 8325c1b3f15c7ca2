#pragma once

#include "kit/settings/SettingsAboutView.h"

#include <QPointer>
#include <QWidget>

namespace vontel::menubar {

class UpdaterController;

// The last settings pane: the kit's about page with the name, logo and version, the update row
// whose button and status line follow the update controller, the product's links and the maker's
// other products. The page is made anew whenever the update controller publishes. Main thread.
class AboutPane : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kProductName = "Vontel";

    // A null updater shows the page without the update row.
    explicit AboutPane(UpdaterController* updater, QWidget* parent = nullptr);

    kit::SettingsAboutView* page() const { return m_page; }

    // The three links, the changelog's path chosen by the language in use.
    static QList<kit::SettingsAboutView::Link> links();
    static QList<kit::SettingsAboutView::Link> moreProducts();
    // The update row's button for the controller's status now.
    static kit::SettingsAboutView::Action action(UpdaterController& updater);

private:
    void rebuild();

    QPointer<UpdaterController> m_updater;
    kit::SettingsAboutView* m_page = nullptr;
};

} // namespace vontel::menubar
