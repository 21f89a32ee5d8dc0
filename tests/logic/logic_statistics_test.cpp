/*
 * Checks that ComputeBusStatistics counts the edges of each channel and measures complete high
 * pulses and low pauses as sample counts times the period. It also checks that
 * FormatChannelStatistics picks the unit and digits for durations and frequency. Runs cut off at
 * either end of the buffer are not counted, and a channel without complete runs reports zeros.
 */
#include "logic_statistics.h"

#include <gtest/gtest.h>

#include <vector>

namespace tralvex::logic {
namespace {

// 10 samples low, 10 high, ... on channel 0, starting low; channel 1 constant high.
std::vector<std::uint8_t> square(std::size_t count) {
    std::vector<std::uint8_t> v(count);
    for (std::size_t i = 0; i < count; ++i)
        v[i] = static_cast<std::uint8_t>(((i / 10) % 2) | 0x02);
    return v;
}

TEST(LogicStatistics, SquareWaveAtThreePeriods) {
    struct Case {
        double period;
        const char *duration, *frequency;
    };
    const Case cases[] = {
        {1, "10.00 мкс", "50.00 кГц"}, {200, " 2000 мкс", "250.0 Гц"}, {500, " 5.00 мс", "100.00 Гц"}};
    auto v = square(1024);
    for (const Case& c : cases) {
        BusStatistics s = ComputeBusStatistics(v.data(), v.size(), c.period);
        // Rises at samples 10, 30, …, 1010 and falls at 20, …, 1020, which gives 51 of each within
        // 1024 samples.
        EXPECT_EQ(s[0].rising, 51);
        EXPECT_EQ(s[0].falling, 51);
        EXPECT_DOUBLE_EQ(s[0].pulseMean, 10 * c.period);
        EXPECT_DOUBLE_EQ(s[0].pauseMin, 10 * c.period);
        ChannelStatisticsTexts t = FormatChannelStatistics(s[0]);
        for (const std::string& d : {t.pulseMin, t.pulseMax, t.pulseMean, t.pauseMin, t.pauseMax, t.pauseMean})
            EXPECT_EQ(d, c.duration) << c.period;
        // One cycle is 20 samples: period 1 gives 20 µs and 50 kHz, period 200 gives 4 ms and 250
        // Hz, period 500 gives 10 ms and 100 Hz.
        EXPECT_EQ(t.frequency, c.frequency) << c.period;

        EXPECT_EQ(s[1].rising + s[1].falling, 0) << "a constant channel";
        EXPECT_EQ(FormatChannelStatistics(s[1]).pulseMax, " 0.00 мкс");
    }
}

TEST(LogicStatistics, UnevenPulsesAndIncompleteEnds) {
    // high 3, low 5, high 1, low 2, high until the end; the leading low and trailing high do not count
    std::vector<std::uint8_t> v = {0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1};
    BusStatistics s = ComputeBusStatistics(v.data(), v.size(), 2.0);
    EXPECT_EQ(s[0].rising, 3);
    EXPECT_EQ(s[0].falling, 2);
    EXPECT_DOUBLE_EQ(s[0].pulseMin, 2.0);
    EXPECT_DOUBLE_EQ(s[0].pulseMax, 6.0);
    EXPECT_DOUBLE_EQ(s[0].pulseMean, 4.0);
    EXPECT_DOUBLE_EQ(s[0].pauseMin, 4.0);
    EXPECT_DOUBLE_EQ(s[0].pauseMax, 10.0);
    // Rise-to-rise spans of 8 and 3 samples average 5.5 samples, which is 11 µs at 2 µs each and
    // matches the expected 1000/11.
    EXPECT_DOUBLE_EQ(s[0].frequency, 1000 / 11.0);
    std::vector<std::uint8_t> oneEdge = {0, 0, 1, 1};
    s = ComputeBusStatistics(oneEdge.data(), oneEdge.size(), 1.0);
    EXPECT_EQ(s[0].rising, 1);
    // The only pulse runs to the end of the buffer, so none completes and both values stay zero.
    EXPECT_EQ(s[0].pulseMax, 0.0);
    EXPECT_EQ(s[0].frequency, 0.0);
}

} // namespace
} // namespace tralvex::logic
