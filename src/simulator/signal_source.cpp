/*
 * Computes an input's voltage at a moment: a periodic shape from the phase-shifted cycle count,
 * scaled by amplitude and moved by offset, then an optional slow sine drift and per-sample noise
 * on top. parseWaveform maps the scenario's waveform names to Waveform and leaves out untouched on
 * an unknown name.
 */
#include "signal_source.h"

#include <cmath>
#include <numbers>

namespace tralvex::sim {

namespace {
// Repeatable uniform value in [-1, 1] for a sample index (splitmix64).
double hashNoise(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    // The top 53 bits divided by 2^53 give a fraction in [0, 1), which is then stretched to start
    // at -1.
    return static_cast<double>(x >> 11) / static_cast<double>(1ull << 53) * 2.0 - 1.0;
}
} // namespace

double AnalogSource::valueAt(double t, std::uint64_t sampleIndex) const {
    // Phase in degrees adds a fraction of a cycle: 90° adds 0.25, so a sine at t = 0 starts at +1.
    double cycles = frequency * t + phase / 360.0;
    double frac = cycles - std::floor(cycles);
    double shape = 0.0;
    switch (waveform) {
    case Waveform::Dc:
        shape = 0.0;
        break;
    case Waveform::Sine:
        shape = std::sin(2.0 * std::numbers::pi * cycles);
        break;
    case Waveform::Square:
        shape = frac < duty ? 1.0 : -1.0;
        break;
    case Waveform::Triangle:
        // frac 0 gives -1, 0.25 gives 0, 0.5 gives +1 and 0.75 gives 0 again.
        shape = frac < 0.5 ? 4.0 * frac - 1.0 : 3.0 - 4.0 * frac;
        break;
    case Waveform::Noise:
        // 2·i+1 differs from the index used for the added noise of the same sample, so the noise
        // waveform and the added noise are not the same value.
        shape = hashNoise(sampleIndex * 2 + 1);
        break;
    }
    double v = offset + amplitude * shape;
    if (slowAmplitude != 0.0)
        v += slowAmplitude * std::sin(2.0 * std::numbers::pi * slowFrequency * t);
    if (noise > 0.0)
        v += noise * hashNoise(sampleIndex);
    return v;
}

bool parseWaveform(const std::string& text, Waveform& out) {
    if (text == "dc")
        out = Waveform::Dc;
    else if (text == "sine")
        out = Waveform::Sine;
    else if (text == "square")
        out = Waveform::Square;
    else if (text == "triangle")
        out = Waveform::Triangle;
    else if (text == "noise")
        out = Waveform::Noise;
    else
        return false;
    return true;
}

} // namespace tralvex::sim
