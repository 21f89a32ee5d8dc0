#pragma once
// Analogue signal sources of the simulated instrument: the voltage at an input as a function
// of time, before the input divider and the ADC.

#include <cstdint>
#include <string>

namespace tralvex::sim {

enum class Waveform { Dc, Sine, Square, Triangle, Noise };

struct AnalogSource {
    Waveform waveform = Waveform::Sine;
    double frequency = 1000.0;  // Hz
    double amplitude = 1.0;     // V, peak
    double offset = 0.0;        // V
    double phase = 0.0;         // degrees
    double duty = 0.5;          // square wave: fraction of the period at +amplitude
    double noise = 0.0;         // V, peak of uniform noise added to any waveform
    double slowAmplitude = 0.0; // V, peak of a slow sine added to any waveform (a drifting level)
    double slowFrequency = 0.0; // Hz

    // Volts at time t (seconds). `sampleIndex` seeds the noise so a sample is repeatable.
    double valueAt(double t, std::uint64_t sampleIndex) const;
};

bool parseWaveform(const std::string& text, Waveform& out);

} // namespace tralvex::sim
