#pragma once
// The PCM of an alert tone: one or two beeps of a pitch, 100 ms each, 75 ms of silence between
// them, 16-bit mono. The sound window plays exactly these samples, so the tests check the tone
// here rather than at a speaker.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tralvex {

// A tone the sound alerts ask for: its pitch and how many beeps.
struct Tone {
    int frequencyHz = 0;
    int beeps = 1;
    bool operator==(const Tone&) const = default;
};

inline constexpr int kToneSampleRate = 48000; // 100 ms and 75 ms are whole sample counts
inline constexpr int kToneBeepMs = 100;
inline constexpr int kToneGapMs = 75;
inline constexpr std::int16_t kToneAmplitude = 16000; // about half of full scale
// Each beep fades in and out over this time: a sine cut off at full level clicks.
inline constexpr int kToneRampMs = 2;
// Pitches the old PC speaker could not sound stay silent; so do pitches at or above half the rate.
inline constexpr int kToneLowestHz = 19;

// Length of the whole tone in ms: beeps x 100 plus 75 between them (0 when beeps < 1).
int ToneDurationMs(const Tone& tone);
// Whether the tone produces any samples at sampleRate.
bool ToneAudible(const Tone& tone, int sampleRate = kToneSampleRate);
// The samples of the whole tone, gaps included; empty when the tone is not audible. Every beep
// starts at phase 0, so all beeps are the same samples.
std::vector<std::int16_t> TonePcm(const Tone& tone, int sampleRate = kToneSampleRate);

} // namespace tralvex
