#pragma once

#include "providers/ChatCompletionsService.h"
#include "providers/MiMoCluster.h"

#include <array>

namespace vontel::providers {

// The MiMo chat-completions API at the origin of the call's regional cluster.
class MiMoService : public ChatCompletionsService {
public:
    // Origins of the clusters cn, sgp and ams, in that order.
    using ClusterOrigins = std::array<QString, kAllMiMoClusters.size()>;
    static ClusterOrigins defaultOrigins();

    // The one client of the run, talking to the real service; created on first use.
    static MiMoService& shared();

    explicit MiMoService(ClusterOrigins origins = defaultOrigins(), ServiceOptions options = {});

protected:
    LLMResult<QUrl> address(const CallSettings& settings, bool streamed) const override;

private:
    ClusterOrigins m_origins;
};

} // namespace vontel::providers
