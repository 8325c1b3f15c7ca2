#pragma once

#include <QAbstractButton>

namespace vontel::widgets {

// What the panel's buttons share: Tab reaches them, Space, Return and Enter press them, and they are
// drawn again as the pointer comes and goes. Main thread.
class PanelButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit PanelButton(QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_hovered = false;
};

} // namespace vontel::widgets
