#pragma once
// The spectrum analyser's capture chain without the window: the free-running capture it sends at
// the selected rate, and the processing of a received frame into amplitude spectra (parameters
// of the time signal first, then window, transform and optional weighting by the response).

#include "freq_response.h"
#include "usb_cmd.h"
#include "usb_math.h"

#include <cstdint>

namespace tralvex {

// The rate and count at the moment of the send: a frame taken at another rate is dropped.
struct SpectrumLatch {
    double SpectrumSampleRate = 0.0;
    std::uint16_t CaptureCount = 0;
};

// Latches the state's current SampleRate and SampleCount and the dividers; never triggers.
CommandBytes BuildSpectrumCapture(AcquisitionState& st, bool rangeX10A, bool rangeX10B, SpectrumLatch& latch);

struct SpectrumProcessing {
    FftWindowType window = kWindowRectangular;
    bool weightA = false; // multiply the spectrum by the channel's response
    bool weightB = false;
};

// Converts `raw` when given, drops a frame taken at another rate (false), then computes each
// enabled channel's parameters and, when `transform` is set, its spectrum in place; the first
// SampleCount / 2 lines go to spectrumA / spectrumB. A loaded spectrum file passes no frame and
// transform = false: the arrays are taken as spectra as they stand.
bool ProcessSpectrumSamples(AcquisitionState& st, const Frame* raw, const SpectrumLatch& latch,
                            const SpectrumProcessing& processing, const FreqResponses& responses, bool transform,
                            SampleArray& spectrumA, SampleArray& spectrumB);

// Frequency of spectrum line i.
inline double SpectrumLineFrequency(const AcquisitionState& st, std::size_t i) {
    return static_cast<double>(i) * st.SampleRate / st.SampleCount;
}

} // namespace tralvex
