#pragma once

#include "kit/settings/SettingsPage.h"

#include <QList>

namespace vontel {

namespace platform {
class ShortcutRegistry;
} // namespace platform

namespace menubar {

class ShortcutRecorder;

// The five global shortcuts, one row each with its recorder; every change is stored at once in the
// shortcut registry. Main thread.
class ShortcutsPane : public kit::SettingsPage {
    Q_OBJECT
public:
    // A null registry shows the rows with nothing to record into.
    explicit ShortcutsPane(platform::ShortcutRegistry* registry, QWidget* parent = nullptr);

    QList<ShortcutRecorder*> recorders() const { return m_recorders; }

private:
    QList<ShortcutRecorder*> m_recorders;
};

} // namespace menubar
} // namespace vontel
