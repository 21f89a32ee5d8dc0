#pragma once
// The time window of the lane chart: the unit and magnification rules applied after a period
// or magnification change, scrolling, and the scroll bar that mirrors the window.

#include "logic_state.h"

namespace tralvex::logic {

// Re-applies the unit (ms from 100 µs on) and the magnification. With the magnification
// unchanged the view restarts at 1:1 from time 0, 127 periods wide; then a magnification that
// differs from the applied one zooms the window about its centre, kept inside the data.
void ApplyLogicTimeAxis(LogicState& s);

// A magnification button (1, 2 or 4).
void SelectLogicTimeScale(LogicState& s, int scale);

// Scrolls to a new scroll-bar position (whole axis units; the current position is the
// rounded window start). A move that would leave the data is not made. Any scroll forgets the
// last search hit.
void ScrollLogicWindow(LogicState& s, long newPosition);

struct LogicScrollBar {
    long maximum = 0;
    long pageSize = 0;
    long position = 0;
};
// The scroll bar for the current window; with all data in view (or none) the thumb fills it.
LogicScrollBar LogicScrollBarFor(const LogicState& s);

// Rounds to 0.001 axis units, half to even.
double RoundToMilli(double v);

} // namespace tralvex::logic
