#pragma once
// Statistics of the eight channels of one bus over a whole diagram: edge counts, the shortest,
// longest and mean pulse (high) and pause (low), the mean frequency; and their display texts.
// Only complete pulses and pauses count: the stretch before the first edge and after the last
// one is left out.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tralvex::logic {

struct ChannelStatistics {
    int rising = 0;
    int falling = 0;
    double pulseMin = 0, pulseMax = 0, pulseMean = 0; // µs
    double pauseMin = 0, pauseMax = 0, pauseMean = 0; // µs
    double frequency = 0;                             // kHz
};

using BusStatistics = std::array<ChannelStatistics, 8>;

// One pass over samples[0 .. count - 1] taken every periodUs.
BusStatistics ComputeBusStatistics(const std::uint8_t* samples, std::size_t count, double periodUs);

struct ChannelStatisticsTexts {
    std::string rising, falling;
    std::string pulseMin, pulseMax, pulseMean;
    std::string pauseMin, pauseMax, pauseMean;
    std::string frequency;
};
// Durations in мкс, or мс when their mean exceeds 2000 µs; the frequency in кГц, or Гц below
// 0.9 kHz; decimals by size.
ChannelStatisticsTexts FormatChannelStatistics(const ChannelStatistics& c);

} // namespace tralvex::logic
