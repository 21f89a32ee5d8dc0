#pragma once
// Plain rules of the charts' value axes, reachable without a window.

#include <utility>

namespace tralvex {

// The vertical axis range for a zero-offset track bar at `position` (0..20): the span of the
// current range stays, position 10 centres zero, 0 puts zero at the top edge and 20 at the
// bottom edge.
inline std::pair<double, double> ZeroShiftedRange(double min, double max, int position) {
    const double span = max - min;
    const double shift = (10 - position) * span / 20.0; // ZeroShift
    return {-span / 2.0 - shift, span / 2.0 - shift};
}

} // namespace tralvex
