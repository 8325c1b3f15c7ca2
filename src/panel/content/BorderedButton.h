#pragma once

#include "widgets/theme/PanelButton.h"

namespace vontel::panel {

// A text button in the bordered style at the small control size: the panel's configure-service
// button and the error view's retry or open-settings button. Tab reaches it; Space, Return and Enter
// press it. Main thread.
class BorderedButton : public widgets::PanelButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 22;
    static constexpr int kHorizontalPadding = 9;
    static constexpr qreal kCornerRadius = 5;
    static constexpr int kFontSize = 11;

    explicit BorderedButton(const QString& title, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vontel::panel
