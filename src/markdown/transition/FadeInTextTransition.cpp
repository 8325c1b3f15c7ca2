/*
 * Turns elapsed time into glyph opacity. A configuration is first resolved against the laid-out
 * glyph count into one of two transitions, which supplies the total duration and a renderer. The
 * renderer takes a glyph's start delay off the elapsed time, scales the rest to a progress from 0
 * to 1 and eases it. No state is kept between calls, so equal inputs give equal opacity.
 */
#include "markdown/transition/FadeInTextTransition.h"

#include "markdown/utilities/Visitor.h"

#include <QEasingCurve>
#include <QPointF>

#include <algorithm>
#include <cmath>

namespace vontel::markdown {

namespace {

double progressOf(double t, double duration) {
    if (t < 0)
        return 0;
    // The negated test also catches NaN; a glyph without a duration jumps to opaque at its start,
    // and the division below never sees 0.
    if (!(duration > 0))
        return 1;
    return std::min(t / duration, 1.0);
}

}  // namespace

double fadeInEaseOut(double progress) {
    static const QEasingCurve curve = [] {
        QEasingCurve easeOut(QEasingCurve::BezierSpline);
        easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return easeOut;
    }();
    return curve.valueForProgress(std::clamp(progress, 0.0, 1.0));
}

double FixedDurationFadeInTextRenderer::opacity(int index, int count) const {
    if (count < 1)
        return 0;
    // A delay that is not positive starts every glyph at once.
    const double quotient = delay > 0 ? (duration - animationDuration) / delay : 1;
    // The number of start times, at least 1. With duration 1, animationDuration 0.5 and delay
    // 0.125 there are 4, so 8 glyphs start in pairs at steps 0, 0, 1, 1, 2, 2, 3, 3; the last pair
    // starts at 0.375 and is opaque at 0.875.
    const long long steps = std::llround(std::ceil(std::max(quotient, 1.0)));
    const long long k = (long long)index * steps / count;
    return fadeInEaseOut(progressOf(elapsedTime - delay * double(k), animationDuration));
}

double VariableDurationFadeInTextRenderer::opacity(int index) const {
    return fadeInEaseOut(progressOf(elapsedTime - glyphDelay * index, glyphDuration));
}

double VariableDurationFadeInTextTransition::durationFor(int glyphs, double glyphDelay, double glyphDuration) {
    // The last glyph starts after glyphs − 1 delays: 11 glyphs at 0.02 and 0.2 last 0.4. For no
    // glyphs the product is negative, and the max leaves one glyphDuration.
    return std::max(glyphDelay * (glyphs - 1), 0.0) + glyphDuration;
}

std::variant<FixedDurationFadeInTextTransition, VariableDurationFadeInTextTransition>
FadeInTransitionConfig::transition(int layoutGlyphs) const {
    return std::visit(
        Visitor{
            [](const FixedDuration& fixed)
                -> std::variant<FixedDurationFadeInTextTransition, VariableDurationFadeInTextTransition> {
                return FixedDurationFadeInTextTransition{fixed.duration, fixed.glyphDelay, fixed.glyphDuration};
            },
            [layoutGlyphs](const VariableDuration& variable)
                -> std::variant<FixedDurationFadeInTextTransition, VariableDurationFadeInTextTransition> {
                // Where ligatures leave fewer glyphs than characters, the character count still
                // sets the length.
                const int glyphs = std::max(variable.glyphCount, layoutGlyphs);
                return VariableDurationFadeInTextTransition{
                    glyphs, variable.glyphDelay, variable.glyphDuration,
                    VariableDurationFadeInTextTransition::durationFor(glyphs, variable.glyphDelay,
                                                                      variable.glyphDuration)};
            },
        },
        value);
}

double FadeInTransitionConfig::totalDuration(int layoutGlyphs) const {
    return std::visit([](const auto& transition) { return transition.totalDuration; }, transition(layoutGlyphs));
}

double FadeInTransitionConfig::opacity(double elapsedTime, int index, int layoutGlyphs) const {
    const auto made = transition(layoutGlyphs);
    const double total = std::visit([](const auto& transition) { return transition.totalDuration; }, made);
    // This also cuts off a fade that outlasts a short fixed duration: the glyph is opaque from the
    // total on.
    if (elapsedTime >= total)
        return 1;
    return std::visit(Visitor{
                          [&](const FixedDurationFadeInTextTransition& fixed) {
                              return fixed.renderer(elapsedTime).opacity(index, layoutGlyphs);
                          },
                          [&](const VariableDurationFadeInTextTransition& variable) {
                              return variable.renderer(elapsedTime).opacity(index);
                          },
                      },
                      made);
}

}  // namespace vontel::markdown
