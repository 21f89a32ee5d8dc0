#include "fft.h"
#include "usb_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <random>
#include <vector>

namespace tralvex {
namespace {

std::vector<double> tone(std::size_t n, double bin, double amplitude, double phase = 0.0) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = amplitude * std::sin(2 * std::numbers::pi * bin * i / n + phase);
    return v;
}

TFreqResponse response(std::initializer_list<ResponsePoint> points) {
    TFreqResponse r;
    for (const ResponsePoint& p : points)
        r.points[r.count++] = p;
    return r;
}

std::vector<double> spectrum(std::vector<double> v, FftWindowType window, const TFreqResponse& r = {},
                             bool weight = false, double rate = 10000) {
    ProcessSpectrum(v, rate, r, window, weight, false);
    return v;
}

std::vector<double> filtered(std::vector<double> v, const TFreqResponse& r, double rate) {
    ProcessSpectrum(v, rate, r, kWindowRectangular, true, true);
    return v;
}

TEST(ProcessSpectrum, AmplitudeOfAToneOnABinAndOfAConstant) {
    // The stored factors are 1/7.99, 1/11.3 and 1/15.98, a little below 2/sqrt(N).
    const auto bin8 = spectrum(tone(256, 8, 1.0), kWindowRectangular);
    EXPECT_NEAR(bin8[8], 1.00125, 1e-5);
    EXPECT_NEAR(bin8[8], 8 * kSpectrumScale256, 1e-12);
    for (std::size_t i = 0; i < 128; ++i)
        EXPECT_NEAR(bin8[i], i == 8 ? bin8[8] : 0.0, 1e-12) << i;
    EXPECT_NEAR(spectrum(std::vector<double>(256, 0.7), kWindowRectangular)[0], 0.70088, 1e-5);

    for (std::size_t n : {512u, 1024u}) {
        const double k = *SpectrumScale(n);
        EXPECT_NEAR(spectrum(tone(n, 30, 2.0), kWindowRectangular)[30], 2.0 * std::sqrt(n) / 2 * k, 1e-12);
        EXPECT_NEAR(spectrum(std::vector<double>(n, -0.3), kWindowRectangular)[0], 0.3 * std::sqrt(n) * k / 2, 1e-12);
    }
}

TEST(ProcessSpectrum, WindowReducesAToneOnABinByItsMean) {
    struct Case {
        int window;
        double mean;
    } cases[] = {{0, 1.0}, {1, 0.54}, {2, 0.5}, {3, 0.42}, {4, 0.35875}, {5, 1.0}, {255, 1.0}};
    const double rectangular = spectrum(tone(512, 20, 1.0, 0.3), kWindowRectangular)[20];
    for (const Case& c : cases) {
        const auto s = spectrum(tone(512, 20, 1.0, 0.3), static_cast<FftWindowType>(c.window));
        EXPECT_NEAR(s[20], rectangular * c.mean, 1e-12) << c.window;
    }
}

TEST(ProcessSpectrum, LineZeroIsTheMeanOfTheWindowedSamples) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> dist(-1.0, 2.0);
    std::vector<double> v(1024);
    for (double& x : v)
        x = dist(rng);
    std::vector<double> windowed = v;
    ApplyFftWindow(windowed, kWindowHann);
    double mean = 0;
    for (double x : windowed)
        mean += x;
    mean /= 1024;
    // Exactly the mean with a factor of 2/sqrt(N); the stored 1/15.98 is 0.125 % above it.
    EXPECT_NEAR(spectrum(v, kWindowHann)[0], mean * 16 / 15.98, 1e-12);
}

