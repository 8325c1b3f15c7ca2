#pragma once

#include "kit/settings/SettingsRow.h"

#include <QAbstractButton>

namespace vontel::kit {

class EasedValue;

// The switch of a toggle row, tinted with the theme's toggleOn colour when on. Main thread.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 32;
    static constexpr int kHeight = 18;

    explicit SettingsSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {kWidth, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EasedValue* m_knob;
};

// A row whose control is a switch bound to a boolean: only the switch reads and writes it; clicking
// the title does nothing. The switch's accessible name is the row's title. Main thread.
class SettingsToggle : public SettingsRow {
    Q_OBJECT
public:
    SettingsToggle(const QString& title, std::optional<QString> symbol, std::optional<QString> detail,
                   std::optional<QString> info, bool subordinate, bool isOn, QWidget* parent = nullptr);

    bool isOn() const;
    void setOn(bool on);
    SettingsSwitch* toggle() const { return m_switch; }

signals:
    void toggled(bool on);

private:
    SettingsSwitch* m_switch;
};

} // namespace vontel::kit
