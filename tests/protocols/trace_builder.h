#pragma once
// Building logic traces for the decoder tests: runs of levels by hand, or step lists played at a
// rate that need not be a whole number of samples per step.

#include "generator_pattern.h"
#include "logic_trace.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace tralvex::test {

struct TraceBuilder {
    std::vector<std::uint8_t> samples;
    std::uint8_t mask = 1;

    TraceBuilder& add(bool high, std::size_t count) {
        samples.insert(samples.end(), count, high ? mask : 0);
        return *this;
    }
    TraceBuilder& low(std::size_t count) { return add(false, count); }
    TraceBuilder& high(std::size_t count) { return add(true, count); }
    LogicTrace trace(double period) const { return {samples, mask, period}; }
};

// Samples of `lead` idle samples, the tracks' steps at samplesPerStep, then `tail` idle samples.
inline std::vector<std::uint8_t> PlayTracks(std::span<const StepTrack> tracks, double samplesPerStep, std::size_t lead,
                                            std::size_t tail, std::uint8_t idle) {
    const auto body = static_cast<std::size_t>(std::ceil(tracks.front().steps.size() * samplesPerStep));
    std::vector<std::uint8_t> s(lead + body + tail, idle);
    PlaySteps(s, lead, 1.0 / samplesPerStep, tracks, 0);
    return s;
}

} // namespace tralvex::test
