#pragma once

#include <QColor>
#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <optional>

class QPainter;
class QScrollArea;

namespace vontel::panel {

// The floating panel itself: a frameless tool window that stays on top and takes keyboard focus
// when shown, with a rounded, tinted background and the content in a scroll area, so that content
// taller than the panel's cap may still be reached. Dragging its background moves it. Main thread.
class PopupPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCornerRadius = 16;

    // The tint over the background in each appearance.
    static QColor tintColor(bool dark);
    // What the panel's background shows: the tint over the painted material, nearly opaque.
    static QColor backgroundColor(bool dark);

    PopupPanel(std::unique_ptr<QWidget> content, bool dark);

    // Background, hairline and shadow of the other appearance, for a switch while it is open.
    void setDark(bool dark);
    bool isDark() const { return m_dark; }

    QWidget* content() const { return m_content; }

    // Without a compositor the window is shaped to its rounded outline, so the corners show the
    // desktop instead of black. With one the window reaches beyond the panel by the shadow's
    // margins, and takes the pointer only inside the outline. Until it is told, the window is
    // the panel alone, without shape or shadow.
    void setComposited(bool composited);
    bool isComposited() const { return m_composited.value_or(false); }
    // How far the window reaches beyond the visible panel on each side.
    QMargins shadowMargins() const;
    // The visible panel within the window.
    QRect panelRect() const { return rect().marginsRemoved(shadowMargins()); }
    // The visible panel on the screen.
    QRect panelGeometry() const { return geometry().marginsRemoved(shadowMargins()); }
    QScrollArea* scrollArea() const { return m_scrollArea; }
    // Whether the content is taller than the panel may ever be, so its scroll bar shows. Told,
    // not found out: a bar that came and went with the panel's passing height would change the
    // content's width, and with it the height the panel follows.
    void setContentOverflows(bool overflows);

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
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyShape();
    void paintShadow(QPainter& painter);

    QWidget* m_content;
    QScrollArea* m_scrollArea;
    // The tint over the material, in one colour.
    QColor m_fill;
    QColor m_hairline;
    // Set while the panel follows the mouse itself, where the window system cannot move it.
    std::optional<QPoint> m_dragOffset;
    // Set from a press that asked the window manager to move the panel until a press or release
    // reaches the window again: a release the window sees came before the manager took the pointer.
    bool m_systemMoveAsked = false;
    QPointer<QWindow> m_watchedWindow;
    std::optional<bool> m_composited;
    bool m_dark = false;
    // The shadow around a small panel, cut into nine pieces when drawn; made at the device pixel
    // ratio it was last drawn at.
    QPixmap m_shadowTile;
};

} // namespace vontel::panel
