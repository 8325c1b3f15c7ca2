#pragma once

// The gallery's scene registry. A subsystem registers its views in its own source file:
//
//   VONTEL_GALLERY_SCENES(kit) {
//       scenes.add({.name = "settings-button", .variants = {"rest", "hovered"},
//                   .build = [](const SceneState& state) { return new QWidget; }});
//   }
//
// Every scene is rendered once per variant, appearance (light, dark) and language (en, zh-Hans, and
// zh-Hant for scenes that ask for it)
// to "<group>-<name>[-<variant>]-<appearance>-<language>.png".

#include "core/Localization.h"
#include "platform/Appearance.h"

#include <QMargins>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace vontel::gallery {

struct SceneState {
    platform::Appearance appearance = platform::Appearance::light;
    AppLanguage language = AppLanguage::en;
    QString variant; // one of the scene's variants; empty for a scene without variants

    bool isDark() const { return appearance == platform::Appearance::dark; }
};

struct Scene {
    QString name;
    QStringList variants;
    // Makes the view for one state. The gallery owns it: it sizes it, shows it offscreen, renders
    // it and deletes it. Localised texts read now come out in the state's language.
    std::function<QWidget*(const SceneState&)> build;
    // Runs after the view is shown and laid out, before it is rendered (hover, focus, press …).
    std::function<void(QWidget*, const SceneState&)> prepare;
    // The view's size; an invalid size takes its size hint.
    QSize size;
    // Space around the view, filled with the window colour of the appearance.
    QMargins margins{16, 16, 16, 16};
    // Rendered in Traditional Chinese too (views whose texts differ in each interface language).
    bool allLanguages = false;
};

class SceneList {
public:
    void add(Scene scene) { m_scenes.push_back(std::move(scene)); }
    const std::vector<Scene>& scenes() const { return m_scenes; }

private:
    std::vector<Scene> m_scenes;
};

using SceneGroupFunction = void (*)(SceneList&);
bool registerSceneGroup(const char* group, SceneGroupFunction function);

struct SceneGroup {
    QString name;
    SceneGroupFunction function;
};
// Every registered group, sorted by name.
std::vector<SceneGroup> sceneGroups();

// Helpers for prepare(): they send the events a person's pointer or keyboard would cause.
void hover(QWidget* widget);
void press(QWidget* widget);
void focus(QWidget* widget);

} // namespace vontel::gallery

#define VONTEL_GALLERY_SCENES(group)                                                                                  \
    static void vontelGalleryScenes_##group(::vontel::gallery::SceneList& scenes);                                  \
    [[maybe_unused]] static const bool vontelGalleryRegistered_##group =                                             \
        ::vontel::gallery::registerSceneGroup(#group, &vontelGalleryScenes_##group);                                \
    static void vontelGalleryScenes_##group(::vontel::gallery::SceneList& scenes)
