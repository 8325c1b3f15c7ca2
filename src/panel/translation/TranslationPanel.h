#pragma once

#include <QWidget>

namespace vontel::panel {

// The translation window's top-level window: a utility window that takes keyboard focus but is
// never the program's main window, and stays above the application it translates for. Closing it
// through the window manager only reports the wish; its owner decides. Main thread.
class TranslationPanel : public QWidget {
    Q_OBJECT
public:
    explicit TranslationPanel(QWidget* parent = nullptr);

signals:
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace vontel::panel
