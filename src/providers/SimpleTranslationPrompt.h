#pragma once

#include "core/WritingScene.h"

#include <QString>
#include <QStringList>

namespace vontel::providers {

// The texts of the panel's streamed translation and of its revisions. Pure; safe on any thread.
// The translator prompt expects a user message holding one <source_text> … </source_text> block.
class SimpleTranslationPrompt {
public:
    static QString system(WritingScene scene);
    static QString refinementSystem(WritingScene scene);
    // The revision context as a fenced, pretty-printed JSON object with sorted keys.
    static QString refinementUserPrompt(const QString& originalText, const QString& currentTranslation,
                                        const QStringList& instructions);
};

} // namespace vontel::providers
