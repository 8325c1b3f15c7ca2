#pragma once

#include <variant>

namespace vontel::markdown {

// Text that fades in glyph by glyph when it is first shown. A transition runs the elapsed time
// linearly from 0 to its total duration; a renderer turns the elapsed time into each glyph's
// opacity, glyphs counted across the whole laid-out text, line after line. Pure values.

// The standard ease-out timing curve: a cubic Bézier from (0, 0) to (1, 1) with the control
// points (0, 0) and (0.58, 1).
double fadeInEaseOut(double progress);

// Squeezes any number of glyphs into `duration`, starting them in whole steps of `delay`.
struct FixedDurationFadeInTextRenderer {
    double elapsedTime = 0;
    double duration = 0;
    double delay = 0;
    double animationDuration = 0;

    // The opacity of glyph `index` of `count`.
    double opacity(int index, int count) const;
};

// Starts every glyph `glyphDelay` after its predecessor; each fades over `glyphDuration`.
struct VariableDurationFadeInTextRenderer {
    double elapsedTime = 0;
    // Carried for the transition; drawing does not read it.
    int glyphCount = 0;
    double glyphDelay = 0;
    double glyphDuration = 0;

    double opacity(int index) const;
};

struct FixedDurationFadeInTextTransition {
    double totalDuration = 0;
    double glyphDelay = 0;
    double glyphDuration = 0;

    FixedDurationFadeInTextRenderer renderer(double elapsedTime) const {
        return {elapsedTime, totalDuration, glyphDelay, glyphDuration};
    }
};

struct VariableDurationFadeInTextTransition {
    int totalGlyphs = 0;
    double glyphDelay = 0;
    double glyphDuration = 0;
    double totalDuration = 0;

    // max(glyphDelay × (glyphs − 1), 0) + glyphDuration.
    static double durationFor(int glyphs, double glyphDelay, double glyphDuration);

    VariableDurationFadeInTextRenderer renderer(double elapsedTime) const {
        return {elapsedTime, totalGlyphs, glyphDelay, glyphDuration};
    }
};

struct FadeInTransitionConfig {
    struct FixedDuration {
        double duration = 0;
        double glyphDelay = 0;
        double glyphDuration = 0;
    };
    struct VariableDuration {
        // Characters (grapheme clusters) of the text.
        int glyphCount = 0;
        double glyphDelay = 0;
        double glyphDuration = 0;
    };
    std::variant<FixedDuration, VariableDuration> value;

    // The transition for a text laid out as `layoutGlyphs` glyphs. A layout with more glyphs than
    // characters (combining marks, complex scripts, some emoji) lasts until its last glyph has
    // faded in, so no glyph is left invisible.
    std::variant<FixedDurationFadeInTextTransition, VariableDurationFadeInTextTransition> transition(
        int layoutGlyphs) const;
    double totalDuration(int layoutGlyphs) const;
    // Glyph `index` of `layoutGlyphs` at an elapsed time; every glyph is opaque once the
    // transition has ended.
    double opacity(double elapsedTime, int index, int layoutGlyphs) const;
};

}  // namespace vontel::markdown
