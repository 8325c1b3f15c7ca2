#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <optional>

class QMenu;

namespace vontel::kit {

class EasedValue;

// A pop-up menu button over a list of options: the plate with the selection's label and an up-down
// chevron. A click opens a menu at least as wide as the button, 2 pt below it, listing the options
// in order with their subtitles (where non-empty) and a check mark on those equal to the
// selection; picking one sets the selection. Opened from the keyboard, the menu starts on the
// selection. Options are compared with QVariant equality.
// Main thread.
class SettingsMenuButton : public QAbstractButton {
    Q_OBJECT
public:
    using Label = std::function<QString(const QVariant&)>;
    using Subtitle = std::function<std::optional<QString>(const QVariant&)>;

    SettingsMenuButton(QVariant selection, QList<QVariant> options, Subtitle subtitle, Label label,
                       QWidget* parent = nullptr);

    QVariant selection() const { return m_selection; }
    void setSelection(const QVariant& selection);
    QList<QVariant> options() const { return m_options; }
    void setOptions(const QList<QVariant>& options);
    QString labelOf(const QVariant& option) const { return m_label ? m_label(option) : option.toString(); }
    bool isHovered() const { return m_hovered; }

    // Opens the menu; the menu on screen, if any, for tests and the gallery.
    void popUp();
    QMenu* menu() const { return m_menu; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void selectionChanged(const QVariant& selection);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QVariant m_selection;
    QList<QVariant> m_options;
    Subtitle m_subtitle;
    Label m_label;
    bool m_hovered = false;
    EasedValue* m_hover;
    QPointer<QMenu> m_menu;
    bool m_openingFromKeyboard = false;
};

// The QAction property that holds a menu item's subtitle.
inline constexpr const char* kSettingsMenuSubtitleProperty = "vontelSubtitle";

} // namespace vontel::kit
