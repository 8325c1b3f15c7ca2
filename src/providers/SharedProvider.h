#pragma once

#include "providers/LLMProvider.h"
#include "providers/LLMProviderKind.h"

namespace vontel::providers {

// The one shared client of a kind, talking to the real service; created on first use and kept
// for the run. Main thread.
LLMProvider& sharedProvider(LLMProviderKind kind);

} // namespace vontel::providers
