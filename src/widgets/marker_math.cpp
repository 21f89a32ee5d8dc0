/*
 * Turns marker positions into readout values by linear interpolation over sampled or listed data,
 * and derives the difference and X readout format for two markers. NoValue marks positions without
 * data.
 */
#include "marker_math.h"

#include <algorithm>
#include <cmath>

namespace tralvex {

double InterpolateAt(std::span<const double> values, std::size_t count, double step, double x) {
    count = std::min(count, values.size());
    // The negated comparisons also send a NaN step or x to NoValue.
    if (count == 0 || !(step > 0.0) || !(x >= 0.0)) {
        return NoValue;
    }
    const double last = static_cast<double>(count - 1) * step;
    if (x > last) {
        return NoValue;
    }
    const double position = x / step;
    // Rounding can put position a hair past the last index when x == last.
    const auto i = std::min(static_cast<std::size_t>(position), count - 1);
    if (i + 1 >= count) {
        return values[count - 1];
    }
    // For example, step 0.5 and x 1.25 give i 2 and the midpoint of values[2] and values[3].
    return values[i] + (x - static_cast<double>(i) * step) * (values[i + 1] - values[i]) / step;
}

double seriesValueAt(std::span<const double> xs, std::span<const double> ys, double x) {
    const std::size_t n = std::min(xs.size(), ys.size());
    // A NaN x fails both comparisons; passing them means hi below can never be 0.
    if (n < 2 || !(x >= xs[0]) || !(x <= xs[n - 1])) {
        return NoValue;
    }
    const auto end = xs.begin() + static_cast<std::ptrdiff_t>(n);
    // First point strictly right of x: x lies in [hi - 1, hi).
    const auto hi = static_cast<std::size_t>(std::upper_bound(xs.begin(), end, x) - xs.begin());
    // Only an x equal to the last xs value reaches hi == n.
    if (hi >= n) {
        return ys[n - 1];
    }
    const std::size_t lo = hi - 1;
    const double span = xs[hi] - xs[lo];
    // Equal neighbouring xs give a zero span; the left point's y is returned instead of dividing
    // by zero.
    if (span <= 0.0) {
        return ys[lo];
    }
    return ys[lo] + (x - xs[lo]) * (ys[hi] - ys[lo]) / span;
}

std::optional<MarkerDelta> markerDelta(double first, double second) {
    if (!hasValue(first) || !hasValue(second)) {
        return std::nullopt;
    }
    return MarkerDelta{second - first, first < second};
}

const char* markerNumberFormat(double x) {
    // The thresholds are strict: exactly 10000 still gets one decimal, and exactly 1000 gets two.
    if (x > 10000.0) {
        return "%5.0f";
    }
    if (x > 1000.0) {
        return "%5.1f";
    }
    return "%5.2f";
}

} // namespace tralvex
