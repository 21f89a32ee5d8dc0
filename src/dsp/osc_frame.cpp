/*
 * Drives the oscilloscope's capture and processing. BuildOscCapture sets the rate and latches
 * period and count. ProcessOscSamples rejects frames that no longer match the latch. For each
 * enabled channel it then takes parameters, wavelet-smooths the valid samples and filters by the
 * response. OscTrace turns the volts into x/y points in the axis unit.
 */
#include "osc_frame.h"

#include "wavelet.h"

#include <algorithm>

namespace tralvex {

SmoothingChoice SmoothingForLevel(int level) {
    switch (level) {
    case 0:
        // Each pair is {level, order}; levels 2 and up use order 5.
        return {0, 4};
    case 1:
        return {1, 4};
    case 2:
        return {2, 5};
    default:
        return {3, 5};
    }
}

CommandBytes BuildOscCapture(AcquisitionState& st, const OscSendSettings& settings, OscCaptureLatch& latch) {
    // Tag 100 gives 10 000 samples per second. The period is read back after SetSampleRate, so the
    // latch holds the value the state settled on.
    st.SetSampleRate(1'000'000.0 / settings.timeDivTag);
    latch.CapturePeriod = st.SamplePeriod;
    latch.CaptureCount = st.SampleCount;
    st.RangeX10A = settings.rangeX10A;
    st.RangeX10B = settings.rangeX10B;
    AnalogCaptureSettings capture{st.ChannelOnA, st.ChannelOnB, st.RangeX10A, st.RangeX10B, st.SampleRate};
    std::optional<AnalogTrigger> trigger;
    if (settings.trigger) {
        const OscTriggerChoice& t = *settings.trigger;
        // The source channel's calibration pair for the divider just set sits at at and at + 1.
        int at = CalibrationIndex(t.sourceA, t.sourceA ? st.RangeX10A : st.RangeX10B);
        trigger = AnalogTrigger{t.sourceA, t.rising,
                                TriggerCode(t.levelVolts, st.CalibrationTable[at], st.CalibrationTable[at + 1])};
    }
    return AnalogCaptureFrame(capture, trigger);
}

namespace {
void processChannel(AcquisitionState& st, SampleArray& volts, TSignalParams& params, const SmoothingChoice& smooth,
                    bool filter, const TFreqResponse& response, bool paramsAfter) {
    if (!paramsAfter)
        params = st.CalcSignalParams(volts);
    if (smooth.level > 0) {
        // Only valid samples are smoothed, through a copy; if WaveletSmooth returns fewer values,
        // the rest keep their old values.
        auto valid = st.valid(volts);
        TVector copy(valid.begin(), valid.end());
        TVector smoothed = WaveletSmooth(copy, smooth.order, smooth.level);
        std::copy_n(smoothed.begin(), std::min(smoothed.size(), valid.size()), valid.begin());
    }
    // A response with fewer than two points is skipped even when filtering is on.
    if (filter && response.InUse())
        st.ProcessSpectrum(volts, response, kWindowRectangular, true, true);
    if (paramsAfter)
        params = st.CalcSignalParams(volts);
}
} // namespace

bool ProcessOscSamples(AcquisitionState& st, const Frame* raw, const OscCaptureLatch& latch,
                       const OscProcessing& processing, const FreqResponses& responses) {
    if (raw)
        st.ConvertFrame(*raw);
    // A frame captured before the count or period changed is rejected here.
    if (st.SampleCount != latch.CaptureCount || st.SamplePeriod != latch.CapturePeriod)
        return false;
    if (st.ChannelOnA)
        processChannel(st, st.VoltsA, st.SignalParamsA, processing.smoothA, processing.filterA, responses.ResponseA,
                       processing.paramsAfter);
    if (st.ChannelOnB)
        processChannel(st, st.VoltsB, st.SignalParamsB, processing.smoothB, processing.filterB, responses.ResponseB,
                       processing.paramsAfter);
    return true;
}

double OscTimeUnitFactor(int timeDivTag) {
    // Tag 50 gives microseconds; Tag 100 gives milliseconds.
    return timeDivTag <= 50 ? 1e6 : 1e3;
}

TracePoints OscTrace(const AcquisitionState& st, const OscCaptureLatch& latch, int timeDivTag, bool channelA) {
    TracePoints t;
    bool on = channelA ? st.ChannelOnA : st.ChannelOnB;
    if (!on)
        return t;
    const SampleArray& volts = channelA ? st.VoltsA : st.VoltsB;
    const double period = latch.CapturePeriod;
    const double unit = OscTimeUnitFactor(timeDivTag);
    // With 1000 samples, B gets 999 points and the last lies at 998.5 periods.
    bool shifted = !channelA && st.ChannelOnA;
    std::size_t count = st.SampleCount;
    if (shifted && count > 0)
        --count;
    t.x.resize(count);
    t.y.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Time first, then the unit: the time axis computes its end the same way, so the last
        // point lies exactly on it.
        t.x[i] = (static_cast<double>(i) + (shifted ? 0.5 : 0.0)) * period * unit;
        t.y[i] = volts[i];
    }
    return t;
}

} // namespace tralvex
