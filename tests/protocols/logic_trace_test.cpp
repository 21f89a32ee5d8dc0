/*
 * Checks RunEnd and SummariseChanges against loops that test one sample at a time. It also checks
 * ChannelTrace and MarkerSample on small fixed inputs. The random traces come from a fixed seed,
 * so a failing trial reruns the same way.
 */
#include "logic_trace.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace tralvex {
namespace {

// The word-at-a-time scans agree with a plain sample-by-sample reference on random traces with
// runs of every length, from every start, for every channel bit.
TEST(LogicTrace, ScansMatchAPlainReference) {
    // The fixed seed of 7 gives the same forty traces on every run, so the trial, bit and start
    // printed on failure are enough to reproduce it.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 40; ++trial) {
        std::vector<std::uint8_t> s(static_cast<std::size_t>(rng() % 300) + 1);
        std::size_t i = 0;
        while (i < s.size()) {
            // Odd trials draw runs of up to 40 samples and even trials runs of up to 4. This tests
            // both long stretches and frequent changes inside one word.
            const auto run = static_cast<std::size_t>(rng() % (trial % 2 ? 40 : 4)) + 1;
            const auto value = static_cast<std::uint8_t>(rng());
            for (std::size_t k = 0; k < run && i < s.size(); ++k, ++i)
                s[i] = static_cast<std::uint8_t>(value ^ (rng() % 4 == 0 ? 0x80 : 0)); // noise on A7
        }
        // Only bits 0 to 6 are checked. Bit 7 carries the random noise, so each tested channel
        // keeps its runs while another bit flips inside them.
        for (int bit = 0; bit < 7; ++bit) {
            const LogicTrace t{s, static_cast<std::uint8_t>(1 << bit), 1.0};
            for (std::size_t from = 0; from < s.size(); from += 5) {
                for (bool high : {false, true}) {
                    std::size_t expected = from;
                    // If the sample at `from` already has the other level, the reference stays at
                    // `from`, and RunEnd must return `from` as well.
                    while (expected < s.size() && t.high(expected) == high)
                        ++expected;
                    ASSERT_EQ(RunEnd(t, from, s.size(), high), expected) << trial << " " << bit << " " << from;
                }
            }
            ChangeSummary ref;
            for (std::size_t k = 1; k < s.size(); ++k) {
                if (t.high(k) != t.high(k - 1)) {
                    // Only the first change sets `first`, and every change moves `last`. A trace
                    // with no change compares against a default-constructed ChangeSummary.
                    if (ref.count++ == 0)
                        ref.first = k;
                    ref.last = k;
                }
            }
            const ChangeSummary got = SummariseChanges(t);
            EXPECT_EQ(got.count, ref.count);
            EXPECT_EQ(got.first, ref.first);
            EXPECT_EQ(got.last, ref.last);
        }
    }
}

TEST(LogicTrace, ChannelsAndMarkers) {
    const std::vector<std::uint8_t> a(10, 0x01);
    const std::vector<std::uint8_t> b(20, 0x80);
    const LogicBuffers buffers{a, b, 2.0, 0.5, true};
    const LogicTrace a3 = ChannelTrace(buffers, 3);
    EXPECT_EQ(a3.size(), 10u);
    EXPECT_EQ(a3.mask, 0x08);
    EXPECT_EQ(a3.period, 2.0);
    // Channel 15 is taken from bus B, and every sample there is 0x80, so the channel's bit is set
    // from the first sample.
    const LogicTrace b7 = ChannelTrace(buffers, 15);
    EXPECT_EQ(b7.size(), 20u);
    EXPECT_TRUE(b7.high(0));
    EXPECT_EQ(b7.period, 0.5); // the generator's period while bus B is the generator
    // With the last flag false, bus B takes bus A's period of 2.0 instead of 0.5.
    EXPECT_EQ(ChannelTrace({a, b, 2.0, 0.5, false}, 8).period, 2.0);

    // Fractional positions truncate down and negative times clamp to sample 0. The third case
    // needs a quotient that is exactly 12 in real numbers to give 12.
    EXPECT_EQ(MarkerSample(10.99, 1.0), 10u);
    EXPECT_EQ(MarkerSample(-3.0, 1.0), 0u);
    EXPECT_EQ(MarkerSample(7.0, 7.0 / 12), 12u);
}

} // namespace
} // namespace tralvex
