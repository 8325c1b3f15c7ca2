#pragma once

#include "menubar/UpdateChecker.h"

namespace vontel::test {

// An update checker answered by the test: it counts the checks it is asked to start, says whether
// it can check as the test sets it, and reports the outcome the test chooses through finish…().
class FakeUpdateChecker : public menubar::UpdateChecker {
public:
    bool canCheck = true;
    bool feed = true;
    mutable int canCheckQueries = 0;
    int userChecks = 0;
    int backgroundChecks = 0;

    bool canCheckForUpdates() const override {
        ++canCheckQueries;
        return canCheck;
    }
    bool hasFeed() const override { return feed; }
    void checkForUpdates() override { ++userChecks; }
    void checkForUpdateInformation() override { ++backgroundChecks; }

    int startedChecks() const { return userChecks + backgroundChecks; }

    void finishFound(const QString& version, const QString& build = {}) {
        emit didFindValidUpdate(menubar::UpdateItem{version, build, {}});
    }
    void finishNotFound() { emit didNotFindUpdate(); }
    void finishFailed(const QString& message, const QString& domain = QLatin1String(kErrorDomain), int code = 1) {
        emit didAbortWithError(menubar::UpdateError{domain, code, message});
    }
};

} // namespace vontel::test
