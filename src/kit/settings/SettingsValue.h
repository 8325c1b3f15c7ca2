#pragma once

#include <QLabel>

namespace vontel::kit {

// The trailing value text of a row: sand11, one line cut in the middle when wider than 300 pt,
// selectable; 13 pt, or the 11 pt monospaced font. Shown as plain text. Main thread.
class SettingsValue : public QLabel {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 300;

    SettingsValue(const QString& text, bool monospaced = false, QWidget* parent = nullptr);

    QString fullText() const { return m_text; }
    void setValue(const QString& text);
    bool isMonospaced() const { return m_monospaced; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyColor();
    void elide();

    QString m_text;
    bool m_monospaced;
};

} // namespace vontel::kit
