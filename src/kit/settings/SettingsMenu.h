#pragma once

#include <QMenu>

namespace vontel::kit {

// A QMenu whose items show the subtitle set in their kSettingsMenuSubtitleProperty on a second,
// smaller line. Main thread.
class SettingsMenu : public QMenu {
    Q_OBJECT
public:
    explicit SettingsMenu(QWidget* parent = nullptr);

    // Where the subtitle travels from the item to the style: after this separator in the text.
    static constexpr QChar kSubtitleSeparator = QChar(0x1e);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

} // namespace vontel::kit
