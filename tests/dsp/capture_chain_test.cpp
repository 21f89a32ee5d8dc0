/*
 * Tests capture commands and frame processing. Building a command stores the capture settings in a
 * latch, and processing drops a frame whose state no longer matches that latch. Other cases cover
 * trace timing, parameters measured before or after smoothing, and recorder averaging across frame
 * boundaries.
 */
#include "fft_frame.h"
#include "osc_frame.h"
#include "recorder_points.h"

#include <gtest/gtest.h>

#include <numeric>

namespace tralvex {
namespace {

TEST(OscFrame, SendLatchesAndCarriesTheTriggerCode) {
    AcquisitionState st;
    OscCaptureLatch latch;
    OscSendSettings s;
    s.timeDivTag = 100;
    s.trigger = OscTriggerChoice{true, true, 0.0};
    CommandBytes f = BuildOscCapture(st, s, latch);
    // Both channels, 10-bit: 256 samples every 200 us; level 0 V on the built-in 1/20 pair.
    EXPECT_EQ(latch.CaptureCount, 256);
    EXPECT_DOUBLE_EQ(latch.CapturePeriod, 0.0002);
    EXPECT_EQ(f, (CommandBytes{0x06, 0x0B, 0x0A, 0x03, 0xE8, 0x21, 0x7D, 0x2E, 0x0A}));
}

TEST(OscFrame, FrameTakenWithOtherSettingsIsDropped) {
    AcquisitionState st;
    OscCaptureLatch latch;
    BuildOscCapture(st, {}, latch);
    Frame raw{};
    EXPECT_TRUE(ProcessOscSamples(st, &raw, latch, {}, FreqResponses{}));
    st.ChannelOnB = false; // the channel set changed while the frame was on its way
    // The latch still records both channels, so the frame no longer matches and is refused.
    EXPECT_FALSE(ProcessOscSamples(st, &raw, latch, {}, FreqResponses{}));
}

TEST(OscFrame, ChannelBIsDrawnHalfAPeriodLateAndOnePointShorter) {
    AcquisitionState st;
    OscCaptureLatch latch;
    BuildOscCapture(st, {}, latch);
    TracePoints a = OscTrace(st, latch, 100, true);
    // B starts at 0.1 ms, half of A's 0.2 ms period, and so has one point fewer than A's 256.
    TracePoints b = OscTrace(st, latch, 100, false);
    ASSERT_EQ(a.x.size(), 256u);
    ASSERT_EQ(b.x.size(), 255u);
    EXPECT_DOUBLE_EQ(a.x[1], 0.2); // ms
    EXPECT_DOUBLE_EQ(b.x[0], 0.1);
    st.ChannelOnA = false;
    // When B is shown alone it gets all 256 points, and A's trace is empty.
    EXPECT_EQ(OscTrace(st, latch, 100, false).x.size(), 256u);
    EXPECT_TRUE(OscTrace(st, latch, 100, true).x.empty());
    EXPECT_EQ(OscTimeUnitFactor(50), 1e6);
    EXPECT_EQ(OscTimeUnitFactor(100), 1e3);
}

TEST(OscFrame, ParametersBeforeOrAfterSmoothing) {
    AcquisitionState st;
    st.ChannelOnB = false;
    OscCaptureLatch latch;
    BuildOscCapture(st, {}, latch);
    // A noisy step: smoothing lowers the AC level.
    for (std::size_t i = 0; i < st.SampleCount; ++i)
        st.VoltsA[i] = (i < st.SampleCount / 2 ? 1.0 : -1.0) + ((i % 2) ? 0.3 : -0.3);
    SampleArray original = st.VoltsA;
    OscProcessing before;
    before.smoothA = SmoothingForLevel(2);
    ASSERT_TRUE(ProcessOscSamples(st, nullptr, latch, before, FreqResponses{}));
    // Saved before the samples are restored, so both runs start from the same input.
    double rawUv = st.SignalParamsA.Uv;
    st.VoltsA = original;
    OscProcessing after = before;
    after.paramsAfter = true;
    ASSERT_TRUE(ProcessOscSamples(st, nullptr, latch, after, FreqResponses{}));
    EXPECT_LT(st.SignalParamsA.Uv, rawUv - 0.01);
    EXPECT_EQ(SmoothingForLevel(2).order, 5);
    // Asking for level 7 comes back as level 3.
    EXPECT_EQ(SmoothingForLevel(7).level, 3);
}

TEST(SpectrumFrame, FrameAtAnotherRateIsDropped) {
    AcquisitionState st;
    st.SetSampleRate(10000);
    SpectrumLatch latch;
    CommandBytes f = BuildSpectrumCapture(st, true, false, latch);
    // Byte 5 of the command is expected to be zero when the capture is untriggered.
    EXPECT_EQ(f[5], 0); // never triggered
    SampleArray a{}, b{};
    Frame raw{};
    EXPECT_TRUE(ProcessSpectrumSamples(st, &raw, latch, {}, FreqResponses{}, true, a, b));
    st.SetSampleRate(20000);
    // Only the sample rate changed, yet the frame is refused.
    EXPECT_FALSE(ProcessSpectrumSamples(st, &raw, latch, {}, FreqResponses{}, true, a, b));
}

TEST(RecorderPoints, PartialMeanCarriesIntoTheNextFrame) {
    RecorderAveraging averaging(100);
    std::vector<double> frame(256);
    std::iota(frame.begin(), frame.end(), 0.0);
    std::vector<double> points;
    averaging.add(frame, points);
    // 256 samples give two 100-sample means, and 56 samples carry over.
    EXPECT_EQ(points.size(), 2u);
    averaging.add(frame, points); // 56 left over + 256 = 312: three more points
    ASSERT_EQ(points.size(), 5u);
    // The mean of samples 0 to 99 is 49.5.
    EXPECT_DOUBLE_EQ(points[0], 49.5);
    // The third point spans samples 200..255 of the first frame and 0..43 of the second.
    double sum = 0;
    for (int v = 200; v < 256; ++v)
        sum += v;
    for (int v = 0; v < 44; ++v)
        sum += v;
    EXPECT_DOUBLE_EQ(points[2], sum / 100);
    EXPECT_DOUBLE_EQ(averaging.pointPeriod(), 1.0);

    RecorderAveraging every(1);
    std::vector<double> all;
    every.add(frame, all);
    // With one sample per point, the samples pass through unchanged.
    EXPECT_EQ(all, frame);
}

} // namespace
} // namespace tralvex
