#pragma once

#include "platform/Clipboard.h"

namespace vontel::platform {

// The desktop clipboard through QClipboard. Main thread.
class QtClipboard : public Clipboard {
public:
    std::optional<QString> text() const override;
    void setText(const QString& text) override;
    void clear() override;
    std::unique_ptr<QMimeData> content() const override;
    void setContent(std::unique_ptr<QMimeData> content) override;
    void synchronize() override;
};

} // namespace vontel::platform
