#pragma once

#include <QHashFunctions>

class QPalette;

namespace vontel::markdown {

enum class AppAppearance { light, dark };

// The process-wide light/dark value for drawing done without a view at hand (citation pills).
// Written on the main thread by the views, read wherever a pill is drawn; dark until first set.
class AppAppearanceValue {
public:
    static AppAppearance current();
    static void update(AppAppearance appearance);
    // Dark when the palette's window is darker than its text.
    static void update(const QPalette& palette);
    static AppAppearance appearanceOf(const QPalette& palette);
};

inline size_t qHash(AppAppearance appearance, size_t seed = 0) {
    return ::qHash(static_cast<int>(appearance), seed);
}

}  // namespace vontel::markdown
