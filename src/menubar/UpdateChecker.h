#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace vontel::menubar {

// A newer version that a check found. Its texts were checked before they got here: no control
// characters, bounded length.
struct UpdateItem {
    QString version;
    QString build;     // empty when the feed names none
    QUrl releasePage;  // empty when the feed names none

    // The text shown to the user: the version, followed by " (build)" when the build is set and differs.
    QString displayVersionString() const;

    bool operator==(const UpdateItem&) const = default;
};

// Why a check ended without an answer. The description never holds the feed address.
struct UpdateError {
    QString domain;
    int code = 0;
    QString localizedDescription;
};

// What the update controller needs of an update checker: whether a check can start now, the
// user-initiated check, the silent background check, and their outcomes. Every started check ends
// in exactly one of the three signals, on the main thread. Main thread.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    // The checker's own error domain, and the code within it that means "no update found".
    static constexpr const char* kErrorDomain = "VontelUpdater";
    static constexpr int kNoUpdateError = 1001;

    using QObject::QObject;

    // False while a check runs, or when the checker cannot check at all (no feed configured).
    virtual bool canCheckForUpdates() const = 0;
    // False when the build was given nowhere to look for updates.
    virtual bool hasFeed() const { return true; }
    // The check the user asked for; an update found may be shown to the user.
    virtual void checkForUpdates() = 0;
    // A check that shows nothing to the user and opens nothing.
    virtual void checkForUpdateInformation() = 0;

signals:
    void didFindValidUpdate(const vontel::menubar::UpdateItem& item);
    void didNotFindUpdate();
    void didAbortWithError(const vontel::menubar::UpdateError& error);
};

} // namespace vontel::menubar
