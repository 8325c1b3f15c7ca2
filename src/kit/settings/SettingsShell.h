#pragma once

#include "kit/settings/SettingsPane.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace vontel::kit {

// One pane's button in the sidebar: icon and title, filled with the theme's selection colour when
// selected and its hover colour while hovered. Accessibility knows it as a page tab of the sidebar's
// page tab list, selected when its pane is shown. Space or Return shows its pane; the arrow keys
// move to the row above or below. Main thread.
class SettingsSidebarRow : public QAbstractButton {
    Q_OBJECT
public:
    SettingsSidebarRow(const SettingsPane& pane, QWidget* parent = nullptr);

    QString paneId() const { return m_id; }
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);
    bool isHovered() const { return m_hovered; }

    QSize sizeHint() const override;

signals:
    // An arrow key asks for the row `offset` rows away.
    void stepped(int offset);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void nextCheckState() override {}

private:
    QString m_id;
    SettingsRowIcon m_icon;
    bool m_hovered = false;
};

// The settings window's two columns: a 196 pt sidebar with one row per pane, a hairline, and the
// current pane's page (the selected one, or the first when the selection names none). Only the
// current pane's page exists; it is made when the pane becomes current. The sidebar's top padding
// and the page's top inset come from the chrome handed down (SettingsContext). Main thread.
class SettingsShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSidebarWidth = 196;
    static constexpr int kMinimumWidth = 660;
    static constexpr int kMinimumHeight = 460;

    explicit SettingsShell(QList<SettingsPane> panes, QWidget* parent = nullptr);

    QList<SettingsPane> panes() const { return m_panes; }
    // Replaces the panes; the current page is made anew. After the shell has been shown, a change of
    // the list of ids makes the selection valid again (selectFirstIfNeeded).
    void setPanes(QList<SettingsPane> panes);

    std::optional<QString> selection() const { return m_selection; }
    // Stored as given, without validation: a selection naming no pane shows the first pane.
    void setSelection(const std::optional<QString>& selection);

    // The pane shown: the first whose id is the selection, else the first pane, else none.
    std::optional<SettingsPane> currentPane() const;
    QWidget* currentContent() const { return m_content; }
    QList<SettingsSidebarRow*> sidebarRows() const { return m_rows; }
    int sidebarTopPadding() const;
    qreal detailTopInset() const;

    void selectFirstIfNeeded();

signals:
    void selectionChanged(const std::optional<QString>& selection);

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Where the keyboard is among the stops of the sidebar or the page, by position, so it can go
    // back to the same place once they are made anew.
    struct FocusPlace {
        bool inSidebar = false;
        qsizetype index = -1;
    };
    FocusPlace focusPlace() const;
    void restoreFocus(const FocusPlace& place);
    QList<QWidget*> stopsOf(QWidget* area) const;

    void rebuildSidebar();
    void step(SettingsSidebarRow* from, int offset);
    void refreshDetail(bool force);
    void applyChrome();

    QList<SettingsPane> m_panes;
    std::optional<QString> m_selection;
    bool m_appeared = false;
    QWidget* m_sidebar;
    QVBoxLayout* m_sidebarLayout;
    QWidget* m_detail;
    QList<SettingsSidebarRow*> m_rows;
    QPointer<QWidget> m_content;
    std::optional<QString> m_contentId;
};

} // namespace vontel::kit
