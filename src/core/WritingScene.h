#pragma once

#include <QString>

#include <array>
#include <optional>

namespace vontel {

// The writing register sent with every grammar check and translation.
enum class WritingScene { neutral, casual, formal };

inline constexpr std::array kAllWritingScenes{WritingScene::neutral, WritingScene::casual, WritingScene::formal};
inline constexpr const char* kWritingSceneKey = "writing_scene";

QString rawValue(WritingScene scene);
std::optional<WritingScene> writingSceneFromRawValue(const QString& raw);
QString localizedName(WritingScene scene);

} // namespace vontel
