#pragma once

#include <QWidget>

namespace vontel::kit {

// The settings window's backdrop: the theme's panelTint over the whole window. There is no blur
// behind windows here, so the tint is painted as it is only where the window is translucent (a
// compositing manager runs); otherwise it is laid over the sand1 step and comes out opaque.
class PanelBackground : public QWidget {
    Q_OBJECT
public:
    explicit PanelBackground(QWidget* parent = nullptr);

    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent);

    // What the background paints: the tint itself, or the tint over sand1.
    static QColor fill(bool translucent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_translucent = false;
};

} // namespace vontel::kit
