#include "FakeClipboard.h"

#include "platform/MimeDataCopy.h"

namespace vontel::platform {

std::optional<QString> FakeClipboard::text() const {
    if (!m_data || !m_data->hasText())
        return std::nullopt;
    return m_data->text();
}

void FakeClipboard::setText(const QString& text) {
    m_data = std::make_unique<QMimeData>();
    m_data->setText(text);
}

void FakeClipboard::clear() {
    ++clearCalls;
    m_data.reset();
}

std::unique_ptr<QMimeData> FakeClipboard::content() const { return copyMimeData(m_data.get()); }

void FakeClipboard::setContent(std::unique_ptr<QMimeData> content) { m_data = std::move(content); }

void FakeClipboard::setTextFromOtherApplication(const QString& text) {
    m_pending = std::make_unique<QMimeData>();
    m_pending->setText(text);
}

void FakeClipboard::synchronize() {
    if (m_pending)
        m_data = std::move(m_pending);
}

} // namespace vontel::platform
