#include "panel/translation/TranslationWebView.h"

#include "panel/translation/PageScripts.h"

#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace vontel::panel {

namespace {

// A page made from text: the text is escaped, so it is shown as it stands. Its colours are the
// window's (the scheme, the page's and the text's), set again when the appearance changes.
const QString kTextPage = QStringLiteral(
    "<!DOCTYPE html><html style=\"color-scheme: %1; --page: %2; --text: %3\"><head><meta charset=\"utf-8\">"
    "<style>"
    "html { background: var(--page); color: var(--text); }"
    "body { font-family: sans-serif; font-size: 14px; line-height: 1.5; white-space: pre-wrap; margin: 16px; }"
    "</style></head><body>%4</body></html>");
const QString kTextPageColours = QStringLiteral(
    "(function(root) { root.style.colorScheme = '%1'; root.style.setProperty('--page', '%2');"
    " root.style.setProperty('--text', '%3'); })(document.documentElement);");

QString colourScheme(const QPalette& palette) {
    return palette.color(QPalette::Base).lightness() < palette.color(QPalette::Text).lightness()
               ? QStringLiteral("dark")
               : QStringLiteral("light");
}

// The page is an e-mail, written by whoever sent it: it may fetch nothing (tracking images, style
// sheets or scripts that report the reading) and go nowhere; only the markup handed over is shown.
class LocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String("data") && scheme != QLatin1String("about") && scheme != QLatin1String("blob"))
            info.block(true);
    }
};

} // namespace

TranslationWebView::TranslationWebView(std::shared_ptr<TranslationWindowHost> appState, QWidget* parent)
    : QWidget(parent),
      // No storage name: nothing a page leaves behind (cookies, caches) outlives the view.
      m_profile(new QWebEngineProfile(this)),
      m_page(new QWebEnginePage(m_profile, nullptr)),
      m_webView(new QWebEngineView(this)),
      m_coordinator(std::make_shared<Coordinator>(std::move(appState))) {
    m_profile->setUrlRequestInterceptor(new LocalOnlyInterceptor(m_profile));
    // A failed load is reported in the window; an error page would only be read as content.
    m_page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    m_webView->setPage(m_page);
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (!m_coordinator)
            return;
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadSucceededStatus: m_coordinator->webViewDidFinish(*m_webView); break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            m_coordinator->webViewDidFail(*m_webView, info.errorString());
            break;
        case QWebEngineLoadingInfo::LoadStartedStatus:
        case QWebEngineLoadingInfo::LoadStoppedStatus: break;
        }
    });
}

TranslationWebView::~TranslationWebView() {
    // The page goes before its profile, and the view before its page.
    m_coordinator.reset();
    delete m_webView;
    delete m_page;
}

void TranslationWebView::loadHTML(const QString& html) {
    m_showsText = false;
    // What the sender did not colour is white, as every mail reader shows it: the text on it is
    // the sender's colour, dark more often than not.
    m_page->setBackgroundColor(Qt::white);
    m_page->setHtml(html);
}

void TranslationWebView::loadText(const QString& text) {
    m_showsText = true;
    const QPalette& colours = palette();
    m_page->setBackgroundColor(colours.color(QPalette::Base));
    m_page->setHtml(kTextPage.arg(colourScheme(colours), colours.color(QPalette::Base).name(),
                                  colours.color(QPalette::Text).name(), text.toHtmlEscaped()));
}

void TranslationWebView::stop() {
    m_coordinator.reset();
    m_page->triggerAction(QWebEnginePage::Stop);
}

void TranslationWebView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange || !m_showsText)
        return;
    const QPalette& colours = palette();
    m_page->setBackgroundColor(colours.color(QPalette::Base));
    // In a world of its own: the page's scripts cannot see or answer it.
    m_page->runJavaScript(kTextPageColours.arg(colourScheme(colours), colours.color(QPalette::Base).name(),
                                               colours.color(QPalette::Text).name()),
                          QWebEngineScript::ApplicationWorld);
}

void TranslationWebView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_webView->setGeometry(rect());
}

