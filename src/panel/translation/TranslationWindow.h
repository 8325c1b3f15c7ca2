#pragma once

#include "panel/TranslationWindowPlugin.h"

#include <QPointer>

#include <memory>

class QObject;

namespace vontel::panel {

class TranslationPanel;
class TranslationWindowContent;

// The page-translation window's controller. Each show() starts a run with a new web view and
// coordinator; close() hides the window and lets the page go. Escape closes it. Main thread:
// its teardown removes the key monitor first, then lets the rest go, and never touches the state.
class TranslationWindow final : public AbstractTranslationWindow {
public:
    static constexpr double kPanelWidth = 720;

    explicit TranslationWindow(std::shared_ptr<TranslationWindowHost> appState);
    ~TranslationWindow() override;

    void show() override;
    void close() override;
    bool isVisible() const override;
    QWidget* panelWidget() const override;

private:
    void refresh();
    void placeOnScreen();

    std::unique_ptr<TranslationPanel> m_panel;
    QPointer<TranslationWindowContent> m_hostingView;
    std::unique_ptr<QObject> m_localKeyMonitor;
    TranslationWindowHost::Subscription m_heightSink;
    std::shared_ptr<TranslationWindowHost> m_appState;
    double m_panelWidth = kPanelWidth;
};

} // namespace vontel::panel
