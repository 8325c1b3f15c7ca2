#pragma once

#include "kit/colors/AdaptiveColor.h"
#include "kit/settings/SettingsRowIcon.h"

#include <QPainterPath>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;

namespace vontel::kit {

class KitLabel;
class SettingsSymbol;

// A labelled row of a settings group: a 16 pt icon square and 10 pt of space (the 26 pt icon
// column), the title with an optional info symbol and an optional detail line under it, and the
// trailing control. At least 44 pt high; a subordinate row belongs to the row above it: no top
// padding, at least 32 pt, no icon, and a connector line drawn through its icon column. Main thread.
class SettingsRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumHeight = 44;
    static constexpr int kSubordinateMinimumHeight = 32;
    static constexpr int kIconSide = 16;
    static constexpr int kIconColumn = 26;
    // The property a group reads to know that an entry belongs to the one above it.
    static constexpr const char* kSubordinateProperty = "settingsSubordinate";

    SettingsRow(const QString& title, std::optional<SettingsRowIcon> icon, std::optional<QString> detail,
                std::optional<QString> info, bool subordinate, QWidget* control, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    // A localisation key or a text; its inline Markdown (emphasis, links) is rendered.
    std::optional<QString> detail() const { return m_detail; }
    void setDetail(const std::optional<QString>& detail);
    void setIcon(const std::optional<SettingsRowIcon>& icon);
    bool isSubordinate() const { return m_subordinate; }
    QWidget* control() const { return m_control; }
    // Replaces the control; the row takes the new one and deletes the old.
    void setControl(QWidget* control);

    QLabel* titleLabel() const;
    QLabel* detailLabel() const;
    SettingsSymbol* infoSymbol() const { return m_infoSymbol; }
    // The height the page aligns on when this is its first row: the row's height as it would be
    // without its detail, so a message coming under the title grows the row downwards instead of
    // moving the card.
    int alignedHeight() const;

    // The detail as the row shows it: looked up in the string table, HTML-escaped, with *emphasis*,
    // **strong**, `code` and [links](https://…) marked up; links that are not web addresses stay text.
    static QString detailMarkup(const QString& detail);
    // The connector of a subordinate row within its icon column `frame`.
    static QPainterPath connectorPath(const QRectF& frame);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void nameControl();

    std::optional<QString> m_detail;
    bool m_subordinate;
    std::optional<SettingsRowIcon> m_icon;
    QWidget* m_iconView = nullptr;
    KitLabel* m_title = nullptr;
    KitLabel* m_detailLabel = nullptr;
    SettingsSymbol* m_infoSymbol = nullptr;
    QHBoxLayout* m_titleLine = nullptr;
    QHBoxLayout* m_controlLayout = nullptr;
    QWidget* m_control = nullptr;
};

// An info symbol whose glass tooltip (wrapped at 280 pt) and accessible name are `info`.
SettingsSymbol* makeInfoSymbol(const QString& info, QWidget* parent = nullptr);
// An info symbol of a size and colour whose tooltip is `help`. Every info symbol is reached by the
// pointer and by Tab, and shows its help on either.
SettingsSymbol* makeInfoSymbol(const QString& help, std::optional<qreal> maxWidth, qreal pointSize,
                               AdaptiveColor color, QWidget* parent = nullptr);

} // namespace vontel::kit
