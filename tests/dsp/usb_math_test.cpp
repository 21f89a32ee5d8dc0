/*
 * Checks the acquisition side from raw USB frame to measured values. ConvertFrame reads a Frame
 * according to Adc8Bit and the two channel flags, sets SampleCount, and turns each raw word into
 * volts with the calibration pair chosen by the channel's RangeX10 flag. SetSampleRate fixes
 * SampleRate and SamplePeriod from the clock divider. CalcSignalParams, free or through the state,
 * then reduces the valid samples to Uc, Uv, Umax, Umin and F. The byte text helpers that convert
 * to and from binary and hexadecimal are covered at the end.
 */
#include "fft.h"
#include "usb_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace tralvex {
namespace {

// Every pair reads back the raw value plus a marker of the pair: A 1/20 -> 100000 + r,
// A 1/2 -> 200000 + r, B 1/20 -> 300000 + r, B 1/2 -> 400000 + r.
constexpr CalibrationValues kMarkedPairs = {100000, -1, 200000, -1, 300000, -1, 400000, -1};

// In 10-bit mode a sample is two bytes, low byte first, so 0x00,0x80 reads 32768 and 0x40,0x01
// reads 320. In 8-bit mode the byte becomes the high byte, so 0x80 reads 32768 and 0x01 reads 256.
// With both channels on, A and B alternate and each gets half the count: 256 in 10-bit mode, 512
// in 8-bit mode.
TEST(ConvertFrame, FrameLayouts) {
    struct Expect {
        bool channelA;
        std::size_t position;
        double raw;
    };
    struct Case {
        const char* name;
        bool adc8, onA, onB;
        std::uint16_t count;
        std::vector<std::pair<std::size_t, std::uint8_t>> bytes;
        std::vector<Expect> expected;
    } cases[] = {
        {"10-bit both",
         false,
         true,
         true,
         256,
         {{0, 0x00}, {1, 0x80}, {2, 0x40}, {3, 0x01}, {1020, 0x34}, {1021, 0x12}, {1022, 0xCD}, {1023, 0xAB}},
         {{true, 0, 32768}, {false, 0, 320}, {true, 255, 0x1234}, {false, 255, 0xABCD}}},
        {"10-bit A",
         false,
         true,
         false,
         512,
         {{0, 0x00}, {1, 0x80}, {2, 0x40}, {3, 0x01}, {1022, 0xCD}, {1023, 0xAB}},
         {{true, 0, 32768}, {true, 1, 320}, {true, 511, 0xABCD}}},
        {"10-bit B",
         false,
         false,
         true,
         512,
         {{0, 0x00}, {1, 0x80}, {2, 0x40}, {3, 0x01}, {1022, 0xCD}, {1023, 0xAB}},
         {{false, 0, 32768}, {false, 1, 320}, {false, 511, 0xABCD}}},
        {"8-bit both",
         true,
         true,
         true,
         512,
         {{0, 0x80}, {1, 0x01}, {1022, 0xFE}, {1023, 0xFF}},
         {{true, 0, 32768}, {false, 0, 256}, {true, 511, 0xFE00}, {false, 511, 0xFF00}}},
        {"8-bit A",
         true,
         true,
         false,
         1024,
         {{0, 0x80}, {1, 0x01}, {1023, 0xFF}},
         {{true, 0, 32768}, {true, 1, 256}, {true, 1023, 0xFF00}}},
        {"8-bit B",
         true,
         false,
         true,
         1024,
         {{0, 0x80}, {1, 0x01}, {1023, 0xFF}},
         {{false, 0, 32768}, {false, 1, 256}, {false, 1023, 0xFF00}}},
    };
    for (const Case& c : cases) {
        AcquisitionState s;
        s.Adc8Bit = c.adc8;
        s.ChannelOnA = c.onA;
        s.ChannelOnB = c.onB;
        // A pair (c0, c1) gives c0 − c1·raw, so with c1 = −1 each volt value reads back as marker
        // + raw. That shows both the raw word and which pair produced it.
        s.CalibrationTable = kMarkedPairs;
        // −7.0 marks every entry that ConvertFrame did not write.
        s.VoltsA.fill(-7.0);
        s.VoltsB.fill(-7.0);
        // The frame is zero-filled, so the bytes not listed read as raw 0.
        Frame raw{};
        for (auto [at, value] : c.bytes)
            raw[at] = value;
        s.ConvertFrame(raw);

        EXPECT_EQ(s.SampleCount, c.count) << c.name;
        for (const Expect& e : c.expected) {
            const double volts = (e.channelA ? s.VoltsA : s.VoltsB)[e.position];
            EXPECT_EQ(volts, (e.channelA ? 100000 : 300000) + e.raw) << c.name << " " << e.position;
        }
        // An off channel keeps its array; an on channel keeps what lies past its samples.
        for (bool channelA : {true, false}) {
            // An off channel is checked from index 0, because nothing may be written to it. An on
            // channel is checked only from its count upward.
            const bool on = channelA ? c.onA : c.onB;
            const SampleArray& v = channelA ? s.VoltsA : s.VoltsB;
            for (std::size_t i = on ? c.count : 0; i < v.size(); ++i)
                ASSERT_EQ(v[i], -7.0) << c.name << " channel " << (channelA ? "A" : "B") << " " << i;
        }
    }
}

// Each flag switches its own channel independently. A set flag selects the second pair of that
// channel, 200000 for A and 400000 for B.
TEST(ConvertFrame, PicksThePairOfTheLatchedDivider) {
    for (bool x10A : {false, true}) {
        for (bool x10B : {false, true}) {
            AcquisitionState s;
            s.Adc8Bit = true;
            s.RangeX10A = x10A;
            s.RangeX10B = x10B;
            s.CalibrationTable = kMarkedPairs;
            // An all-zero frame gives raw 0, so each volt value equals the marker of the pair that
            // was picked.
            s.ConvertFrame(Frame{});
            EXPECT_EQ(s.VoltsA[0], x10A ? 200000 : 100000);
            EXPECT_EQ(s.VoltsB[0], x10B ? 400000 : 300000);
        }
    }
}

// With only A on in 8-bit mode, byte 0x80 reads 32768. The built-in pair then gives
// 22.8748891964313 − 0.00071381527528063·32768 ≈ 22.875 − 23.390 = −0.515 V.
TEST(ConvertFrame, BuiltInTableGivesMinusHalfVoltAtMidScale) {
    AcquisitionState s;
    s.Adc8Bit = true;
    s.ChannelOnB = false;
    Frame raw{};
    raw[0] = 0x80;
    s.ConvertFrame(raw);
    EXPECT_DOUBLE_EQ(s.VoltsA[0], 22.8748891964313 - 0.00071381527528063 * 32768);
    EXPECT_NEAR(s.VoltsA[0], -0.515, 0.001);
}

// Even bytes of 0x42 leave both arrays alone when no channel is on. SampleCount still comes out as
// 512.
TEST(ConvertFrame, NoChannelOnChangesNothing) {
    AcquisitionState s;
    s.ChannelOnA = false;
    s.ChannelOnB = false;
    s.VoltsA.fill(1.5);
    s.VoltsB.fill(2.5);
    Frame raw;
    raw.fill(0x42);
    s.ConvertFrame(raw);
    EXPECT_EQ(s.SampleCount, 512);
    for (std::size_t i = 0; i < kMaxSampleCount; ++i) {
        ASSERT_EQ(s.VoltsA[i], 1.5);
        ASSERT_EQ(s.VoltsB[i], 2.5);
    }
}

// The rate is 24 MHz over a truncated integer divider, halved when both channels are on. For 7000
// Hz the divider is 24e6/7000 = 3428.57, truncated to 3428, which gives 7001.17 Hz. A request of 0
// or one above the clock yields the clock itself, so 0 with both channels on gives 12 MHz.
TEST(SetSampleRate, DividesTheClockAndHalvesForTwoChannels) {
    struct Case {
        double requested;
        bool both;
        double rate;
    } cases[] = {
        {10000, true, 5000}, {10000, false, 10000}, {7000, false, 24e6 / 3428}, // the divider is truncated
        {1e6, true, 500000}, {30e6, false, 24e6}, // above the clock: the clock itself, not a division by zero
        {0, true, 12e6},
    };
    for (const Case& c : cases) {
        AcquisitionState s;
        s.ChannelOnB = c.both;
        s.SetSampleRate(c.requested);
        // Exact equality holds because the expected values are computed with the same divisions.
        EXPECT_EQ(s.SampleRate, c.rate) << c.requested;
        EXPECT_EQ(s.SamplePeriod, 1.0 / c.rate) << c.requested;
    }
    // The channel flags keep their defaults here. The expected 0.0002 s is 1/5000, the halved rate
    // that the table gives for 10 kHz with both channels on.
    AcquisitionState s;
    s.SetSampleRate(10000);
    EXPECT_EQ(s.SamplePeriod, 0.0002);
}

// The waveform is chosen so that it crosses zero rising at sample position firstCrossing. A
// fractional value keeps every sample off exactly zero, for example 0.25 with a period of 100.
std::vector<double> sine(std::size_t n, double periodSamples, double firstCrossing, double amplitude = 1.0) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = amplitude * std::sin(2 * std::numbers::pi * (i - firstCrossing) / periodSamples);
    return v;
}

