#pragma once

#include <QScrollArea>

class QScrollBar;
class QVBoxLayout;

namespace vontel::kit {

// The vertically scrolling page of a pane: its groups 20 pt apart, 24 pt of space below, and a top
// padding that lines the first row's centre up 22 pt below the shell's top inset (the title-bar
// buttons), whatever that row's height. Main thread.
class SettingsPage : public QScrollArea {
    Q_OBJECT
public:
    static constexpr qreal kAlignedRowHeight = 44;
    static constexpr int kGroupSpacing = 20;
    static constexpr int kBottomPadding = 24;

    explicit SettingsPage(QWidget* parent = nullptr);

    // Appends a group (or any view) to the page.
    void addGroup(QWidget* group);
    QWidget* content() const { return m_content; }
    // The thin bar that floats over the page's right edge while the page is taller than its view.
    QScrollBar* overlayScrollBar() const { return m_overlayBar; }

    qreal firstRowHeight() const { return m_firstRowHeight; }
    qreal topInset() const;
    int currentTopPadding() const;

    static qreal topPadding(qreal topInset, qreal firstRowHeight);
    // The page that holds `widget`, if any.
    static SettingsPage* pageOf(const QWidget* widget);

    // Called by rows when their height changes.
    void rowResized();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    QWidget* m_content;
    QScrollBar* m_overlayBar;
    QVBoxLayout* m_layout;
    qreal m_firstRowHeight = kAlignedRowHeight;
};

} // namespace vontel::kit
