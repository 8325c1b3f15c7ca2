#pragma once

#include <QWidget>

class QHBoxLayout;
class QLineEdit;

namespace vontel::kit {

class EasedValue;
class SettingsIconButton;

// The help texts of a secure field's eye button: `show` while masked, `hide` while revealed.
struct SettingsRevealLabels {
    QString show = QStringLiteral("Show");
    QString hide = QStringLiteral("Hide");
};

// A single-line field on a rounded sandA3 plate, 28 pt high, outlined in sand8 while focused.
// A secure field masks its text until its eye button reveals it; the bound text is the same in
// both forms. Instead of the eye button a field may carry a trailing accessory. Return emits
// submitted() for the enclosing view's submit action. Main thread.
class SettingsTextField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 28;
    static constexpr qreal kCornerRadius = 8;
    static constexpr int kAccessorySize = 24;
    static constexpr qreal kAccessoryCornerRadius = 6;

    using RevealLabels = SettingsRevealLabels;

    SettingsTextField(const QString& placeholder, bool secure = false, RevealLabels revealLabels = {},
                      QWidget* parent = nullptr);
    // A plain field with a trailing accessory, which it takes over.
    SettingsTextField(const QString& placeholder, QWidget* accessory, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    bool isSecure() const { return m_secure; }
    bool isRevealed() const { return m_revealed; }
    void setRevealed(bool revealed);
    bool isFocused() const { return m_focused; }

    QLineEdit* lineEdit() const { return m_edit; }
    // The eye button of a secure field; null otherwise.
    SettingsIconButton* revealButton() const { return m_reveal; }
    QWidget* accessory() const { return m_accessory; }

signals:
    void textChanged(const QString& text);
    void submitted();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(const QString& placeholder);
    void applyColors();
    void placeEdit();

    bool m_secure = false;
    RevealLabels m_revealLabels;
    bool m_revealed = false;
    bool m_focused = false;
    QLineEdit* m_edit = nullptr;
    // Clips the edit, which a long masked text makes wider than the field and which is then moved
    // instead of scrolling its own text.
    QWidget* m_viewport = nullptr;
    int m_scroll = 0;
    QHBoxLayout* m_layout = nullptr;
    SettingsIconButton* m_reveal = nullptr;
    QWidget* m_accessory = nullptr;
    EasedValue* m_focus = nullptr;
};

} // namespace vontel::kit
