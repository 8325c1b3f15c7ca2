#pragma once

#include "providers/LLMProviderKind.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QAction;
#include <QMenu>

namespace vontel::widgets {

// The capsule pop-up in the panel's toolbar that shows the provider in use and opens a menu of
// the configured ones, the current one checked. It shows what update() gave it and reports a
// choice through selected(), even of the provider already chosen; it keeps and stores nothing of
// its own. 24 points high, at least 88 wide, wider for a long name (which is never squeezed);
// disabled it is drawn at 0.55 opacity and ignores the pointer and the keyboard. With an empty list
// it still names the selection, and a click opens nothing. Tab reaches it; Space, Return, Enter and
// Down open the menu with the provider in use highlighted. Main thread.
class GlassProviderPicker : public QWidget {
    Q_OBJECT

public:
    using Kind = providers::LLMProviderKind;

    static constexpr int kHeight = 24;
    static constexpr int kMinimumWidth = 88;
    static constexpr qreal kCornerRadius = 12;
    static constexpr int kFontSize = 11;
    static constexpr qreal kLabelLeading = 10;
    static constexpr qreal kChevronGap = 6;
    static constexpr qreal kChevronTrailing = 9;
    static constexpr qreal kChevronSize = 7;
    // Room the label and chevron need beyond the label's own width.
    static constexpr int kChrome = 31;
    static constexpr qreal kDisabledOpacity = 0.55;
    static constexpr qreal kHoverTintAlpha = 0.05;
    static constexpr int kMenuOffset = 4;

    explicit GlassProviderPicker(QWidget* parent = nullptr);

    // Everything shown comes from here; called again on every change of the model.
    void update(const QList<Kind>& providers, Kind selection, bool isEnabled);
    using QWidget::update;

    const QList<Kind>& providers() const { return m_providers; }
    Kind selection() const { return m_selection; }
    bool isPickerEnabled() const { return m_isEnabled; }
    bool isHovered() const { return m_isHovered; }
    // The selection's display name as shown.
    QString labelText() const;
    // The open menu, if any.
    QMenu* menu() const { return m_menu; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

public slots:
    // Opens the menu below the control, the current provider over its lower-left corner.
    void showMenu();

signals:
    void selected(vontel::providers::LLMProviderKind kind);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void providerSelected(QAction* item);
    void setHovered(bool hovered);
    qreal labelWidth() const;

    QList<Kind> m_providers;
    Kind m_selection = Kind::gemini;
    QString m_describedLabel;
    bool m_isEnabled = true;
    bool m_isHovered = false;
    QPointer<QMenu> m_menu;
};

} // namespace vontel::widgets
