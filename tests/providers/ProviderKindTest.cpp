/*
 * These tests fix the text forms of two enums, the provider kinds and the MiMo clusters. Each
 * value must turn into its raw string and parse back to itself, and the lists of all values must
 * keep their order. Parsing is strict and yields nothing for unknown text, whereas reading a
 * stored cluster setting always yields a cluster.
 */
#include "providers/LLMProviderKind.h"
#include "providers/MiMoCluster.h"

#include "core/Localization.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace vontel::providers;

TEST(LLMProviderKind, AllKindsInTheirFixedOrderWithRawValuesAndNames) {
    const std::vector<std::tuple<LLMProviderKind, QString, QString>> expected{
        {LLMProviderKind::gemini, "gemini", "Google Gemini"},
        {LLMProviderKind::mimo, "mimo", "Xiaomi MiMo"},
        {LLMProviderKind::deepseek, "deepseek", "DeepSeek"},
        {LLMProviderKind::custom, "custom", vontel::L("provider.custom")},
    };
    // Fatal, because the loop indexes both lists with the same counter.
    ASSERT_EQ(kAllLLMProviderKinds.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& [kind, raw, name] = expected[i];
        SCOPED_TRACE(raw.toStdString());
        EXPECT_EQ(kAllLLMProviderKinds[i], kind);
        EXPECT_EQ(rawValue(kind), raw);
        EXPECT_EQ(llmProviderKindFromRawValue(raw), kind);
        EXPECT_EQ(displayName(kind), name);
    }
    // The expected name above comes from the same lookup, so only this check notices a missing
    // table entry.
    EXPECT_NE(displayName(LLMProviderKind::custom), "provider.custom"); // the string table has it
}

TEST(LLMProviderKind, OnlyExactRawValuesParse) {
    // Neither case nor outer spaces are forgiven: "Gemini" and "gemini " both fail although
    // "gemini" parses.
    for (const char* text : {"Gemini", "GEMINI", " gemini", "gemini ", "deep seek", "", "openai", "Custom"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(llmProviderKindFromRawValue(QString::fromUtf8(text)), std::nullopt);
    }
}

TEST(LLMProviderKind, HashesByKind) {
    // Gemini is listed twice and must collapse into one entry, so three values give a set of two.
    QSet<LLMProviderKind> kinds{LLMProviderKind::gemini, LLMProviderKind::mimo, LLMProviderKind::gemini};
    EXPECT_EQ(kinds.size(), 2);
}

TEST(MiMoCluster, RawValuesAndParsing) {
    const std::vector<std::pair<MiMoCluster, QString>> expected{
        {MiMoCluster::cn, "cn"}, {MiMoCluster::sgp, "sgp"}, {MiMoCluster::ams, "ams"}};
    ASSERT_EQ(kAllMiMoClusters.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(kAllMiMoClusters[i], expected[i].first);
        EXPECT_EQ(rawValue(expected[i].first), expected[i].second);
        EXPECT_EQ(miMoClusterFromRawValue(expected[i].second), expected[i].first);
    }
    EXPECT_EQ(miMoClusterFromRawValue("SGP"), std::nullopt);
    EXPECT_EQ(miMoClusterFromRawValue(" ams"), std::nullopt);
}

TEST(MiMoCluster, StoredValueFallsBackToCn) {
    // A missing, empty or unknown setting gives cn. Case still matters: "sgp" is kept, but "SGP"
    // does not parse and so becomes cn.
    const std::vector<std::pair<std::optional<QString>, MiMoCluster>> cases{
        {QString("sgp"), MiMoCluster::sgp}, {QString("ams"), MiMoCluster::ams}, {QString("cn"), MiMoCluster::cn},
        {QString("SGP"), MiMoCluster::cn},  {QString("us"), MiMoCluster::cn},   {QString(""), MiMoCluster::cn},
        {std::nullopt, MiMoCluster::cn},
    };
    for (const auto& [stored, cluster] : cases) {
        SCOPED_TRACE(stored.value_or("<missing>").toStdString());
        EXPECT_EQ(miMoClusterFromStoredValue(stored), cluster);
    }
}
