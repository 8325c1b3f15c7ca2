#pragma once

#include <QPainterPath>
#include <QWidget>

namespace vontel::kit {

// The plate look of secondary buttons, menu buttons and the shortcut recorder: 28 pt high, a
// rounded rectangle filled sandA3 (sandA4 hovered, sandA5 pressed) with a 0.5 pt outline in the
// theme's hairline, or, when focused, a 1 pt ring in the theme's accent. As a widget it frames
// whatever its layout holds.
class SettingsPlate : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 28;
    static constexpr qreal kCornerRadius = 8;
    static constexpr qreal kOutlineWidth = 0.5;
    static constexpr qreal kFocusRingWidth = 1;

    explicit SettingsPlate(QWidget* parent = nullptr);

    void setHovered(bool hovered);
    void setPressed(bool pressed);
    void setFocused(bool focused);
    bool isHovered() const { return m_hovered; }
    bool isFocused() const { return m_focused; }

    static QPainterPath shape(const QRectF& rect, qreal radius = kCornerRadius);
    static void paint(QPainter& painter, const QRectF& rect, bool hovered, bool pressed, bool focused);
    // The same with the fill given, for looks that ease between the plate's fills.
    static void paint(QPainter& painter, const QRectF& rect, const QColor& fill, bool focused);
    static QColor fill(bool hovered, bool pressed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_focused = false;
};

// The plate look with pressed off, as the settings panes apply it to a view of their own.
SettingsPlate* settingsPlate(QWidget* content, bool hovered, bool focused);

} // namespace vontel::kit
