#pragma once

#include "kit/settings/SettingsChrome.h"
#include "kit/settings/SettingsPane.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;
class QWidget;

namespace vontel::kit {

class SettingsShell;
class SettingsSnapshot;

// The kit's settings window: the shell over a background with the tooltip board on top, titled
// after the current pane. It is created hidden and kept when closed; its frame is saved in the
// settings under "NSWindow Frame " + the autosave name whenever it settles after a change and when
// the window hides, and restored on creation; and a window without a saved frame is centred at its
// first showing, on the screen under the pointer. A window that opens or stays open where no screen
// holds it whole is moved wholly onto one. The window manager draws the title bar
// above the content, so the content keeps no room for its buttons. Ctrl+W closes it, and so does
// Escape that no control takes for itself. Main thread.
class SettingsWindow : public QObject {
    Q_OBJECT
public:
    using Background = std::function<QWidget*()>;
    static constexpr int kWidth = 720;
    static constexpr int kHeight = 500;
    // How long the frame must stay put after a move or resize before it is stored.
    static constexpr std::chrono::milliseconds kFrameSaveDelay{300};

    SettingsWindow(QList<SettingsPane> panes, const QString& frameAutosaveName, Background background = {},
                   QObject* parent = nullptr);
    ~SettingsWindow() override;

    void show(const std::optional<QString>& paneId = std::nullopt);
    void update(QList<SettingsPane> panes);
    std::optional<QString> selection() const;
    void setSelection(const std::optional<QString>& selection);
    void close();
    bool isVisible() const;
    // After screens came, went or changed their work areas: a shown window that no screen holds whole
    // moves onto the one that holds most of it. Qt's screens are watched; tests call it directly.
    void screensChanged();

    QWidget* window() const { return m_window; }
    SettingsShell* shell() const { return m_shell; }
    SettingsChrome chrome() const { return m_chrome; }
    bool needsCentering() const { return m_needsCentering; }
    QString frameKey() const;

    // The geometry line of a snapshot: "window (x, y, w, h) content (x, y, w, h) bitmap WxH
    // closeButtonCenter (x, y)" and a line feed; the window frame with the origin at the bottom left
    // of the primary screen, y up.
    static QString geometryLine(const QRectF& windowFrame, const QRectF& content, QSize bitmap, QPointF closeButtonCenter);
    // A double as its shortest round-trip text, keeping ".0" on whole values ("720.0", "1e-05").
    static QString number(double value);

    // Renders every pane into `folder`: "settings-<id>.png" and "settings-<id>.txt" each, selecting
    // each pane 0.4 s before its picture is taken. The handle reports once, on the main thread.
    SettingsSnapshot* snapshotPanes(const QString& folder);

private:
    void updateTitle();
    void saveFrame();
    void centre();
    void keepOnScreens();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QString m_frameAutosaveName;
    QPointer<QWidget> m_window;
    SettingsShell* m_shell = nullptr;
    SettingsChrome m_chrome;
    bool m_needsCentering = false;
    QTimer* m_frameSave = nullptr;
    friend class SettingsSnapshot;
};

// A running snapshot export: finished() fires once, with no error or the reason it stopped.
class SettingsSnapshot : public QObject {
    Q_OBJECT
public:
    static constexpr int kSettleMs = 400;

    SettingsSnapshot(SettingsWindow* window, const QString& folder);
    void start();

signals:
    void finished(const std::optional<QString>& error);

private:
    void next();
    void capture(const SettingsPane& pane);
    void finish(const std::optional<QString>& error);

    QPointer<SettingsWindow> m_window;
    QString m_folder;
    QList<SettingsPane> m_panes;
    int m_index = 0;
};

} // namespace vontel::kit
