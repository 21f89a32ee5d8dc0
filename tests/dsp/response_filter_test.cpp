// The oscilloscope chain with a channel's response: what the filter designer draws is what the
// next frame is filtered with.
#include "osc_frame.h"
#include "response_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tralvex {
namespace {

constexpr double kLowHz = 500.0;
constexpr double kHighHz = 3000.0;

// Channel A alone, 8 bits: 1024 samples at exactly 10 kHz.
struct OscFixture {
    AcquisitionState st;
    OscCaptureLatch latch;
    FreqResponses responses;

    OscFixture() {
        st.ChannelOnB = false;
        st.Adc8Bit = true;
        st.applySampleCountRule();
        st.SetSampleRate(10000.0);
        latch = {st.SamplePeriod, st.SampleCount};
        for (std::size_t i = 0; i < st.SampleCount; ++i)
            st.VoltsA[i] = low(i) + std::sin(2 * std::numbers::pi * kHighHz * static_cast<double>(i) / st.SampleRate);
    }
    double low(std::size_t i) const {
        return 0.8 * std::sin(2 * std::numbers::pi * kLowHz * static_cast<double>(i) / st.SampleRate);
    }
    // Amplitude of the component at hz, by projection on sine and cosine.
    double amplitude(double hz) const {
        double s = 0, c = 0;
        for (std::size_t i = 0; i < st.SampleCount; ++i) {
            double phase = 2 * std::numbers::pi * hz * static_cast<double>(i) / st.SampleRate;
            s += st.VoltsA[i] * std::sin(phase);
            c += st.VoltsA[i] * std::cos(phase);
        }
        return 2 * std::hypot(s, c) / st.SampleCount;
    }
    // RMS distance from the low sine over the middle half of the frame (the filter works
    // circularly, so the frame's ends ring where the sine does not fit it whole).
    double middleError() const {
        double sum = 0;
        std::size_t n = st.SampleCount;
        for (std::size_t i = n / 4; i < 3 * n / 4; ++i)
            sum += (st.VoltsA[i] - low(i)) * (st.VoltsA[i] - low(i));
        return std::sqrt(sum / static_cast<double>(n / 2));
    }
    bool process(bool filterA) {
        OscProcessing p;
        p.filterA = filterA;
        return ProcessOscSamples(st, nullptr, latch, p, responses);
    }
};

TEST(ResponseFilter, LowPassResponseRemovesTheThreeKilohertzComponent) {
    OscFixture f;
    ASSERT_DOUBLE_EQ(f.st.SampleRate, 10000.0);
    ASSERT_NEAR(f.amplitude(kHighHz), 1.0, 0.02);
    // The designer edits the channel's response in place: the default, then a step down at 1 kHz.
    f.responses.SetEditedChannel(true);
    TFreqResponse& r = f.responses.EditedResponse();
    ResetResponse(r);
    r.points[1] = {1000, 1};
    r.points[2] = {1001, 0};
    ASSERT_TRUE(InsertResponsePoint(r, 3, 10000, 0));

    ASSERT_TRUE(f.process(true));
    EXPECT_LT(f.amplitude(kHighHz), 0.01);
    EXPECT_NEAR(f.amplitude(kLowHz), 0.8, 0.02);
    EXPECT_LT(f.middleError(), 0.02);
}

TEST(ResponseFilter, UntickedOrFlatResponseLeavesTheFrame) {
    OscFixture off;
    ResetResponse(off.responses.ResponseA);
    off.responses.ResponseA.points[1].gain = 0; // would remove nearly everything
    SampleArray original = off.st.VoltsA;
    ASSERT_TRUE(off.process(false));
    EXPECT_EQ(off.st.VoltsA, original);

    // The default response the designer opens with: unity gain everywhere.
    OscFixture flat;
    ResetResponse(flat.responses.ResponseA);
    ASSERT_TRUE(flat.process(true));
    for (std::size_t i = 0; i < flat.st.SampleCount; ++i)
        ASSERT_NEAR(flat.st.VoltsA[i], original[i], 1e-9) << i;

    // A response with a single point is not in use.
    OscFixture single;
    single.responses.ResponseA.count = 1;
    single.responses.ResponseA.points[0] = {1, 0};
    ASSERT_TRUE(single.process(true));
    EXPECT_EQ(single.st.VoltsA, original);
}

} // namespace
} // namespace tralvex
