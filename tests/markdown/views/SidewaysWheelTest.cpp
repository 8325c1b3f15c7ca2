/*
 * Feeds made-up wheel events to sidewaysOffset() and compares what it returns. A number means the
 * area takes the event and scrolls to that offset; nullopt means the event is left to the answer
 * around it. Each row pairs one event with the area's present offset and its limit.
 */
#include "markdown/ui/layout/SidewaysWheel.h"

#include <QWheelEvent>

#include <gtest/gtest.h>

#include <optional>

using namespace vontel::markdown;

TEST(SidewaysWheelTest, SidewaysTurnsAndSwipesAreTheAreasAndVerticalOnesTheAnswers) {
    struct Case {
        const char* name;
        QPoint angle;
        QPoint pixels;
        Qt::KeyboardModifiers modifiers;
        int offset;
        int limit;
        std::optional<int> expected;
    };
    // A turn of 120 moves 30 pixels: from 40, an angle of -120 gives 70, while 240 would give -20
    // and stops at 0. Pixels win over the angle, so the swipe ends at 48 and not at 56. An angle
    // of -2 is half a pixel at that rate, yet must still reach 41.
    const Case cases[] = {
        {"the vertical wheel is the answer's", {0, -120}, {}, Qt::NoModifier, 40, 500, std::nullopt},
        {"Shift and the wheel down: on to the right", {0, -120}, {}, Qt::ShiftModifier, 40, 500, 70},
        {"Shift and the wheel up: back to the left", {0, 120}, {}, Qt::ShiftModifier, 40, 500, 10},
        {"the horizontal wheel to the right", {-120, 0}, {}, Qt::NoModifier, 40, 500, 70},
        {"the horizontal wheel to the left, stopping at the start", {240, 0}, {}, Qt::NoModifier, 40, 500, 0},
        {"a touchpad swipe, mostly sideways, by its pixels", {-64, 16}, {-8, 2}, Qt::NoModifier, 40, 500, 48},
        {"a touchpad swipe, mostly down, is the answer's", {16, -64}, {2, -8}, Qt::NoModifier, 40, 500, std::nullopt},
        {"at the end, still the area's", {-120, 0}, {}, Qt::NoModifier, 500, 500, 500},
        {"Shift at the end, still the area's", {0, -120}, {}, Qt::ShiftModifier, 500, 500, 500},
        {"the finest turn of a fine wheel moves a pixel", {0, -2}, {}, Qt::ShiftModifier, 40, 500, 41},
        {"nothing to scroll: the answer's, Shift too", {0, -120}, {}, Qt::ShiftModifier, 0, 0, std::nullopt},
        {"nothing to scroll: the answer's, sideways too", {-120, 0}, {}, Qt::NoModifier, 0, 0, std::nullopt},
        {"no motion at all", {}, {}, Qt::ShiftModifier, 40, 500, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QWheelEvent event(QPointF(10, 10), QPointF(110, 110), c.pixels, c.angle, Qt::NoButton, c.modifiers,
                                Qt::NoScrollPhase, false);
        EXPECT_EQ(sidewaysOffset(event, c.offset, c.limit), c.expected);
    }
}
