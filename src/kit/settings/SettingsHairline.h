#pragma once

#include <QWidget>

namespace vontel::kit {

// A 0.5 pt line in the theme's hairline colour across the width it is given.
class SettingsHairline : public QWidget {
    Q_OBJECT
public:
    explicit SettingsHairline(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vontel::kit
