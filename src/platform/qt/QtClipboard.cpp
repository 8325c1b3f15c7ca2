#include "QtClipboard.h"

#include "platform/MimeDataCopy.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>

namespace vontel::platform {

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
