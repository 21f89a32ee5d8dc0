/*
 * Turns spectrum amplitudes into plotted values and maps frequencies to line positions. Display
 * values are clamped to the decibel floor. Marker lookups interpolate between lines and return
 * -999 outside them. Magnify and scroll derive a new visible range from the current one and the
 * last line's frequency, with edges rounded to thousandths.
 */
#include "fft_scale.h"

#include <algorithm>
#include <cmath>

namespace tralvex {

namespace {

constexpr double kNoValue = -999.0; // the markers' "no value"

double round3(double x) {
    return std::round(x * 1000.0) / 1000.0;
}

} // namespace

double SpectrumDb(double volts, double reference) {
    if (!(volts > 0.0) || !(reference > 0.0))
        return kSpectrumDbFloor;
    // 0.0775 V against 0.775 V gives -20 dB; 0.0001 V gives about -78 dB, which is clamped to -60.
    return std::max(kSpectrumDbFloor, 20.0 * std::log10(volts / reference));
}

void SpectrumDisplayValues(std::span<const double> spectrum, SpectrumScale scale, std::span<double> out) {
    const std::size_t n = std::min(spectrum.size(), out.size());
    // The largest line starts at 0: an empty or all-negative spectrum has no reference.
    double largest = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        largest = std::max(largest, spectrum[i]);
    for (std::size_t i = 0; i < n; ++i) {
        switch (scale) {
        case SpectrumScale::Volts:
            out[i] = spectrum[i];
            break;
        case SpectrumScale::DbAbsolute:
            out[i] = SpectrumDb(spectrum[i], kSpectrumDbReferenceVolts);
            break;
        case SpectrumScale::DbRelative:
            // When largest stays 0, every line goes to the floor through SpectrumDb.
            out[i] = SpectrumDb(spectrum[i], largest);
            break;
        }
    }
}

double SpectrumLineSpacing(double sampleRate, std::size_t sampleCount, bool khz) {
    if (sampleCount == 0)
        return 0.0;
    const double s = sampleRate / static_cast<double>(sampleCount);
    return khz ? s / 1000.0 : s;
}

double SpectrumLastLineHz(double sampleRate, std::size_t sampleCount) {
    if (sampleCount < 2)
        return 0.0;
    // At 10000 Hz and 1024 samples: 9.765625 Hz per line x 511 = 4990.234375 Hz.
    return sampleRate / static_cast<double>(sampleCount) * static_cast<double>(sampleCount / 2 - 1);
}

double SpectrumValueAt(std::span<const double> values, std::size_t sampleCount, double sampleRate, double f) {
    const std::size_t lines = std::min(sampleCount / 2, values.size());
    if (lines == 0 || sampleCount == 0 || !(sampleRate > 0.0))
        return kNoValue;
    const double s = sampleRate / static_cast<double>(sampleCount);
    const double pos = f / s;
    if (f < 0.0 || pos > static_cast<double>(lines - 1))
        return kNoValue;
    // At 10 Hz spacing, f = 25 Hz gives pos 2.5 and k = 2, half way from values[2] to values[3]; f
    // exactly on the last line takes the early return.
    const auto k = static_cast<std::size_t>(pos);
    if (k + 1 >= lines)
        return values[k];
    return values[k] + (values[k + 1] - values[k]) * (pos - static_cast<double>(k));
}

FreqRange SpectrumMagnify(FreqRange current, int applied, int zoom, double last) {
    const double t = applied;
    const double z = zoom;
    const double c = (current.max + current.min) / 2.0;
    const double w = (current.max - current.min) / 2.0;
    FreqRange r{round3(c - t * w / z), round3(c + t * w / z)};
    // Magnifying (t/z < 1) keeps the centred range unless the view reaches past last. In that case
    // it starts at 0: {0, 1000} with last 900, 1 to 2 gives {0, 500}.
    if (t / z < 1.0) {
        if (last < current.max)
            r = {0.0, t * current.max / z};
    } else if (r.min < 0.0) {
        r = {0.0, t * current.max / z};
    } else if (r.max > last) {
        r.min = r.min - r.max + last;
        r.max = last;
    }
    return r;
}

std::optional<FreqRange> SpectrumScroll(FreqRange current, double delta, double last) {
    FreqRange r{round3(current.min + delta), round3(current.max + delta)};
    // {0.5, 10.5} becomes {0, 10}.
    if (r.min < 1.0) {
        r.max -= r.min;
        r.min = 0.0;
    }
    if (last < r.max) {
        r.min -= r.max - last;
        r.max = last;
    }
    // This fails only when the range is wider than last, because step two can then push min below
    // 0.
    if (r.min >= 0.0 && r.max <= last)
        return r;
    return std::nullopt;
}

} // namespace tralvex