TEST(ProcessSpectrum, LengthsWithoutAFactorOrATransformChangeNothing) {
    const auto v = tone(128, 3, 1.0);
    EXPECT_EQ(spectrum(v, kWindowRectangular), v); // no amplitude factor for 128
    const auto odd = tone(300, 3, 1.0);
    EXPECT_EQ(filtered(odd, response({{0, 0}, {1e6, 0}}), 1000), odd); // no transform of 300 points
    // Filtering needs no factor: 128 points work.
    const auto out = filtered(v, response({{0, 2}, {1e6, 2}}), 1000);
    for (std::size_t i = 0; i < v.size(); ++i)
        EXPECT_NEAR(out[i], 2 * v[i], 1e-12);
}

TEST(ApplyResponse, GainIsInterpolatedAndHeldBeyondTheEndPoints) {
    // Lines of 20 points at 10 kHz are 500 Hz apart; (1 Hz, 1) - (1000 Hz, 0) holds 1 below its
    // first point and 0 above its last one.
    std::vector<double> data(20, 1.0);
    ApplyResponse(data, response({{1, 1}, {1000, 0}}), 10000, -1.0);
    EXPECT_EQ(data[0], 1.0);
    EXPECT_DOUBLE_EQ(data[1], 1 - 499.0 / 999.0);
    EXPECT_EQ(data[2], 0.0);
    for (std::size_t i = 3; i < 10; ++i)
        EXPECT_EQ(data[i], 0.0) << i;
    for (std::size_t i = 1; i < 10; ++i)
        EXPECT_EQ(data[20 - i], -data[i]) << i;
    EXPECT_EQ(data[10], 1.0); // half the sampling rate: neither weighted nor mirrored

    // A designed band: 1 Hz/0.5, 50 Hz/1.5, 100 Hz/0.5 seen at 2 kHz keeps 0.5 up to 1 kHz.
    std::vector<double> band(64, 1.0);
    ApplyResponse(band, response({{1, 0.5}, {50, 1.5}, {100, 0.5}}), 2000, 1.0);
    EXPECT_EQ(band[0], 0.5);
    for (std::size_t i = 4; i < 32; ++i)
        EXPECT_EQ(band[i], 0.5) << i;
}

TEST(ApplyResponse, SegmentsAreFoundForEveryLine) {
    // Gain = frequency / 1000 piecewise through several points, so every line checks its segment.
    std::vector<double> data(64, 1.0);
    ApplyResponse(data, response({{0, 0}, {700, 0.7}, {1500, 1.5}, {1600, 1.6}, {4000, 4.0}}), 6400, 1.0);
    for (std::size_t i = 0; i < 32; ++i)
        EXPECT_NEAR(data[i], i * 100 / 1000.0, 1e-12) << i;
}

TEST(ProcessSpectrum, FlatAndUnusedResponsesChangeNothing) {
    std::mt19937 rng(9);
    std::normal_distribution<double> dist(0.0, 1.0);
    std::vector<double> frame(512);
    for (double& x : frame)
        x = dist(rng);
    TFreqResponse single = response({{1, 5}});
    for (const TFreqResponse& r : {response({{1, 1}, {5000, 1}, {10000, 1}}), TFreqResponse{}, single}) {
        const auto out = filtered(frame, r, 10000);
        for (std::size_t i = 0; i < frame.size(); ++i)
            ASSERT_NEAR(out[i], frame[i], 1e-12) << int(r.count);
        const auto weighted = spectrum(frame, kWindowHann, r, true);
        const auto plain = spectrum(frame, kWindowHann);
        for (std::size_t i = 0; i < 256; ++i)
            ASSERT_EQ(weighted[i], plain[i]) << int(r.count) << " " << i;
    }
}

TEST(ProcessSpectrum, WeightingMultipliesEachLineByItsGain) {
    const TFreqResponse r = response({{0, 2}, {5000, 0}}); // gain 2 at DC falling to 0 at 5 kHz
    const auto plain = spectrum(tone(256, 40, 1.0), kWindowBlackman);
    const auto weighted = spectrum(tone(256, 40, 1.0), kWindowBlackman, r, true, 10000);
    for (std::size_t i = 0; i < 128; ++i) {
        const double f = i * 10000.0 / 256;
        EXPECT_NEAR(weighted[i], plain[i] * (2 - f * 2 / 5000), 1e-12) << i;
    }
}

