#pragma once

#include <optional>

class QWheelEvent;

namespace vontel::markdown {

// How every area of an answer that scrolls sideways (code, display formulas, tables) takes the
// wheel. A horizontal wheel, a touchpad's sideways motion, or Shift with the vertical wheel moves
// it; vertical motion is left to the answer, which scrolls up and down. An area that can scroll
// takes every sideways event, also at its ends, so nothing under it scrolls instead.
//
// The offset after `event` for an area at `offset` of at most `limit`, or none when the event is
// not the area's (then it must go on to the answer).
std::optional<int> sidewaysOffset(const QWheelEvent& event, int offset, int limit);

}  // namespace vontel::markdown
