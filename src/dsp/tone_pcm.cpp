/*
 * Builds the PCM samples of an alert tone. A single beep is synthesised as a sine with
 * raised-cosine ramps, then copied once per beep with silent gaps between copies. ToneAudible
 * gates synthesis, so an unplayable tone yields no samples. ToneDurationMs gives the nominal
 * length without depending on the rate.
 */
#include "tone_pcm.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tralvex {

namespace {

std::size_t samplesOf(int ms, int sampleRate) {
    // Widening to long long keeps ms × rate from overflowing int. The division truncates: at 48000
    // Hz, 100 ms gives 4800 samples, 75 ms gives 3600 and 2 ms gives 96.
    return static_cast<std::size_t>(static_cast<long long>(ms) * sampleRate / 1000);
}

} // namespace

int ToneDurationMs(const Tone& tone) {
    if (tone.beeps < 1)
        return 0;
    // Example: two beeps last 2 × 100 + 75 = 275 ms.
    return tone.beeps * kToneBeepMs + (tone.beeps - 1) * kToneGapMs;
}

bool ToneAudible(const Tone& tone, int sampleRate) {
    // Pitches at or above half the rate are refused, so at 48000 Hz the highest is 23999.
    return tone.beeps >= 1 && sampleRate > 0 && tone.frequencyHz >= kToneLowestHz && 2 * tone.frequencyHz < sampleRate;
}

std::vector<std::int16_t> TonePcm(const Tone& tone, int sampleRate) {
    if (!ToneAudible(tone, sampleRate))
        return {};
    const std::size_t beepLength = samplesOf(kToneBeepMs, sampleRate);
    const std::size_t gapLength = samplesOf(kToneGapMs, sampleRate);
    // Keeping the ramp at least 1 avoids a division by zero at rates too low for a whole ramp
    // sample.
    const std::size_t ramp = std::max<std::size_t>(1, samplesOf(kToneRampMs, sampleRate));

    std::vector<std::int16_t> beep(beepLength);
    const double step = 2.0 * std::numbers::pi * tone.frequencyHz / sampleRate;
    for (std::size_t n = 0; n < beepLength; ++n) {
        // Raised-cosine fade at both ends of the beep.
        const std::size_t edge = std::min(n, beepLength - 1 - n);
        // At edge 0 the gain is 0, so the first and last samples of each beep are silent. The gain
        // reaches 1 once edge equals ramp.
        const double gain = edge >= ramp ? 1.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * edge / ramp);
        beep[n] = static_cast<std::int16_t>(std::lround(kToneAmplitude * gain * std::sin(step * n)));
    }

    std::vector<std::int16_t> pcm;
    pcm.reserve(tone.beeps * beepLength + (tone.beeps - 1) * gapLength);
    for (int b = 0; b < tone.beeps; ++b) {
        if (b > 0)
            pcm.insert(pcm.end(), gapLength, 0);
        pcm.insert(pcm.end(), beep.begin(), beep.end());
    }
    return pcm;
}

} // namespace tralvex
