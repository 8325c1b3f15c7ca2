#pragma once

#include "core/CorrectionResult.h"
#include "core/WritingScene.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vontel::providers {

// One grammar check as the application hands it to a provider.
struct GrammarCheckRequest {
    // Exactly as captured, not trimmed.
    QString originalText;
    // The result shown so far: present for a retry or a refinement.
    std::optional<CorrectionResult> previousResult;
    // The user's follow-up notes in the order given; empty on a first check.
    QStringList contextNotes;
    WritingScene scene = WritingScene::neutral;

    bool operator==(const GrammarCheckRequest&) const = default;
};

} // namespace vontel::providers
