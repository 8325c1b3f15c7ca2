#pragma once

#include "panel/TranslationWindowPlugin.h"

#include <QWidget>

#include <memory>

class QLabel;

namespace vontel::panel {

class BottomResizeHandle;
class TranslationWebView;

// What the translation window shows: a status line (translating, translated or the error) over
// the page, whose height is the state's translation content height, with the resize handle lying
// over the page's bottom edge. Main thread.
class TranslationWindowContent : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStatusHeight = 36;

    TranslationWindowContent(std::shared_ptr<TranslationWindowHost> appState, int width, QWidget* parent = nullptr);

    TranslationWebView* webView() const { return m_webView; }
    BottomResizeHandle* handle() const { return m_handle; }

    // Loads the state's page: its markup when there is one, else its text.
    void loadPage();
    // Reads the state again: status, colours and the page's height.
    void refresh();
    // Lets the page's run go (see TranslationWebView::stop).
    void stop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The status colour is made from the palette: a new palette (light or dark) makes it again.
    void changeEvent(QEvent* event) override;

private:
    std::shared_ptr<TranslationWindowHost> m_appState;
    QLabel* m_status = nullptr;
    QWidget* m_pageArea = nullptr;
    TranslationWebView* m_webView = nullptr;
    BottomResizeHandle* m_handle = nullptr;
};

} // namespace vontel::panel
