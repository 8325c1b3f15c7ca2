#pragma once

#include "panel/TranslationWindowPlugin.h"

#include <QWidget>

#include <memory>

class QWebEngineProfile;
class QWebEnginePage;
class QWebEngineView;

namespace vontel::panel {

// The web view of the translation window with its navigation coordinator: the first page that
// finishes loading is read, translated as one batch and written back in place. Pages live in an
// off-the-record profile of their own. Main thread.
class TranslationWebView : public QWidget {
    Q_OBJECT
public:
    class Coordinator;

    TranslationWebView(std::shared_ptr<TranslationWindowHost> appState, QWidget* parent = nullptr);
    ~TranslationWebView() override;

    QWebEngineView* webView() const { return m_webView; }

    // Loads markup as a page of its own, or text shown as it is (never read as markup) in the
    // window's colours, which it follows while shown.
    void loadHTML(const QString& html);
    void loadText(const QString& text);
    // Stops loading and lets the coordinator go: no answer of the page or the provider is taken
    // any more, and a translation still waited for is cancelled.
    void stop();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWebEngineProfile* m_profile;
    QWebEnginePage* m_page;
    QWebEngineView* m_webView;
    std::shared_ptr<Coordinator> m_coordinator;
    bool m_showsText = false;
};

// The web view's navigation delegate. Script answers hold it weakly and are dropped once it is
// gone; letting it go also cancels a translation it still waits for. Main thread.
class TranslationWebView::Coordinator : public std::enable_shared_from_this<Coordinator> {
public:
    explicit Coordinator(std::shared_ptr<TranslationWindowHost> appState);

    // The page finished loading: the first time, its text is read and translated.
    void webViewDidFinish(QWebEngineView& webView);
    void webViewDidFail(QWebEngineView& webView, const QString& errorDescription);

    bool didStartTranslating() const { return m_didStartTranslating; }

private:
    void extractAndTranslate(QWebEngineView& webView);
    void injectTranslations(const QStringList& translations, QWebEngineView& webView);
    void fail(const QString& message);
    QString text(const QString& key, const QStringList& arguments = {}) const;

    std::shared_ptr<TranslationWindowHost> m_appState;
    bool m_didStartTranslating = false;
    TranslationWindowHost::CallHandle m_translation;
};

} // namespace vontel::panel
