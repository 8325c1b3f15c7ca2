#pragma once

#include "providers/ChatCompletionsService.h"

namespace vontel::providers {

// The DeepSeek chat-completions API at one fixed origin.
class DeepSeekService : public ChatCompletionsService {
public:
    static constexpr const char* kOrigin = "https://api.deepseek.com";

    // The one client of the run, talking to the real service; created on first use.
    static DeepSeekService& shared();

    explicit DeepSeekService(QString origin = QString::fromLatin1(kOrigin), ServiceOptions options = {});

protected:
    LLMResult<QUrl> address(const CallSettings& settings, bool streamed) const override;

private:
    QUrl m_url;
};

} // namespace vontel::providers
