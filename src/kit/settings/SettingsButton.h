#pragma once

#include <QAbstractButton>

#include <optional>

class QVariantAnimation;

namespace vontel::kit {

class EasedValue;

enum class SettingsButtonProminence { primary, secondary };

// A push button for settings pages: white on the accent colour (primary) or sand12 on the plate
// (secondary), 28 pt high. While busy it shows a small spinner before its title and takes no
// clicks, yet keeps full opacity and its hover look; when its enclosing widgets are disabled it
// draws at 0.4 opacity. clicked() is the action. Main thread.
class SettingsButton : public QAbstractButton {
    Q_OBJECT
public:
    SettingsButton(const QString& title, std::optional<QString> trailingSymbol,
                   SettingsButtonProminence prominence, bool isBusy, QWidget* parent = nullptr);

    // The title is shown as given: an "&" in it is a character, not a mnemonic.
    void setTitle(const QString& title);
    SettingsButtonProminence prominence() const { return m_prominence; }
    std::optional<QString> trailingSymbol() const { return m_trailingSymbol; }
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);
    bool isHovered() const { return m_hovered; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void setHovered(bool hovered);
    void updateSpinner();

    std::optional<QString> m_trailingSymbol;
    SettingsButtonProminence m_prominence;
    bool m_busy = false;
    bool m_hovered = false;
    EasedValue* m_hover;
    QVariantAnimation* m_spinner = nullptr;
    qreal m_spinAngle = 0;
};

} // namespace vontel::kit
