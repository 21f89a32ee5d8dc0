#pragma once

#include <cstddef>
#include <optional>
#include <span>

// Readout arithmetic of the measurement markers, shared by the oscilloscope, spectrum, recorder and
// logic pages. Plain C++: the pages' tests reach it without a window.
namespace tralvex {

// Stands for a marker position where no value exists (left of the first sample, right of the
// last one, a trace of fewer than two points).
inline constexpr double NoValue = -999.0;

inline bool hasValue(double v) {
    return v != NoValue;
}

// Value at x of evenly spaced samples: values[i] lies at i * step, for i < count (count is
// clamped to values.size()). Linear interpolation between neighbours; NoValue for x < 0 or
// x > (count - 1) * step, for count < 1 and for step <= 0. Exactly values[count - 1] at the last
// sample. Covers the oscilloscope (step = capture period, x = time in seconds), the spectrum
// (step = Hz per line, count = lines) and the recorder (step = point period).
double InterpolateAt(std::span<const double> values, std::size_t count, double step, double x);

// Value at x of a series with ascending xs (ys alongside): linear interpolation between the two
// neighbouring points; NoValue outside [xs.front(), xs.back()] or with fewer than two points.
double seriesValueAt(std::span<const double> xs, std::span<const double> ys, double x);

// The difference "marker 2 - marker 1" shown under the readouts.
struct MarkerDelta {
    double value; // second - first
    bool rising;  // first < second: shown in marker 2's colour (green), else marker 1's (purple)
};
// nullopt when either value is NoValue (the difference label is emptied).
std::optional<MarkerDelta> markerDelta(double first, double second);

// printf format of a marker's X readout: "%5.0f" above 10000, "%5.1f" above 1000, else "%5.2f".
const char* markerNumberFormat(double x);

} // namespace tralvex