TranslationWebView::Coordinator::Coordinator(std::shared_ptr<TranslationWindowHost> appState)
    : m_appState(std::move(appState)) {}

void TranslationWebView::Coordinator::webViewDidFinish(QWebEngineView& webView) {
    if (m_didStartTranslating)
        return;
    m_didStartTranslating = true;
    extractAndTranslate(webView);
}

void TranslationWebView::Coordinator::webViewDidFail(QWebEngineView&, const QString& errorDescription) {
    // The engine names most failures ("net::ERR_…"), but not every one (a page over its size limit).
    const QString description =
        errorDescription.isEmpty() ? text(QStringLiteral("pageTranslation.error.pageNotLoaded")) : errorDescription;
    fail(text(QStringLiteral("pageTranslation.error.renderFailed"), {description}));
}

void TranslationWebView::Coordinator::extractAndTranslate(QWebEngineView& webView) {
    std::weak_ptr<Coordinator> weakSelf = weak_from_this();
    QPointer<QWebEngineView> view(&webView);
    PageScripts::evaluate(*webView.page(), PageScripts::extractionScript(),
                          [weakSelf, view](PageScripts::Outcome outcome) {
        const std::shared_ptr<Coordinator> self = weakSelf.lock();
        if (!self)
            return;
        if (outcome.error) {
            self->fail(self->text(QStringLiteral("pageTranslation.error.readFailed"),
                                  {outcome.error->isEmpty()
                                       ? self->text(QStringLiteral("pageTranslation.error.scriptDidNotRun"))
                                       : *outcome.error}));
            return;
        }
        QStringList fragments;
        if (outcome.value.typeId() == QMetaType::QVariantList) {
            for (const QVariant& item : outcome.value.toList()) {
                if (item.typeId() != QMetaType::QString) {
                    fragments.clear();
                    break;
                }
                fragments << item.toString();
            }
        }
        if (fragments.isEmpty()) {
            self->fail(self->text(QStringLiteral("pageTranslation.error.noText")));
            return;
        }
        const qsizetype fragmentCount = fragments.size();
        // The answer holds the coordinator weakly too: the handle kept here is the call's life.
        self->m_translation = self->m_appState->translateStrings(
            fragments, [weakSelf, view, fragmentCount](TranslationWindowHost::Translations answer) {
                const std::shared_ptr<Coordinator> self = weakSelf.lock();
                if (!self)
                    return;
                self->m_translation.reset();
                if (answer.error) {
                    self->fail(*answer.error);
                    return;
                }
                if (answer.strings.size() != fragmentCount) {
                    self->fail(self->text(QStringLiteral("pageTranslation.error.lengthMismatch"),
                                          {QString::number(answer.strings.size()), QString::number(fragmentCount)}));
                    return;
                }
                if (!view) {
                    self->m_appState->setIsTranslating(false);
                    return;
                }
                self->injectTranslations(answer.strings, *view);
            });
    });
}

void TranslationWebView::Coordinator::injectTranslations(const QStringList& translations, QWebEngineView& webView) {
    std::weak_ptr<Coordinator> weakSelf = weak_from_this();
    PageScripts::evaluate(*webView.page(), PageScripts::injectionScript(translations),
                          [weakSelf](PageScripts::Outcome outcome) {
        const std::shared_ptr<Coordinator> self = weakSelf.lock();
        if (!self)
            return;
        if (outcome.error) {
            self->m_appState->setTranslationError(self->text(
                QStringLiteral("pageTranslation.error.injectionFailed"),
                {outcome.error->isEmpty() ? self->text(QStringLiteral("pageTranslation.error.scriptDidNotRun"))
                                          : *outcome.error}));
        } else if (outcome.value.typeId() == QMetaType::QString) {
            self->m_appState->setTranslatedPlainText(outcome.value.toString());
        }
        self->m_appState->setIsTranslating(false);
    });
}

void TranslationWebView::Coordinator::fail(const QString& message) {
    m_appState->setTranslationError(message);
    m_appState->setIsTranslating(false);
}

QString TranslationWebView::Coordinator::text(const QString& key, const QStringList& arguments) const {
    return m_appState->localized(key, arguments);
}

} // namespace vontel::panel
