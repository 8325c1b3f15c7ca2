#pragma once

#include "platform/Clipboard.h"

namespace vontel::platform {

// An in-memory clipboard holding whole QMimeData, as the desktop's does.
class FakeClipboard : public Clipboard {
public:
    std::optional<QString> text() const override;
    void setText(const QString& text) override;
    void clear() override;
    std::unique_ptr<QMimeData> content() const override;
    void setContent(std::unique_ptr<QMimeData> content) override;
    void synchronize() override;

    const QMimeData* mimeData() const { return m_data.get(); }
    // Another application's copy: seen only once the clipboard is synchronised, as on X11.
    void setTextFromOtherApplication(const QString& text);
    int clearCalls = 0;

private:
    std::unique_ptr<QMimeData> m_data;
    std::unique_ptr<QMimeData> m_pending;
};

} // namespace vontel::platform
