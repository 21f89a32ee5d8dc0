/*
 * Applies the filter designer's edits straight to the TFreqResponse it is given. Gains are always
 * stored linear: only the view's Kmax and Kmin change unit, while ShownGain and StoredGain convert
 * a point's gain at display and entry time. Point edits never remove the first or last point, and
 * they keep a dragged or inserted middle point between its neighbours. PointNear and SegmentNear
 * turn a click in chart pixels into the point or segment index that those edits then take.
 */
#include "response_edit.h"

#include "user_error.h"

#include <algorithm>
#include <cmath>

namespace tralvex {

double GainToDb(double g) {
    double d = g > 0.0 ? 20.0 * std::log10(g) : -100.0;
    return std::clamp(d, -100.0, 100.0);
}

// This is the inverse of GainToDb only inside the clamp: DbToGain(-120) is 1e-6, and converting
// that back gives -100, not -120.
double DbToGain(double d) {
    return std::pow(10.0, d / 20.0);
}

// Example: 1.23456 times 1000 is 1234.56, which rounds to 1235 and gives 1.235.
double RoundTo3(double v) {
    // nearbyint rounds in the current mode, which the program leaves at to-nearest-even.
    return std::nearbyint(v * 1000.0) / 1000.0;
}

void ResetResponse(TFreqResponse& r) {
    r.Kmax = kDefaultResponseKmax;
    r.Kmin = kDefaultResponseKmin;
    r.Fmax = kDefaultResponseFmax;
    r.dB = false;
    r.log = false;
    // Zeroing the whole array first leaves every slot past the three used ones empty.
    r.points = {};
    r.count = 3;
    r.points[0] = {1.0, 1.0};
    r.points[1] = {kDefaultResponseFmax / 2.0, 1.0};
    r.points[2] = {kDefaultResponseFmax, 1.0};
}

double ShownGain(const TFreqResponse& r, double gain) {
    return r.dB ? GainToDb(gain) : gain;
}

double StoredGain(const TFreqResponse& r, double shown) {
    return r.dB ? DbToGain(shown) : shown;
}

namespace {

double limitGain(const TFreqResponse& r, double value) {
    // The bounds follow the current unit, so the same typed number is limited differently: 150
    // becomes 40 in dB and 100 in linear units.
    return r.dB ? std::clamp(value, kDbGainLow, kDbGainHigh) : std::clamp(value, kLinearGainLow, kLinearGainHigh);
}

} // namespace

void ApplyKmax(TFreqResponse& r, double value) {
    value = limitGain(r, value);
    // The value is clamped before the comparison, and the comparison is negated so that NaN is
    // refused too: clamp returns NaN unchanged, and NaN > Kmin is false.
    if (!(value > r.Kmin))
        throw UserError("Kmax должно быть больше, чем Kmin");
    r.Kmax = value;
}

void ApplyKmin(TFreqResponse& r, double value) {
    value = limitGain(r, value);
    if (!(value < r.Kmax))
        throw UserError("Kmin должно быть меньше, чем Kmax");
    r.Kmin = value;
}

void ApplyFmax(TFreqResponse& r, double value) {
    // Fmax is stored even when the points are left unscaled below.
    r.Fmax = std::clamp(value, kResponseFmaxLow, kResponseFmaxHigh);
    const std::size_t n = r.UsedCount();
    if (n < 2)
        return;
    const double last = r.points[n - 1].frequency;
    if (!(last > 0.0))
        return; // nothing to scale from
    // Example: points at 1, 5000 and 10000 Hz with a new Fmax of 20000 give a factor of 2. The
    // loop starts at 1, so the first point stays at 1 Hz while the others move to 10000 and 20000.
    const double factor = r.Fmax / last;
    for (std::size_t i = 1; i < n; ++i)
        r.points[i].frequency *= factor;
    r.points[n - 1].frequency = r.Fmax; // exactly, whatever the rounding of the product
}

void SetResponseUnitDb(TFreqResponse& r, bool dB) {
    // Returning early leaves the limits unrounded when the unit does not change.
    if (r.dB == dB)
        return;
    if (dB) {
        // Example: a linear Kmax of 2 becomes 20 log10 2 = 6.0206, which is stored as 6.021; a
        // Kmin of 0 becomes -100.
        r.Kmax = RoundTo3(GainToDb(r.Kmax));
        r.Kmin = RoundTo3(GainToDb(r.Kmin));
    } else {
        r.Kmax = RoundTo3(DbToGain(r.Kmax));
        r.Kmin = RoundTo3(DbToGain(r.Kmin));
    }
    // A narrow range far down in dB (-100 .. -90) rounds to 0 .. 0 in linear units; an empty
    // axis could not be drawn, so the top stays one step above the bottom.
    if (!(r.Kmax > r.Kmin))
        r.Kmax = r.Kmin + 0.001;
    r.dB = dB;
}

bool InsertResponsePoint(TFreqResponse& r, std::size_t index, double frequency, double gain) {
    const std::size_t n = r.UsedCount();
    if (n >= TFreqResponse::kMaxPoints)
        return false;
    // An index past the end is clamped to n, which appends. copy_backward shifts right so the
    // overlapping ranges are not overwritten.
    index = std::min(index, n);
    std::copy_backward(r.points.begin() + static_cast<std::ptrdiff_t>(index),
                       r.points.begin() + static_cast<std::ptrdiff_t>(n),
                       r.points.begin() + static_cast<std::ptrdiff_t>(n + 1));
    r.points[index] = {frequency, gain};
    // This narrowing holds because the kMaxPoints check above bounds n.
    r.count = static_cast<std::uint8_t>(n + 1);
    return true;
}

bool DeleteResponsePoint(TFreqResponse& r, std::size_t index) {
    const std::size_t n = r.UsedCount();
    // This refuses the first and last index, and every index when fewer than three points exist.
    if (index == 0 || index + 1 >= n)
        return false;
    std::copy(r.points.begin() + static_cast<std::ptrdiff_t>(index + 1),
              r.points.begin() + static_cast<std::ptrdiff_t>(n), r.points.begin() + static_cast<std::ptrdiff_t>(index));
    // The vacated tail slot is cleared, as ResetResponse leaves unused slots.
    r.points[n - 1] = {};
    r.count = static_cast<std::uint8_t>(n - 1);
    return true;
}

std::size_t InsertPointOnSegment(TFreqResponse& r, std::size_t segment, double frequency, double gain) {
    const std::size_t n = r.UsedCount();
    // Example: a segment from 100 to 110 Hz clamps a click at 100.3 to 101. A segment from 100 to
    // 101.5 is too narrow and takes its midpoint, 100.75. Equal ends keep the clicked frequency.
    if (n >= 2 && segment + 1 < n) {
        const double lo = r.points[segment].frequency;
        const double hi = r.points[segment + 1].frequency;
        if (hi - lo >= 2.0 * kDragNeighbourGap)
            frequency = std::clamp(frequency, lo + kDragNeighbourGap, hi - kDragNeighbourGap);
        else if (hi > lo)
            frequency = (lo + hi) / 2.0;
    }
    // When the response is full, this insert fails and index segment + 1 names the existing next
    // point.
    InsertResponsePoint(r, segment + 1, frequency, gain);
    return segment + 1;
}

double DraggedFrequency(const TFreqResponse& r, std::size_t index, double frequency) {
    const std::size_t n = r.UsedCount();
    // An index past the used points returns the requested frequency unchanged.
    if (index >= n)
        return frequency;
    if (index == 0 || index + 1 == n)
        return r.points[index].frequency;
    const double lo = r.points[index - 1].frequency + kDragNeighbourGap;
    const double hi = r.points[index + 1].frequency - kDragNeighbourGap;
    if (!(lo <= hi))
        return r.points[index].frequency; // neighbours closer than 2 Hz: no room to move
    // Example: with neighbours at 100 and 200 Hz, a drag to 250 stops at 199.
    return std::clamp(frequency, lo, hi);
}

std::optional<std::size_t> PointNear(std::span<const PixelPoint> points, PixelPoint at, double tolerance) {
    std::optional<std::size_t> best;
    double bestDistance = tolerance;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double d = std::hypot(points[i].x - at.x, points[i].y - at.y);
        // Because the test is <=, a point exactly at the tolerance is hit, and on equal distances
        // the later point wins.
        if (d <= bestDistance) { // NaN never compares true
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

namespace {

double distanceToSegment(PixelPoint a, PixelPoint b, PixelPoint p) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = 0.0;
    if (length2 > 0.0)
        t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

} // namespace

std::optional<std::size_t> SegmentNear(std::span<const PixelPoint> points, PixelPoint at, double tolerance) {
    std::optional<std::size_t> best;
    double bestDistance = tolerance;
    // With fewer than two points there is no segment, and the result is empty.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const double d = distanceToSegment(points[i], points[i + 1], at);
        if (d <= bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

} // namespace tralvex
