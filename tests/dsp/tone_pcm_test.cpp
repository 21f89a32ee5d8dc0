#include "tone_pcm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

namespace tralvex {
namespace {

// Sign changes between consecutive non-zero samples.
int zeroCrossings(std::span<const std::int16_t> s) {
    int crossings = 0;
    int previous = 0;
    for (std::int16_t v : s) {
        if (v == 0)
            continue;
        const int sign = v > 0 ? 1 : -1;
        if (previous != 0 && sign != previous)
            ++crossings;
        previous = sign;
    }
    return crossings;
}

int peak(std::span<const std::int16_t> s) {
    int p = 0;
    for (std::int16_t v : s)
        p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
}

TEST(TonePcm, FifteenHundredHertzTwoBeeps) {
    const std::vector<std::int16_t> pcm = TonePcm({1500, 2});
    constexpr std::size_t beep = kToneSampleRate / 10;       // 100 ms
    constexpr std::size_t gap = kToneSampleRate * 75 / 1000; // 75 ms
    ASSERT_EQ(pcm.size(), 2 * beep + gap);
    EXPECT_EQ(ToneDurationMs({1500, 2}), 275);

    const std::span<const std::int16_t> all(pcm);
    const auto first = all.subspan(0, beep);
    const auto silence = all.subspan(beep, gap);
    const auto second = all.subspan(beep + gap, beep);

    // 150 periods in 100 ms: 299 or 300 crossings.
    const double hz = zeroCrossings(first) / 2.0 / 0.1;
    EXPECT_NEAR(hz, 1500.0, 10.0);
    EXPECT_NEAR(peak(first), kToneAmplitude, kToneAmplitude * 0.01);
    EXPECT_TRUE(std::all_of(silence.begin(), silence.end(), [](std::int16_t v) { return v == 0; }));
    EXPECT_TRUE(std::equal(first.begin(), first.end(), second.begin()));
    // The beep fades in and out instead of jumping to full level (no click).
    EXPECT_LT(peak(first.subspan(0, 10)), kToneAmplitude / 10);
    EXPECT_LT(peak(first.subspan(beep - 10)), kToneAmplitude / 10);
}

TEST(TonePcm, OneBeepAndSilentTones) {
    const std::vector<std::int16_t> one = TonePcm({100, 1});
    ASSERT_EQ(one.size(), static_cast<std::size_t>(kToneSampleRate / 10));
    EXPECT_NEAR(zeroCrossings(one) / 2.0 / 0.1, 100.0, 10.0);
    EXPECT_EQ(ToneDurationMs({100, 1}), 100);

    // What the PC speaker could not sound, and a pitch the sample rate cannot carry, stay silent.
    EXPECT_TRUE(TonePcm({18, 1}).empty());
    EXPECT_TRUE(TonePcm({kToneSampleRate / 2, 1}).empty());
    EXPECT_TRUE(TonePcm({1000, 0}).empty());
    EXPECT_EQ(ToneDurationMs({1000, 0}), 0);
}

} // namespace
} // namespace tralvex
