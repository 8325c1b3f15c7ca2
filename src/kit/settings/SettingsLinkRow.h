#pragma once

#include "kit/settings/SettingsRowIcon.h"

#include <QAbstractButton>
#include <QUrl>

#include <optional>

namespace vontel::kit {

class EasedValue;
class SettingsRow;

// A row that opens a web address in the default browser when clicked anywhere on it, with an
// up-right arrow that brightens from sand11 to sand12 while hovered. Only absolute http(s)
// addresses are opened. Main thread.
class SettingsLinkRow : public QAbstractButton {
    Q_OBJECT
public:
    SettingsLinkRow(const QString& title, std::optional<SettingsRowIcon> icon, const QUrl& url,
                    QWidget* parent = nullptr);

    QUrl url() const { return m_url; }
    bool isHovered() const { return m_hovered; }
    SettingsRow* row() const { return m_row; }
    // The arrow's colour now (eased while the pointer comes and goes).
    QColor arrowColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QUrl m_url;
    SettingsRow* m_row;
    bool m_hovered = false;
    EasedValue* m_hover;
};

} // namespace vontel::kit
