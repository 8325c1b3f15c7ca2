/*
 * Drives one translation window through repeated runs: show() builds the panel once, puts in new
 * content, resets the shared state and loads the page, while close() stops the content and hides
 * the panel for reuse. State changes arrive through the subscription in m_heightSink, which calls
 * refresh() for title, status and page height. Escape and the panel's close signal both lead to
 * close().
 */
#include "panel/translation/TranslationWindow.h"

#include "panel/translation/TranslationPanel.h"
#include "panel/translation/TranslationWindowContent.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <functional>

namespace vontel::panel {

namespace {

// The window's local key monitor: Escape pressed anywhere in the window closes it.
class EscapeMonitor : public QObject {
public:
    EscapeMonitor(QWidget* window, std::function<void()> onEscape)
        : m_window(window), m_onEscape(std::move(onEscape)) {}

protected:
    // Sits on the application, so it sees events for objects of other windows too. A key event
    // also passes through the QWindow, which is no QWidget: the cast gives null there and the
    // event goes on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || !widget ||
            widget->window() != m_window)
            return false;
        m_onEscape();
        return true;
    }

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_onEscape;
};

} // namespace

TranslationWindow::TranslationWindow(std::shared_ptr<TranslationWindowHost> appState)
    : m_appState(std::move(appState)) {}

TranslationWindow::~TranslationWindow() {
    if (m_localKeyMonitor)
        qApp->removeEventFilter(m_localKeyMonitor.get());
    m_localKeyMonitor.reset();
    m_heightSink.reset();
    if (m_hostingView)
        m_hostingView->stop();
    m_panel.reset();
}

void TranslationWindow::show() {
    if (!m_panel) {
        m_panel = std::make_unique<TranslationPanel>();
        auto* layout = new QVBoxLayout(m_panel.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The window takes its content's size: the page's height follows the state.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        // The panel is also the context object, so the connection, whose lambda captures this,
        // ends with the panel.
        QObject::connect(m_panel.get(), &TranslationPanel::closeRequested, m_panel.get(), [this] { close(); });
    }
    // A repeated show() replaces the running content. It is hidden at once, so that the layout
    // leaves it out of the window's size until the event loop deletes it.
    if (m_hostingView) {
        m_hostingView->stop();
        m_hostingView->hide();
        m_hostingView->deleteLater();
    }
    auto* content = new TranslationWindowContent(m_appState, static_cast<int>(m_panelWidth), m_panel.get());
    m_panel->layout()->addWidget(content);
    m_hostingView = content;

    // A new run: whoever starts one clears what the last one left.
    m_appState->setTranslationError(std::nullopt);
    m_appState->setTranslatedPlainText(std::nullopt);
    m_appState->setIsTranslating(true);

    if (!m_localKeyMonitor) {
        m_localKeyMonitor = std::make_unique<EscapeMonitor>(m_panel.get(), [this] { close(); });
        qApp->installEventFilter(m_localKeyMonitor.get());
    }
    m_heightSink = m_appState->observe([this] { refresh(); });
    refresh();
    // Loading comes after the reset above: a failed load writes its error into the state, and
    // clearing later would erase it.
    content->loadPage();

    // Only a window that was hidden is centred; one already visible stays where the user put it.
    const bool wasVisible = m_panel->isVisible();
    m_panel->show();
    if (!wasVisible)
        placeOnScreen();
    m_panel->raise();
    m_panel->activateWindow();
}

void TranslationWindow::close() {
    if (!m_panel)
        return;
    if (m_localKeyMonitor)
        qApp->removeEventFilter(m_localKeyMonitor.get());
    m_localKeyMonitor.reset();
    m_heightSink.reset();
    if (m_hostingView) {
        m_hostingView->stop();
        m_hostingView->hide();
        // Later: close() may run inside an event the page's widgets are handling.
        m_hostingView->deleteLater();
        // deleteLater() leaves the pointer set until the deletion; clearing it now keeps refresh()
        // and the next show() off the old content.
        m_hostingView = nullptr;
    }
    // The run ends with the page it was translating.
    if (m_appState->isTranslating())
        m_appState->setIsTranslating(false);
    m_panel->hide();
}

bool TranslationWindow::isVisible() const { return m_panel && m_panel->isVisible(); }

QWidget* TranslationWindow::panelWidget() const { return m_panel.get(); }

void TranslationWindow::refresh() {
    if (!m_panel)
        return;
    m_panel->setWindowTitle(m_appState->localized(QStringLiteral("pageTranslation.title")));
    if (m_hostingView)
        m_hostingView->refresh();
}

void TranslationWindow::placeOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QSize size = m_panel->frameGeometry().size();
    // With 1920 pixels available from x = 0 and a frame 720 wide, x is (1920 - 720) / 2 = 600. A
    // frame wider than the screen would give a negative offset; it starts at the left edge
    // instead.
    const int x = available.x() + std::max(0, (available.width() - size.width()) / 2);
    const int y = available.y() + std::max(0, (available.height() - size.height()) / 2);
    m_panel->move(x, y);
}

} // namespace vontel::panel
