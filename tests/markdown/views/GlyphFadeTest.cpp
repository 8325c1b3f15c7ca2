/*
 * Checks the fade that brings text in glyph by glyph, first as bare timing arithmetic and then in
 * a view whose clock the test sets by hand. The fixture hands its clock to the view through the
 * context, so moving the clock changes the opacities the view reports. Whether a view fades is
 * settled when it is built, so the configuration and the reduced motion setting must be in place
 * before that.
 */
#include "ViewTestSupport.h"

#include "markdown/transition/FadeInTextTransition.h"
#include "markdown/transition/FadeInTextView.h"
#include "markdown/ui/AnimationClock.h"
#include "markdown/ui/MarkdownContext.h"
#include "platform/Appearance.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>

using namespace vontel::markdown;
using namespace vontel::markdown::testing;

namespace {

// Built from the view's own delay and duration constants, so the expected times follow if those
// change.
const VariableDurationFadeInTextTransition kTable{0, FadeInTextView::kGlyphDelay, FadeInTextView::kGlyphDuration, 0};

class GlyphFadeTest : public ::testing::Test {
protected:
    GlyphFadeTest() {
        m_context.config = viewConfig(true);
        m_context.clock = &m_clock;
    }

    std::unique_ptr<FadeInTextView> shown(const QString& text) {
        auto view = std::make_unique<FadeInTextView>(m_context);
        TextAttributes attributes;
        attributes.font = MarkdownRenderConfig::defaultTableStyle().textFonts.normal;
        view->setText(AttributedString(text, attributes), MarkdownRenderConfig::defaultTableStyle().regularTextColor);
        // The context is asked once, at this point; a later change to the motion setting does not
        // reach a view that is already built.
        view->setFadesIn(m_context.animatesText());
        view->resize(400, view->heightForWidth(400));
        view->show();
        return view;
    }

    // Declared before the context that points to it, so it is destroyed after it.
    ManualAnimationClock m_clock;
    MarkdownContext m_context;
};

}  // namespace

TEST_F(GlyphFadeTest, GlyphsStartOneDelayApartAndEndTogetherWithTheTransition) {
    // Three glyphs: 0.24 s in all; at 0.1 s they are half, two fifths and three tenths through.
    const FadeInTransitionConfig config{FadeInTransitionConfig::VariableDuration{3, 0.02, 0.2}};
    EXPECT_DOUBLE_EQ(config.totalDuration(3), 0.24);
    const double progress[] = {0.5, 0.4, 0.3};
    // Progress is the time since a glyph's own start over its duration. Glyph 1 starts at 0.02, so
    // at 0.1 it has (0.1 - 0.02) / 0.2 = 0.4.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(config.opacity(0.1, i, 3), fadeInEaseOut(progress[i]), 1e-9);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(config.opacity(config.totalDuration(3), i, 3), 1.0);
    // No glyphs: the fade still lasts one glyph's duration.
    const FadeInTransitionConfig empty{FadeInTransitionConfig::VariableDuration{0, 0.02, 0.2}};
    EXPECT_DOUBLE_EQ(empty.totalDuration(0), 0.2);
    EXPECT_EQ(fadeInEaseOut(0), 0.0);
    EXPECT_EQ(fadeInEaseOut(1), 1.0);
    EXPECT_GT(fadeInEaseOut(0.5), 0.5);
}

TEST_F(GlyphFadeTest, TheFixedDurationVariantStartsGlyphsInWholeSteps) {
    // Ten glyphs in 1.5 s with steps of 0.25 s and 0.5 s each: four steps.
    const int steps[] = {0, 0, 0, 1, 1, 2, 2, 2, 3, 3};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const double start = 0.25 * steps[i];
        EXPECT_EQ((FixedDurationFadeInTextRenderer{start - 0.01, 1.5, 0.25, 0.5}).opacity(i, 10), 0.0);
        EXPECT_GT((FixedDurationFadeInTextRenderer{start + 0.01, 1.5, 0.25, 0.5}).opacity(i, 10), 0.0);
        // The last step starts at 0.75 and takes 0.5, so all glyphs are done at 1.25, before the
        // nominal 1.5.
        EXPECT_EQ((FixedDurationFadeInTextRenderer{1.25, 1.5, 0.25, 0.5}).opacity(i, 10), 1.0);
    }
    // A duration no longer than one glyph's starts every glyph at once.
    EXPECT_EQ((FixedDurationFadeInTextRenderer{0.01, 0.4, 0.25, 0.5}).opacity(9, 10),
              (FixedDurationFadeInTextRenderer{0.01, 0.4, 0.25, 0.5}).opacity(0, 10));
}

TEST_F(GlyphFadeTest, TextWithCombiningMarksEndsWithEveryGlyphFullyOpaque) {
    // Marks with no precomposed form: each character is drawn with three glyphs.
    auto view = shown(QString::fromUtf8("x\u0304\u0301q\u0307\u0323z\u0306\u0330 abc"));
    const int characters = view->characterCount();
    const int glyphs = view->glyphCount();
    // The test needs more glyphs than characters; otherwise both counts would give the same end
    // time.
    ASSERT_GT(glyphs, characters);
    ASSERT_TRUE(view->isFading());

    // Half way, the last glyph has not started.
    const double total = view->config().totalDuration(glyphs);
    EXPECT_DOUBLE_EQ(total, kTable.durationFor(glyphs, kTable.glyphDelay, kTable.glyphDuration));
    // This holds only if the delays add up to at least one glyph's duration. With 0.02 and 0.2, 13
    // glyphs last 0.44 and the last starts at 0.24, after the half at 0.22.
    m_clock.set(total / 2);
    EXPECT_EQ(view->glyphOpacities().back(), 0.0);

    // At the time the characters alone would give, glyphs are still fading in.
    m_clock.set(kTable.durationFor(characters, kTable.glyphDelay, kTable.glyphDuration));
    const std::vector<double> early = view->glyphOpacities();
    EXPECT_LT(*std::min_element(early.begin(), early.end()), 1.0);

    m_clock.set(total);
    const std::vector<double> done = view->glyphOpacities();
    ASSERT_EQ(int(done.size()), glyphs);
    for (double opacity : done)
        EXPECT_EQ(opacity, 1.0);
    // The clock has reached the total, so this step has to end the fade.
    view->advanceFade();
    EXPECT_FALSE(view->isFading());
}

TEST_F(GlyphFadeTest, NothingFadesWhenMotionIsReducedOrTextIsNotAnimated) {
    vontel::platform::AppearanceValue::shared().setReduceMotion(true);
    auto reduced = shown(QStringLiteral("still"));
    // The setting is shared by the whole process, so it is put back at once, before any
    // expectation can fail.
    vontel::platform::AppearanceValue::shared().setReduceMotion(false);
    EXPECT_FALSE(reduced->isFading());

    m_context.config = viewConfig(false);
    auto plain = shown(QStringLiteral("still"));
    EXPECT_FALSE(plain->isFading());
    for (double opacity : plain->glyphOpacities())
        EXPECT_EQ(opacity, 1.0);
}
