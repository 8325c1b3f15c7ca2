#pragma once

#include "panel/TranslationWindowPlugin.h"

#include <QWidget>

#include <memory>

namespace vontel::panel {

// The strip along the bottom of the translation window's page: dragging it sets the state's
// translation content height, which the state clamps and stores. It lies over the page, so a
// wheel turned over it is handed to the view beneath. Main thread.
class BottomResizeHandle : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 10;

    // appState is held weakly: once the state is gone, drags do nothing.
    BottomResizeHandle(std::shared_ptr<TranslationWindowHost> appState, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::weak_ptr<TranslationWindowHost> m_appState;
    // Screen coordinates grow downward here: dragging down by d asks for d more.
    double m_dragStartCursorY = 0;
    double m_dragStartHeight = 0;
};

} // namespace vontel::panel
