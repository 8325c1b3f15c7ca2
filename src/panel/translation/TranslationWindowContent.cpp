/*
 * Stacks a status line over a page area and fills both from the shared state. refresh() turns that
 * state into status text, colour and height; it runs at construction, on a palette change and when
 * the window passes a state change on. The height it sets comes back as a resize of the page area,
 * where eventFilter() places the web view and the handle.
 */
#include "panel/translation/TranslationWindowContent.h"

#include "panel/translation/BottomResizeHandle.h"
#include "panel/translation/FadedText.h"
#include "panel/translation/TranslationWebView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace vontel::panel {

namespace {

constexpr int kStatusInset = 14;
const QColor kErrorLight(0xd9, 0x30, 0x25);
const QColor kErrorDark(0xff, 0x6b, 0x6b);
// The status reads as secondary text, but never below the contrast that small text needs.
constexpr double kMinimumContrast = 4.5;
constexpr double kSecondaryFade = 0.4;

} // namespace

TranslationWindowContent::TranslationWindowContent(std::shared_ptr<TranslationWindowHost> appState, int width,
                                                   QWidget* parent)
    : QWidget(parent), m_appState(std::move(appState)) {
    setFixedWidth(width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* statusRow = new QWidget(this);
    statusRow->setFixedHeight(kStatusHeight);
    auto* statusLayout = new QHBoxLayout(statusRow);
    statusLayout->setContentsMargins(kStatusInset, 0, kStatusInset, 0);
    m_status = new QLabel(statusRow);
    m_status->setObjectName(QStringLiteral("translationStatus"));
    // Errors carry text from the page, the engine or the provider.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The Ignored policy drops the label's width hint, so a long error is clipped instead of
    // asking for more than the fixed width.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusLayout->addWidget(m_status, 1);
    layout->addWidget(statusRow);

    m_pageArea = new QWidget(this);
    // The view and the handle overlap, so they are plain children of the page area without a
    // layout, and the handle is raised to get the mouse first.
    m_webView = new TranslationWebView(m_appState, m_pageArea);
    m_handle = new BottomResizeHandle(m_appState, m_pageArea);
    m_handle->raise();
    m_pageArea->installEventFilter(this);
    layout->addWidget(m_pageArea);
    refresh();
}

void TranslationWindowContent::loadPage() {
    // Only nullopt leads to the text: markup that is present but empty is still loaded as markup.
    if (const std::optional<QString> html = m_appState->translationOriginalHTML())
        m_webView->loadHTML(*html);
    else
        m_webView->loadText(m_appState->translationOriginalText());
}

void TranslationWindowContent::refresh() {
    QString status;
    QColor colour = fadedText(palette(), kSecondaryFade, kMinimumContrast);
    // The order decides what shows: a running translation hides an error, and an error hides a
    // result. With none of them the line is empty.
    if (m_appState->isTranslating()) {
        status = m_appState->localized(QStringLiteral("pageTranslation.translating"));
    } else if (const std::optional<QString> error = m_appState->translationError()) {
        status = *error;
        colour = m_appState->isDark() ? kErrorDark : kErrorLight;
    } else if (m_appState->translatedPlainText()) {
        status = m_appState->localized(QStringLiteral("pageTranslation.translated"));
    }
    // One line: a long error is cut, and shown whole as the tooltip.
    m_status->setText(status.simplified());
    m_status->setToolTip(status);
    QPalette labelPalette = m_status->palette();
    labelPalette.setColor(QPalette::WindowText, colour);
    m_status->setPalette(labelPalette);
    // Rounded, not cut: 480.5 becomes 481. The panel's layout holds the window to its content's
    // size, so the window follows this height.
    m_pageArea->setFixedHeight(static_cast<int>(std::lround(m_appState->translationContentHeight())));
}

void TranslationWindowContent::stop() { m_webView->stop(); }

void TranslationWindowContent::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The page area is null until the constructor has made it, after the label that refresh() also
    // needs. The palette refresh() sets is the label's own, so it does not lead back here.
    if (event->type() == QEvent::PaletteChange && m_pageArea)
        refresh();
}

bool TranslationWindowContent::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pageArea && event->type() == QEvent::Resize) {
        m_webView->setGeometry(m_pageArea->rect());
        m_handle->setGeometry(0, m_pageArea->height() - BottomResizeHandle::kHeight, m_pageArea->width(),
                              BottomResizeHandle::kHeight);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vontel::panel
