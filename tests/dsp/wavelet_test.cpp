/*
 * Checks the wavelet routines on random, constant and sine signals. The stored filter per order
 * has 2·order taps, and WaveletFilters scales it by √2. WaveletDecompose splits a signal into one
 * detail vector per level plus an approximation, and WaveletReconstruct must rebuild the signal
 * from them. WaveletSmooth must equal WaveletDenoise of the same decomposition and act as a low
 * pass. Bad input must raise a UserError whose text is the user message.
 */
#include "user_error.h"
#include "wavelet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>

namespace tralvex {
namespace {

// The fixed seed makes every run see the same samples, so failures repeat.
TVector randomSignal(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    TVector v(n);
    for (double& x : v)
        x = dist(rng);
    return v;
}

// A size mismatch is reported as a test failure. The comparison then runs over the shorter length
// only.
double maxDifference(const TVector& a, const TVector& b) {
    EXPECT_EQ(a.size(), b.size());
    double m = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        m = std::max(m, std::fabs(a[i] - b[i]));
    return m;
}

// Whether every level's input, padded to even length, is at least as long as the filter.
bool fits(std::size_t n, int order, int levels) {
    // For example, 9 samples with order 5 (10 taps) pad to 10, which fits, and halve to 5. The
    // next level pads 5 to 6, which is under 10, so it fails.
    for (int level = 0; level < levels; ++level) {
        n += n % 2;
        if (n < 2u * order)
            return false;
        n /= 2;
    }
    return true;
}

// Only UserError is caught and its what() text returned. Any other exception escapes and fails the
// test. If nothing is thrown the result is "(no error)".
std::string errorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const UserError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(WaveletFilters, StoredValuesAndTheirScaling) {
    const double db2[] = {0.34150635094622, 0.59150635094587, 0.15849364905378, -0.09150635094587};
    ASSERT_EQ(WaveletFilterStored(2).size(), 4u);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(WaveletFilterStored(2)[k], db2[k]);
    EXPECT_EQ(WaveletFilterStored(1)[0], 0.5);
    EXPECT_EQ(WaveletFilterStored(4)[0], 0.16290171402562);
    EXPECT_EQ(WaveletFilterStored(4)[1], 0.50547285754565);
    EXPECT_EQ(WaveletFilterStored(4)[7], -0.00749349466513);
    EXPECT_EQ(WaveletFilterStored(10)[0], 0.0188585787964);
    EXPECT_EQ(WaveletFilterStored(10)[19], -0.00000937920789);

    // The scaled taps must sum to √2 and their squares to 1. The looser 1e-10 on the squares
    // allows for the rounded stored digits.
    for (int order = 1; order <= kMaxWaveletOrder; ++order) {
        const TVector& h = WaveletFilters(order);
        ASSERT_EQ(h.size(), 2u * order);
        double sum = 0, squares = 0;
        for (std::size_t k = 0; k < h.size(); ++k) {
            // Exact equality requires the scaling to be nothing but a multiplication by √2.
            EXPECT_EQ(h[k], WaveletFilterStored(order)[k] * std::numbers::sqrt2);
            sum += h[k];
            squares += h[k] * h[k];
        }
        EXPECT_NEAR(sum, std::numbers::sqrt2, 1e-12) << order;
        EXPECT_NEAR(squares, 1.0, 1e-10) << order;
    }
}

TEST(Wavelet, ReconstructionWithDetailsReturnsTheSignal) {
    const TVector x = randomSignal(1023, 1);
    const TDecomposition d = WaveletDecompose(x, 10, 3);
    EXPECT_EQ(d.Order, 10);
    EXPECT_EQ(d.SignalLength, 1023);
    ASSERT_EQ(d.Details.size(), 3u);
    // 1023 samples pad to 1024 and halve to 512, then to 256 and 128. The approximation has the
    // length of the last detail. SignalLength keeps 1023 so reconstruction can trim the padding.
    EXPECT_EQ(d.Details[0].size(), 512u);
    EXPECT_EQ(d.Details[1].size(), 256u);
    EXPECT_EQ(d.Details[2].size(), 128u);
    EXPECT_EQ(d.Approximation.size(), 128u);
    EXPECT_LT(maxDifference(WaveletReconstruct(d), x), 1e-10);

    // Every order, even and odd lengths, odd lengths appearing at deeper levels too (1001 -> 501
    // -> 251).
    for (int order = 1; order <= kMaxWaveletOrder; ++order) {
        for (std::size_t n : {64u, 255u, 1001u, 1024u}) {
            const TVector s = randomSignal(n, static_cast<unsigned>(order * 1000 + n));
            // Zero levels means no split at all, and reconstruction must still return the signal.
            for (int levels : {0, 1, 3}) {
                // Combinations whose padded lengths fall below the filter length would throw and
                // are skipped.
                if (!fits(n, order, levels))
                    continue;
                EXPECT_LT(maxDifference(WaveletReconstruct(WaveletDecompose(s, order, levels)), s), 1e-9)
                    << "order " << order << " length " << n << " levels " << levels;
            }
        }
    }
}

TEST(Wavelet, SmoothingKeepsLengthAndConstants) {
    for (int order = 1; order <= kMaxWaveletOrder; ++order) {
        for (std::size_t n : {1024u, 777u}) {
            // The length is kept even for 777, whose padding must be trimmed again.
            for (int levels = 1; levels <= 3; ++levels) {
                const TVector constant(n, -0.515);
                const TVector smooth = WaveletSmooth(constant, order, levels);
                ASSERT_EQ(smooth.size(), n);
                EXPECT_LT(maxDifference(smooth, constant), 1e-10) // the stored digits of db9 are the coarsest
                    << "order " << order << " length " << n << " levels " << levels;
            }
        }
    }
}

TEST(Wavelet, SmoothIsDenoiseOfTheDecomposition) {
    for (int order : {1, 4, 5, 10}) {
        for (std::size_t n : {256u, 511u, 1024u}) {
            const TVector s = randomSignal(n, static_cast<unsigned>(n + order));
            for (int levels = 1; levels <= 3; ++levels) {
                const TDecomposition d = WaveletDecompose(s, order, levels);
                const TVector denoised = WaveletDenoise(d);
                const TVector smooth = WaveletSmooth(s, order, levels);
                ASSERT_EQ(smooth.size(), denoised.size());
                // Exact equality, not nearness, requires both routes to do the same arithmetic.
                for (std::size_t i = 0; i < n; ++i)
                    ASSERT_EQ(smooth[i], denoised[i]) << order << " " << n << " " << levels << " " << i;
                // The decomposition keeps its details.
                EXPECT_LT(maxDifference(WaveletReconstruct(d), s), 1e-9);
            }
        }
    }
}

TEST(Wavelet, SmoothingIsALowPass) {
    auto sine = [](double cyclesPerSample) {
        TVector v(1024);
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = std::sin(2 * std::numbers::pi * cyclesPerSample * i + 0.3);
        return v;
    };
    // One level keeps roughly the lower half of the band, three levels the lowest eighth.
    const TVector slow = sine(10.0 / 1024);
    EXPECT_LT(maxDifference(WaveletSmooth(slow, 5, 1), slow), 1e-3);
    EXPECT_LT(maxDifference(WaveletSmooth(slow, 5, 3), slow), 2e-2);
    EXPECT_LT(maxDifference(WaveletSmooth(sine(461.0 / 1024), 4, 1), TVector(1024, 0.0)), 0.05);
    EXPECT_LT(maxDifference(WaveletSmooth(sine(205.0 / 1024), 5, 3), TVector(1024, 0.0)), 0.05);
}

TEST(Wavelet, ErrorsCarryTheUserTexts) {
    const std::string tooShort = "Длина сигнала не может быть меньше длины фильтра";
    const std::string badOrder = "Недопустимый порядок вейвлета";
    const std::string badLength = "Длина восстановленного сигнала не соответствует исходному";

    EXPECT_EQ(errorText([] { WaveletDecompose(TVector(8, 1.0), 5, 1); }), tooShort);
    EXPECT_EQ(errorText([] { WaveletSmooth(TVector(8, 1.0), 5, 1); }), tooShort);
    // An empty signal is reported as too short, not as some other error.
    EXPECT_EQ(errorText([] { WaveletSmooth(TVector(), 1, 1); }), tooShort);
    // 9 samples are padded to 10, which a 10-tap filter fits; the second level (5) no longer does.
    EXPECT_EQ(WaveletSmooth(TVector(9, 1.0), 5, 1).size(), 9u);
    EXPECT_EQ(errorText([] { WaveletDecompose(TVector(9, 1.0), 5, 2); }), tooShort);

    // Orders 0, −1 and 11 are all rejected. WaveletSmooth checks the order even with zero levels.
    for (int order : {0, 11, -1}) {
        EXPECT_EQ(errorText([order] { WaveletDecompose(TVector(64, 1.0), order, 1); }), badOrder);
        EXPECT_EQ(errorText([order] { WaveletSmooth(TVector(64, 1.0), order, 0); }), badOrder);
        TDecomposition d = WaveletDecompose(TVector(64, 1.0), 2, 1);
        d.Order = order;
        // Reconstruct checks the order stored in the decomposition by itself.
        EXPECT_EQ(errorText([&d] { WaveletReconstruct(d); }), badOrder);
    }

    TDecomposition d = WaveletDecompose(randomSignal(100, 4), 3, 2);
    // A decomposition of 100 samples cannot yield 50, so the length check fires.
    d.SignalLength = 50;
    EXPECT_EQ(errorText([&d] { WaveletReconstruct(d); }), badLength);
}

TEST(Wavelet, SynthesisOfVectorsShorterThanTheFilterContinuesThemPeriodically) {
    // db10 overlaps nine entries; a two-entry vector is continued periodically instead of being
    // read before its start, so it gives what the same vector repeated gives.
    const TVector& h = WaveletFilters(10);
    const TVector a = {0.3, -1.2}, d = {0.7, 0.1};
    TVector longA, longD;
    for (int k = 0; k < 8; ++k) {
        longA.insert(longA.end(), a.begin(), a.end());
        longD.insert(longD.end(), d.begin(), d.end());
    }
    // For order 10, h has 20 taps. Two entries each give 2·2 = 4 outputs.
    const TVector shortResult = WaveletSynthesisStep(h, a, d, false);
    const TVector longResult = WaveletSynthesisStep(h, longA, longD, false);
    ASSERT_EQ(shortResult.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(shortResult[i], longResult[i], 1e-15) << i;
    // An empty detail is taken as zeros. With the last argument true, the result is one shorter: 3
    // instead of 4.
    EXPECT_EQ(WaveletSynthesisStep(h, a, TVector{}, true).size(), 3u); // missing detail counts as zeros
}

} // namespace
} // namespace tralvex
