#pragma once

#include "kit/settings/SettingsPage.h"
#include "kit/settings/SettingsRowIcon.h"

#include <QImage>
#include <QUrl>

#include <functional>
#include <optional>

namespace vontel::kit {

class SettingsButton;
class SettingsGroup;
class SettingsRow;

// The ready-made about page: the application icon (tappable), the name, a version row, an optional
// action row with a busy state and a status line, and up to two groups of links. A change of the
// action or the status is made in place, so the scroll position and hover looks stay. Main thread.
class SettingsAboutView : public SettingsPage {
    Q_OBJECT
public:
    struct Action {
        QString title;
        bool isBusy = false;
        std::function<void()> run;
    };
    struct Link {
        QString title;
        QUrl url;
        std::optional<SettingsRowIcon> icon;
        QString id() const { return url.toString(); }
    };

    static constexpr int kIconSide = 56;

    SettingsAboutView(const QString& name, std::optional<QImage> icon, std::optional<QString> version,
                      const QString& versionLabel, std::optional<Action> action, const QString& actionLabel,
                      std::optional<QString> status, QList<Link> links, QList<Link> more,
                      std::optional<QString> moreTitle, std::function<void()> onIconTap = {},
                      QWidget* parent = nullptr);

    // Shows the new action (its title, busy flag and callback) and status; with no action the
    // action row goes.
    void setAction(std::optional<Action> action, std::optional<QString> status);

    QString version() const { return m_version; }
    std::optional<QImage> icon() const { return m_icon; }

    // "short (build)" when the build is non-empty and differs from short, else short.
    static QString composeVersion(const QString& shortVersion, const std::optional<QString>& build);
    // The running application's version (QCoreApplication::applicationVersion) with its build
    // number (the application's "buildVersion" property, set by the entry point).
    static QString bundleVersion();

private:
    std::optional<QImage> m_icon;
    QString m_version;
    QString m_actionLabel;
    SettingsGroup* m_versionGroup = nullptr;
    SettingsRow* m_actionRow = nullptr;
    SettingsButton* m_actionButton = nullptr;
    std::function<void()> m_run;
};

} // namespace vontel::kit