TEST(ProcessSpectrum, LowPassRemovesTheUpperToneAndKeepsTheLower) {
    // 1024 points at 10 kHz: tones on lines 51 (498 Hz) and 307 (2998 Hz).
    const TFreqResponse lowPass = response({{1, 1}, {1000, 1}, {1001, 0}, {10000, 0}});
    const auto low = tone(1024, 51, 1.0, 0.4);
    const auto high = tone(1024, 307, 0.8, 1.1);
    std::vector<double> both(1024);
    for (std::size_t i = 0; i < both.size(); ++i)
        both[i] = low[i] + high[i] + 0.25;
    const auto out = filtered(both, lowPass, 10000);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], low[i] + 0.25, 1e-9) << i;
}

TEST(ProcessSpectrum, NegativeGainInvertsAComponent) {
    // At 10240 Hz and 1024 points line 200 is exactly 2000 Hz, where (1, 1)-(3000, -1) gives a
    // negative gain.
    const auto in = tone(1024, 200, 1.0, 0.2);
    const auto out = filtered(in, response({{1, 1}, {3000, -1}}), 10240);
    const double gain = 1 + 1999 * -2.0 / 2999;
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR(out[i], gain * in[i], 1e-9) << i;
}

TEST(ProcessSpectrum, LineAtHalfTheRatePassesUnweighted) {
    std::vector<double> frame(256);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = 0.5 + (i % 2 ? -1.0 : 1.0);
    const auto out = filtered(frame, response({{0, 0}, {20000, 0}}), 10000);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], i % 2 ? -1.0 : 1.0, 1e-12) << i;
}

TEST(ProcessSpectrum, TwoPointsAtOneFrequencyAreAStepNotADivisionByZero) {
    // Below 1000 Hz the left gain holds, from 1000 Hz on the right one; the lines below the first
    // point and above the last keep the end gains.
    const auto low = tone(1024, 51, 1.0);
    const auto high = tone(1024, 307, 1.0);
    std::vector<double> both(1024);
    for (std::size_t i = 0; i < both.size(); ++i)
        both[i] = low[i] + high[i];
    for (const TFreqResponse& r : {response({{1000, 1}, {1000, 0}}), response({{500, 1}, {1000, 1}, {1000, 0}}),
                                   response({{1000, 1}, {1000, 0}, {2000, 0}, {2000, 0}})}) {
        const auto out = filtered(both, r, 10000);
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(out[i], low[i], 1e-9) << int(r.count) << " " << i;
    }
}

TEST(ProcessSpectrum, CountBeyondTheArrayUsesTheStoredPoints) {
    // Every line lies at or above all points, so the search runs to the last segment, which
    // a corrupt count of 200 would place past the 99 stored points.
    TFreqResponse r;
    for (ResponsePoint& p : r.points)
        p = {0.0, 3.0};
    r.count = 200;
    const auto in = tone(256, 10, 1.0);
    const auto out = filtered(in, r, 10000);
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR(out[i], 3 * in[i], 1e-9) << i;
}

TEST(FreqResponses, TheDesignerEditsTheChosenChannelInPlace) {
    FreqResponses responses;
    responses.SetEditedChannel(false);
    responses.EditedResponse().count = 2;
    responses.EditedResponse().points[1] = {1000, 0.5};
    EXPECT_TRUE(responses.ResponseB.InUse());
    EXPECT_EQ(responses.ResponseB.points[1].gain, 0.5);
    EXPECT_FALSE(responses.ResponseA.InUse());
    responses.SetEditedChannel(true);
    EXPECT_EQ(&responses.EditedResponse(), &responses.ResponseA);
}

} // namespace
} // namespace tralvex
