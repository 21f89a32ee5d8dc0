/*
 * Builds the spectrum capture and turns its frames into spectra; BuildSpectrumCapture records the
 * rate in the latch when the command goes out, and ProcessSpectrumSamples checks that rate before
 * touching either channel.
 */
#include "fft_frame.h"

#include <algorithm>

namespace tralvex {

CommandBytes BuildSpectrumCapture(AcquisitionState& st, bool rangeX10A, bool rangeX10B, SpectrumLatch& latch) {
    latch.SpectrumSampleRate = st.SampleRate;
    latch.CaptureCount = st.SampleCount;
    st.RangeX10A = rangeX10A;
    st.RangeX10B = rangeX10B;
    // With no trigger the capture runs free; the dividers are stored in the state first so the
    // frame is built from them.
    return AnalogCaptureFrame({st.ChannelOnA, st.ChannelOnB, st.RangeX10A, st.RangeX10B, st.SampleRate}, std::nullopt);
}

bool ProcessSpectrumSamples(AcquisitionState& st, const Frame* raw, const SpectrumLatch& latch,
                            const SpectrumProcessing& processing, const FreqResponses& responses, bool transform,
                            SampleArray& spectrumA, SampleArray& spectrumB) {
    if (raw)
        st.ConvertFrame(*raw);
    // Only the rate is compared; the latched CaptureCount is not checked here.
    if (st.SampleRate != latch.SpectrumSampleRate)
        return false;
    // 1024 samples give 512 lines copied out.
    std::size_t lines = st.SampleCount / 2;
    auto channel = [&](SampleArray& volts, TSignalParams& params, bool weight, const TFreqResponse& response,
                       SampleArray& spectrum) {
        // Parameters come from the time signal before ProcessSpectrum replaces volts with its
        // spectrum.
        params = st.CalcSignalParams(volts);
        if (transform)
            st.ProcessSpectrum(volts, response, processing.window, weight, false);
        std::copy_n(volts.begin(), lines, spectrum.begin());
    };
    if (st.ChannelOnA)
        channel(st.VoltsA, st.SignalParamsA, processing.weightA, responses.ResponseA, spectrumA);
    if (st.ChannelOnB)
        channel(st.VoltsB, st.SignalParamsB, processing.weightB, responses.ResponseB, spectrumB);
    return true;
}

} // namespace tralvex
