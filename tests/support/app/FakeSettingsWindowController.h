#pragma once

#include "state/AbstractSettingsWindowController.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace vontel::test {

// A settings window that records its shows and snapshots; a snapshot answers at once with
// snapshotError.
class FakeSettingsWindowController : public AbstractSettingsWindowController {
    Q_OBJECT
public:
    void showWindow(const std::optional<QString>& paneIdentifier) override { shownPanes.push_back(paneIdentifier); }
    void snapshotPanes(const QString& folder, SnapshotDone done) override {
        snapshotFolders.append(folder);
        done(snapshotError);
    }

    std::vector<std::optional<QString>> shownPanes;
    QStringList snapshotFolders;
    std::optional<QString> snapshotError;
};

} // namespace vontel::test
