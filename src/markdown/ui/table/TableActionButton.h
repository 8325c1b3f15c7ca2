#pragma once

#include <QAbstractButton>
#include <QColor>

namespace vontel::markdown {

// One of the table's two actions: a 32 × 32 button with a 20 × 20 icon in the table's action
// colour. The copy icon switches to its filled form while pressed and grows to 1.3 while scaled.
// Our own artwork. Main thread only.
class TableActionButton final : public QAbstractButton {
    Q_OBJECT

public:
    enum class Icon { copy, download };
    static constexpr int kSize = 32;
    static constexpr int kIconSize = 20;
    static constexpr qreal kPressedScale = 1.3;

    TableActionButton(Icon icon, QWidget* parent);

    void setTint(const QColor& tint);
    void setFilled(bool filled);
    bool isFilled() const { return m_filled; }
    void setScale(qreal scale);
    qreal scale() const { return m_scale; }

    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    QColor m_tint;
    bool m_filled = false;
    qreal m_scale = 1;
};

}  // namespace vontel::markdown
