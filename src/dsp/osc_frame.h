#pragma once
// The oscilloscope's capture chain without the window: the configuration it sends (rate from the
// time/div Tag, latched period and count, dividers, trigger code), the processing of a received
// frame (drop check, parameters before or after processing, wavelet smoothing, filtering by the
// channel's response) and the trace points as the chart draws them. The oscilloscope page and
// the command-line companion both call these.

#include "freq_response.h"
#include "usb_cmd.h"
#include "usb_math.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tralvex {

// Wavelet smoothing of one channel; level 0 means none.
struct SmoothingChoice {
    int level = 0;
    int order = 4;
};
// The smoothing menu's four items: 0 none, 1 minimal, 2 medium, 3 (or any other value) maximal.
SmoothingChoice SmoothingForLevel(int level);

struct OscTriggerChoice {
    bool sourceA = true;
    bool rising = true;
    double levelVolts = 0.0;
};

struct OscSendSettings {
    int timeDivTag = 100;   // per-channel sample period in us with one channel (twice with two)
    bool rangeX10A = false; // the 1/2 divider (ranges of 2 V and below)
    bool rangeX10B = false;
    std::optional<OscTriggerChoice> trigger; // none: free run
};

// SampleCount and SamplePeriod at the moment of the send, so a frame taken with other settings
// can be recognised.
struct OscCaptureLatch {
    double CapturePeriod = 0.0;
    std::uint16_t CaptureCount = 0;
};

// Sets the rate from the Tag, latches period, count and dividers into the state and the latch,
// and returns the capture command (the trigger code uses the source channel's calibration pair
// for the divider just latched).
CommandBytes BuildOscCapture(AcquisitionState& st, const OscSendSettings& settings, OscCaptureLatch& latch);

struct OscProcessing {
    SmoothingChoice smoothA, smoothB;
    bool paramsAfter = false; // parameters of the processed trace rather than of the raw one
    bool filterA = false;     // filter with the channel's response when it has two points or more
    bool filterB = false;
};

// Converts `raw` when given (a loaded file passes none), drops the frame when its count or
// period no longer match the latch (returns false, nothing changed but the conversion), then
// computes parameters, smooths and filters each channel that is on.
bool ProcessOscSamples(AcquisitionState& st, const Frame* raw, const OscCaptureLatch& latch,
                       const OscProcessing& processing, const FreqResponses& responses);

// 1e6 (axis in microseconds) for Tags up to 50, else 1e3 (milliseconds).
double OscTimeUnitFactor(int timeDivTag);

struct TracePoints {
    std::vector<double> x, y;
};
// The points of a channel's trace: sample i at i x period x unit; channel B, when A is on too,
// half a period later and one point shorter, so it stays inside the axis. Empty when the
// channel is off.
TracePoints OscTrace(const AcquisitionState& st, const OscCaptureLatch& latch, int timeDivTag, bool channelA);

} // namespace tralvex
