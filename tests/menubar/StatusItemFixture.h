#pragma once

#include "../state/AppStateFixture.h"

#include "app/FakeUpdateChecker.h"
#include "menubar/UpdaterController.h"

#include <memory>

namespace vontel::test {

// What a status item's controller needs besides the state: an update controller that checks nothing.
class StatusItemTest : public AppStateFixture {
protected:
    StatusItemTest() {
        menubar::UpdaterController::Services updaterServices;
        updaterServices.checker = &checker;
        updaterServices.openSettings = [this] { return openSettings(); };
        updaterServices.schedule = [](std::chrono::milliseconds, std::function<void()>) {};
        updater = std::make_unique<menubar::UpdaterController>(std::move(updaterServices));
    }

    FakeUpdateChecker checker;
    std::unique_ptr<menubar::UpdaterController> updater;
};

} // namespace vontel::test