// At 100000 Hz a 100-sample period is 1000 Hz. Uv is the RMS of the AC part, 2/√2. Umax and Umin
// miss ±2 slightly because no sample lands on a peak.
TEST(CalcSignalParams, LevelsOfASine) {
    const auto v = sine(1000, 100, 0.25, 2.0); // ten whole periods
    const TSignalParams p = CalcSignalParams(v, 100000);
    EXPECT_NEAR(p.Uc, 0.0, 1e-12);
    EXPECT_NEAR(p.Uv, 2.0 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(p.Umax, 2.0, 1e-3);
    EXPECT_NEAR(p.Umin, -2.0, 1e-3);
    EXPECT_NEAR(p.F, 1000.0, 1.0);
}

TEST(CalcSignalParams, ConstantHasNoAcLevelAndNoFrequency) {
    const std::vector<double> v(512, -0.515);
    const TSignalParams p = CalcSignalParams(v, 5000);
    EXPECT_EQ(p.Uc, -0.515);
    EXPECT_EQ(p.Uv, 0.0);
    EXPECT_EQ(p.Umax, -0.515);
    EXPECT_EQ(p.Umin, -0.515);
    EXPECT_EQ(p.F, 0.0);
}

TEST(CalcSignalParams, FrequencyNeedsFourToFourHundredNinetyNineIntervals) {
    struct Case {
        const char* name;
        double period;
        std::size_t n;
        double rate;
        double f;
    } cases[] = {
        {"two periods: 4 crossings, 3 intervals", 500, 1000, 10000, 0},
        {"two and a half periods: 5 crossings", 400, 1000, 10000, 25},
        {"crossings every 2 samples: over 499 intervals", 4, 1024, 100000, 0},
        {"crossings every 2.5 samples: about 408 intervals", 5, 1024, 100000, 20000},
    };
    for (const Case& c : cases) {
        const TSignalParams p = CalcSignalParams(sine(c.n, c.period, 10.25), c.rate);
        if (c.f == 0)
            EXPECT_EQ(p.F, 0.0) << c.name;
        else
            EXPECT_NEAR(p.F, c.f, c.f * 0.01) << c.name;
    }
}

TEST(CalcSignalParams, AsymmetricSquareWaveAveragesWholePeriods) {
    // 500 Hz at 30 % duty: high and low half periods differ, so an average over an odd number of
    // them is biased towards one of the two.
    struct Case {
        double rate;
        std::size_t n;
        double phase; // samples
    } cases[] = {
        {5000, 512, 0},  {5000, 512, 3.3},  {50000, 512, 0},     {50000, 512, 17.6},
        {25000, 256, 5}, {50000, 1024, 41}, {100000, 1024, 2.5},
    };
    for (const Case& c : cases) {
        // The period in samples is rate/500. At 5000 Hz it is 10 samples, high for the first 3, so
        // 512 samples hold 51.2 periods. At 100000 Hz it is 200 samples, and 1024 samples hold
        // only 5.12 periods.
        const double period = c.rate / 500.0;
        std::vector<double> v(c.n);
        for (std::size_t i = 0; i < c.n; ++i)
            v[i] = std::fmod(static_cast<double>(i) + c.phase, period) < 0.3 * period ? 2.0 : 0.0;
        EXPECT_NEAR(CalcSignalParams(v, c.rate).F, 500.0, 500.0 * 0.005) << c.rate << " Hz, " << c.n << " samples";
    }
}

TEST(CalcSignalParams, CrossingsWithin12_5MicrosecondsAreBounce) {
    // 10 kHz square wave at 1 MHz: 100 samples per period, and every rising edge bounces back
    // for one sample two samples later.
    std::vector<double> v(1000);
    // High while i mod 100 lies in 70..99 or 0..19, so each rising edge is at i ≡ 70.
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = (i + 30) % 100 < 50 ? 1.0 : -1.0;
    // Sample 72 drops back for one sample, 2 µs after the edge at 1 MHz, well inside the 12.5 µs
    // window.
    for (std::size_t i = 72; i < v.size(); i += 100)
        v[i] = -1.0;
    // At 40 kHz the same 100-sample period is 400 Hz. The extra crossings push F more than 20 %
    // above it.
    EXPECT_NEAR(CalcSignalParams(v, 1e6).F, 10000, 100);
    // At 40 kHz the same bounce lies 50 us away and counts as a crossing of its own.
    EXPECT_GT(CalcSignalParams(v, 40000).F, 400 * 1.2);
}

// With no samples there is nothing to divide by, and every result stays 0.
TEST(CalcSignalParams, EmptyFrameGivesZeros) {
    const TSignalParams p = CalcSignalParams(std::span<const double>(), 5000);
    EXPECT_EQ(p.Uc, 0.0);
    EXPECT_EQ(p.F, 0.0);
}

TEST(AcquisitionState, ParametersAndSpectrumUseOnlyTheValidSamples) {
    AcquisitionState s;
    // Only the first 256 entries are valid. The 1000.0 values beyond them would dominate any level
    // or spectrum that read them.
    s.SampleCount = 256;
    s.VoltsA.fill(1000.0);
    std::fill_n(s.VoltsA.begin(), 256, 0.25);
    const TSignalParams p = s.CalcSignalParams(s.VoltsA);
    EXPECT_EQ(p.Uc, 0.25);
    EXPECT_EQ(p.Umax, 0.25);

    // The spectrum is written back into VoltsA over the valid length only. Entry 256 keeps its
    // 1000.0 and bin 0 reflects just the 0.25 level.
    s.ProcessSpectrum(s.VoltsA, TFreqResponse{}, kWindowRectangular, false, false);
    EXPECT_NEAR(s.VoltsA[0], 0.25 * 16 * kSpectrumScale256 / 2, 1e-12);
    EXPECT_EQ(s.VoltsA[256], 1000.0);
}

// ByteToBin puts a dot between the two nibbles when asked. BinToByte trims spaces, reads "" as 0
// and counts an unknown character as a 0 digit, so "1x1" gives 5. Its 33 ones wrap to −1.
// HexToByte is case-insensitive, and G, one past F, gives 16.
TEST(TextHelpers, BinaryAndHexadecimalBytes) {
    EXPECT_EQ(ByteToBin(0x5C, true), "0101.1100");
    EXPECT_EQ(ByteToBin(0x5C, false), "01011100");
    EXPECT_EQ(ByteToBin(0x00, true), "0000.0000");
    EXPECT_EQ(ByteToBin(0xFF, false), "11111111");

    struct Case {
        const char* text;
        int value;
    };
    for (const Case& c : {Case{"  101  ", 5}, Case{"", 0}, Case{"11111111", 255}, Case{"1x1", 5},
                          Case{"111111111111111111111111111111111", -1}}) // wraps, no overflow
        EXPECT_EQ(BinToByte(c.text), c.value) << c.text;
    for (const Case& c : {Case{"ff", 255}, Case{"FF", 255}, Case{"1A", 26}, Case{" 0f ", 15}, Case{"", 0},
                          Case{"G", 16}}) // outside 0..9, A..F: a meaningless digit, no error
        EXPECT_EQ(HexToByte(c.text), c.value) << c.text;
}

} // namespace
} // namespace tralvex
