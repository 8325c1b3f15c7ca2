#pragma once

#include <QAbstractButton>

namespace vontel::kit {

class EasedValue;
class GlassTooltipEmitter;

// A square icon-only button with a glass tooltip of its help text, which is also its accessible
// name. Each click counts, and a new count hides the tooltip at once. clicked() is the action.
// Main thread.
class SettingsIconButton : public QAbstractButton {
    Q_OBJECT
public:
    SettingsIconButton(const QString& symbol, const QString& help, qreal size, qreal cornerRadius,
                       QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    QString help() const { return m_help; }
    void setHelp(const QString& help);
    qint64 clicks() const { return m_clicks; }
    bool isHovered() const { return m_hovered; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_symbol;
    QString m_help;
    qreal m_size;
    qreal m_cornerRadius;
    qint64 m_clicks = 0;
    bool m_hovered = false;
    EasedValue* m_hover;
    GlassTooltipEmitter* m_tooltip;
};

} // namespace vontel::kit
