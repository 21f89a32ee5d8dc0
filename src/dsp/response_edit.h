#pragma once
// What the filter designer does to a response's numbers, without the window: the default
// response, the gain unit of the view (linear or dB), the Kmax/Kmin/Fmax limits and what Fmax
// does to the points, inserting, deleting and dragging points, and the pixel hit tests of the
// chart. The designer keeps no copy of its view: the response's Kmax, Kmin, Fmax, dB and log
// fields are the view, so every change lands in the channel's response at once.

#include "freq_response.h"

#include <cstddef>
#include <optional>
#include <span>

namespace tralvex {

// The default response's view and its points (1, 1), (Fmax / 2, 1), (Fmax, 1).
inline constexpr double kDefaultResponseKmax = 2.0;
inline constexpr double kDefaultResponseKmin = 0.0;
inline constexpr double kDefaultResponseFmax = 10000.0;

// Bounds of the gain axis in each unit and of the frequency axis.
inline constexpr double kLinearGainLow = 0.0;
inline constexpr double kLinearGainHigh = 100.0;
inline constexpr double kDbGainLow = -100.0;
inline constexpr double kDbGainHigh = 40.0;
inline constexpr double kResponseFmaxLow = 100.0;
inline constexpr double kResponseFmaxHigh = 200000.0;
// A dragged point stops this far from its neighbours.
inline constexpr double kDragNeighbourGap = 1.0;

// 20 log10(g) for g > 0, else -100; limited to -100 .. 100.
double GainToDb(double g);
double DbToGain(double d);
// To 3 decimals, halves to even.
double RoundTo3(double v);

// The default response: three points of unity gain, the linear view 0 .. 2 over 0 .. 10000 Hz.
void ResetResponse(TFreqResponse& r);

// A stored (linear) gain as the view shows it, and back.
double ShownGain(const TFreqResponse& r, double gain);
double StoredGain(const TFreqResponse& r, double shown);

// The gain axis' Kmax typed by the user, in the view's unit: limited to the unit's bounds, and
// refused with UserError when not above Kmin (Kmax then stays as it was). The points are not
// touched.
void ApplyKmax(TFreqResponse& r, double value);
// Kmin likewise; refused when not below Kmax.
void ApplyKmin(TFreqResponse& r, double value);
// The frequency axis' end, limited to 100 .. 200000 Hz. Every point but the first is scaled so
// that the last one lands on Fmax and the others keep their relative places.
void ApplyFmax(TFreqResponse& r, double value);
// Switches the view's gain unit: Kmax and Kmin are converted and rounded to 3 decimals; the
// points keep their (linear) gains.
void SetResponseUnitDb(TFreqResponse& r, bool dB);

// Inserts a point at index (0 .. count); false, and nothing changes, when the response already
// holds 99 points.
bool InsertResponsePoint(TFreqResponse& r, std::size_t index, double frequency, double gain);
// Removes a point; the first and the last point stay (false).
bool DeleteResponsePoint(TFreqResponse& r, std::size_t index);
// A click on segment (segment, segment + 1): inserts a point there and returns the index of the
// point to drag, segment + 1 (an existing point when the response is full). The frequency is
// kept inside the segment, at least 1 Hz from its ends when the segment is wide enough, because
// a click a few pixels beside a steep segment must not put the points out of order.
std::size_t InsertPointOnSegment(TFreqResponse& r, std::size_t segment, double frequency, double gain);
// The frequency of a middle point dragged to `frequency`: no closer than 1 Hz to either
// neighbour. The first and the last point keep their frequency.
double DraggedFrequency(const TFreqResponse& r, std::size_t index, double frequency);

// Points of the response in chart pixels, for the hit tests. A point without a pixel (a
// frequency of 0 on a logarithmic axis) is NaN and is never hit.
struct PixelPoint {
    double x = 0.0;
    double y = 0.0;
};
// The point nearest to `at` within `tolerance` pixels.
std::optional<std::size_t> PointNear(std::span<const PixelPoint> points, PixelPoint at, double tolerance);
// The segment (i, i + 1) of the polyline nearest to `at` within `tolerance` pixels.
std::optional<std::size_t> SegmentNear(std::span<const PixelPoint> points, PixelPoint at, double tolerance);

} // namespace tralvex
