/*
 * Checks that looking up a provider by kind yields the very object that the matching class's
 * shared() returns, by comparing addresses.
 */
#include "providers/CustomService.h"
#include "providers/DeepSeekService.h"
#include "providers/GeminiService.h"
#include "providers/MiMoService.h"
#include "providers/SharedProvider.h"

#include <gtest/gtest.h>

using namespace vontel::providers;

TEST(SharedProvider, EachKindHasItsOneClient) {
    EXPECT_EQ(&sharedProvider(LLMProviderKind::gemini), &GeminiService::shared());
    EXPECT_EQ(&sharedProvider(LLMProviderKind::mimo), &MiMoService::shared());
    EXPECT_EQ(&sharedProvider(LLMProviderKind::deepseek), &DeepSeekService::shared());
    EXPECT_EQ(&sharedProvider(LLMProviderKind::custom), &CustomService::shared());
    // Two lookups of one kind must not build two objects.
    EXPECT_EQ(&sharedProvider(LLMProviderKind::custom), &sharedProvider(LLMProviderKind::custom));
}
