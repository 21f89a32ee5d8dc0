/*
 * Keeps the lane chart's visible window [lo, hi], in axis units, consistent with the data end from
 * LogicDataEnd, the selected magnification and the scroll bar. ApplyLogicTimeAxis and
 * ScrollLogicWindow change the window. LogicScrollBarFor reads it back as rounded scroll-bar
 * values.
 */
#include "time_axis.h"

#include "logic_periods.h"
#include "usb_cmd.h"

#include <algorithm>

namespace tralvex::logic {

namespace {

// Maximum and page size used when the window covers all the data, so the thumb fills the track.
constexpr long kFullThumb = 1000000;
constexpr double kWindowPeriods = 127.0;

long roundToLong(double v) {
    return static_cast<long>(RoundHalfEven(v));
}

} // namespace

double RoundToMilli(double v) {
    return RoundHalfEven(v * 1000.0) / 1000.0;
}

void ApplyLogicTimeAxis(LogicState& s) {
    LogicTimeAxis& a = s.axis;
    a.inMs = LogicAxisInMs(s.GeneratorSamplePeriod);
    // Equal scales act as a reset: the window returns to 1:1 from 0. The check below then returns
    // at once unless the selected scale is not 1.
    if (a.AppliedTimeScale == a.SelectedTimeScale) {
        a.AppliedTimeScale = 1;
        a.lo = 0.0;
        a.hi = kWindowPeriods * s.GeneratorSamplePeriod / a.divisor();
    }
    if (a.AppliedTimeScale == a.SelectedTimeScale)
        return;

    double t = a.AppliedTimeScale;
    double sel = a.SelectedTimeScale;
    // Zooming keeps the centre m fixed. Going from scale 1 to 2 gives ratio 0.5, so a window of
    // 0..100 becomes 25..75.
    double ratio = t / sel;
    double end = LogicDataEnd(s);
    double m = (a.lo + a.hi) / 2.0;
    double w = (a.hi - a.lo) / 2.0;
    double lo = RoundToMilli(m - ratio * w);
    double hi = RoundToMilli(m + ratio * w);
    // Zooming in while the data ends before the window does restarts the window at 0, with the
    // shrunk width.
    if (ratio < 1.0 && end < a.hi) {
        lo = 0.0;
        hi = ratio * a.hi;
    }
    if (ratio >= 1.0 && lo < 0.0) {
        lo = 0.0;
        hi = ratio * a.hi;
    } else if (ratio >= 1.0 && hi > end) {
        lo -= hi - end;
        hi = end;
    }
    a.lo = lo;
    a.hi = hi;
    a.AppliedTimeScale = a.SelectedTimeScale;
}

void SelectLogicTimeScale(LogicState& s, int scale) {
    s.axis.SelectedTimeScale = scale;
    ApplyLogicTimeAxis(s);
}

void ScrollLogicWindow(LogicState& s, long newPosition) {
    s.LastFoundIndex = -1;
    LogicTimeAxis& a = s.axis;
    double d = static_cast<double>(newPosition - roundToLong(a.lo));
    double end = LogicDataEnd(s);
    double lo = RoundToMilli(a.lo + d);
    double hi = RoundToMilli(a.hi + d);
    // A start under one unit snaps to 0 and keeps the width, and a window past the end is shifted
    // back. If it still does not fit, for example with data shorter than the window, the window
    // stays where it was.
    if (lo < 1.0) {
        hi -= lo;
        lo = 0.0;
    }
    if (hi > end) {
        lo -= hi - end;
        hi = end;
    }
    if (lo >= 0.0 && hi <= end) {
        a.lo = lo;
        a.hi = hi;
    }
}

LogicScrollBar LogicScrollBarFor(const LogicState& s) {
    double end = LogicDataEnd(s);
    LogicScrollBar bar;
    bar.maximum = roundToLong(end);
    bar.pageSize = roundToLong(std::min(end, s.axis.width()));
    bar.position = roundToLong(s.axis.lo);
    // pageSize equals maximum when the window covers all the data, or when both are 0.
    if (bar.pageSize == bar.maximum)
        bar.maximum = bar.pageSize = kFullThumb;
    return bar;
}

} // namespace tralvex::logic
