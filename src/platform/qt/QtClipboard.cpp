#include "QtClipboard.h"

#include "platform/MimeDataCopy.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>

namespace vontel::platform {

QtClipboard::QtClipboard() {
    // Qt's X11 clipboard learns of another owner from XFixes and reports it here; our own changes are
    // reported too, and told apart by ownership.
    m_changed = QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && m_foreignChange && !QGuiApplication::clipboard()->ownsClipboard())
            m_foreignChange();
    });
}

QtClipboard::~QtClipboard() { QObject::disconnect(m_changed); }

bool QtClipboard::ownsContent() const { return QGuiApplication::clipboard()->ownsClipboard(); }

void QtClipboard::setForeignChangeHandler(std::function<void()> handler) { m_foreignChange = std::move(handler); }

std::optional<QString> QtClipboard::text() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

void QtClipboard::setText(const QString& text) { QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard); }

void QtClipboard::clear() { QGuiApplication::clipboard()->clear(QClipboard::Clipboard); }

std::unique_ptr<QMimeData> QtClipboard::content() const {
    return copyMimeData(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
}

void QtClipboard::setContent(std::unique_ptr<QMimeData> content) {
    if (!content) {
        clear();
        return;
    }
    QGuiApplication::clipboard()->setMimeData(content.release(), QClipboard::Clipboard);
}

void QtClipboard::synchronize() {
    // The X11 clipboard learns that another application took it over from an event.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

} // namespace vontel::platform
