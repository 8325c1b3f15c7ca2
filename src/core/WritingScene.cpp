/*
 * Maps each writing scene to a fixed string and back, and builds its label's lookup key from that
 * string, so formal reads settings.scene.formal.
 */
#include "WritingScene.h"

#include "Localization.h"

namespace vontel {

QString rawValue(WritingScene scene) {
    switch (scene) {
    case WritingScene::neutral: return QStringLiteral("neutral");
    case WritingScene::casual: return QStringLiteral("casual");
    case WritingScene::formal: return QStringLiteral("formal");
    }
    return QStringLiteral("neutral");
}

// The match is exact and case-sensitive: "Formal" gives none, not neutral.
std::optional<WritingScene> writingSceneFromRawValue(const QString& raw) {
    for (WritingScene scene : kAllWritingScenes) {
        if (rawValue(scene) == raw)
            return scene;
    }
    return std::nullopt;
}

QString localizedName(WritingScene scene) { return L(QStringLiteral("settings.scene.") + rawValue(scene)); }

} // namespace vontel
