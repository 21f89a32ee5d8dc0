#pragma once
// The numbers of the spectrum display without the window: line values in volts or decibels,
// the frequency axis unit, the value between two lines under a marker, and the visible range of
// the frequency axis under magnification and scrolling.

#include <cstddef>
#include <optional>
#include <span>

namespace tralvex {

// Lines at or below this level (and lines of zero or negative amplitude) are drawn here.
inline constexpr double kSpectrumDbFloor = -60.0;
// 0 dB of the absolute decibel scale.
inline constexpr double kSpectrumDbReferenceVolts = 0.775;

enum class SpectrumScale {
    Volts,
    DbAbsolute, // 0 dB = 0.775 V
    DbRelative, // 0 dB = the largest line of the spectrum (the DC line included)
};

// 20 log10(volts / reference), never below the floor; the floor when volts or reference is not
// positive.
double SpectrumDb(double volts, double reference);

// The plotted value of every line: out[i] for spectrum[i], i < min(spectrum.size(), out.size()).
void SpectrumDisplayValues(std::span<const double> spectrum, SpectrumScale scale, std::span<double> out);

// The frequency axis is in kHz from the 20 kHz button (Tag = requested rate in Hz) upwards.
inline bool SpectrumAxisInKhz(int rateTag) {
    return rateTag >= 20000;
}

// Distance between lines in the axis unit.
double SpectrumLineSpacing(double sampleRate, std::size_t sampleCount, bool khz);
// Frequency in Hz of the last valid line, (count / 2 - 1) lines above 0.
double SpectrumLastLineHz(double sampleRate, std::size_t sampleCount);

// Display value at frequency f (Hz) of the lines values[0 .. sampleCount / 2 - 1], spaced
// sampleRate / sampleCount apart: linear interpolation between neighbouring lines, exactly the
// line's value on a line; NoValue (-999) outside the lines.
double SpectrumValueAt(std::span<const double> values, std::size_t sampleCount, double sampleRate, double f);

struct FreqRange {
    double min = 0.0;
    double max = 0.0;
    bool operator==(const FreqRange&) const = default;
};

// The frequency axis when the magnification goes from `applied` to `zoom` (1, 2 or 4): about the
// centre, edges rounded to 0.001. Magnifying a view that reaches past the drawn lines (`last`)
// keeps the left edge at 0; reducing never starts below 0 and never ends past `last`.
FreqRange SpectrumMagnify(FreqRange current, int applied, int zoom, double last);

// The view moved by `delta` axis units with the scroll bar: a start below 1 snaps to 0 with the
// width kept, an end past `last` is pulled back to it; nullopt when the result would still lie
// outside [0, last] (the view stays).
std::optional<FreqRange> SpectrumScroll(FreqRange current, double delta, double last);

} // namespace tralvex
