#pragma once

#include <QColor>
#include <QWidget>

#include <memory>
#include <optional>

class QScrollArea;

namespace vontel::panel {

// The floating panel itself: a frameless tool window that stays on top and takes keyboard focus
// when shown, with a rounded, tinted background and the content in a scroll area, so that content
// taller than the panel may still be reached. Dragging its background moves it. Main thread.
class PopupPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCornerRadius = 16;

    // The tint over the background, chosen once when the panel is built.
    static QColor tintColor(bool dark);

    PopupPanel(std::unique_ptr<QWidget> content, bool dark);

    QWidget* content() const { return m_content; }

    // Without a compositor the window is shaped to its rounded outline, so the corners show the
    // desktop instead of black.
    void setComposited(bool composited);
    bool isComposited() const { return m_composited; }
    QScrollArea* scrollArea() const { return m_scrollArea; }

signals:
    // The user pressed on the panel's background to move it.
    void dragStarted();
    // The window system moved the panel (for the program, for the user, or on its own).
    void moved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyShape();

    QWidget* m_content;
    QScrollArea* m_scrollArea;
    QColor m_material;
    QColor m_tint;
    QColor m_hairline;
    // Set while the panel follows the mouse itself, where the window system cannot move it.
    std::optional<QPoint> m_dragOffset;
    bool m_composited = true;
};

} // namespace vontel::panel
