#pragma once
// The analogue acquisition state and the numeric toolbox every page uses: the sample-rate rule of
// the 24 MHz clock, raw frames to volts, signal parameters, the byte/text helpers of the tables,
// FFT windows, response weighting and the spectrum routine. ByteSwap16 and the calibration types
// come from usb_cmd.h and are available to every includer of this header.

#include "freq_response.h"
#include "usb_cmd.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tralvex {

inline constexpr std::size_t kMaxSampleCount = 1024;
inline constexpr double kAdcClockHz = 24'000'000.0;

using SampleArray = std::array<double, kMaxSampleCount>;

// Parameters of one channel's frame.
struct TSignalParams {
    double Uc = 0.0;   // mean, the DC level
    double Uv = 0.0;   // population standard deviation, the AC level
    double Umax = 0.0; // largest sample
    double Umin = 0.0; // smallest sample
    double F = 0.0;    // frequency in Hz, 0 when not determined
};

// Window of the spectrum; any value other than 1 .. 4 means no weighting (the spectrum page
// passes the item index of its window list).
enum FftWindowType : std::uint8_t {
    kWindowRectangular = 0,
    kWindowHamming = 1,
    kWindowHann = 2,
    kWindowBlackman = 3,
    kWindowBlackmanHarris = 4,
};

// What the spectrum page shows next to its window list, indexed by FftWindowType.
struct FftWindowInfo {
    double bandwidth3dB; // bins
    double bandwidth6dB; // bins
    double highestSideLobeDb;
    double fallOffDbPerOctave;
};
inline constexpr std::array<FftWindowInfo, 5> kFftWindowInfo = {{
    {0.89, 1.21, -12, 6},
    {1.30, 1.81, -43, 6},
    {1.44, 2.00, -32, 18},
    {1.68, 2.35, -58, 18},
    {1.90, 2.72, -92, 6},
}};

// The analogue acquisition state, one instance owned by the main window and passed by reference
// to the pages. The pages latch their settings into it before a capture; ConvertFrame fills the
// channel arrays from a copy of the received frame.
struct AcquisitionState {
    double SampleRate = 5000.0;      // Hz per channel, already halved when both channels are on
    double SamplePeriod = 0.0002;    // seconds, 1 / SampleRate
    std::uint16_t SampleCount = 256; // samples per enabled channel in one frame
    bool ChannelOnA = true;
    bool ChannelOnB = true;
    bool Adc8Bit = false;   // 8-bit samples; false means 10-bit
    bool RangeX10A = false; // channel A used the 1/2 divider in the capture being converted
    bool RangeX10B = false;
    SampleArray VoltsA{}; // the first SampleCount entries are valid
    SampleArray VoltsB{};
    CalibrationValues CalibrationTable = kBuiltInCalibration;
    TSignalParams SignalParamsA{};
    TSignalParams SignalParamsB{};

    // Rate and period from the requested rate, the 24 MHz clock and the channel flags.
    void SetSampleRate(double requestedHz);
    // 1024 samples with 8 bits, 512 with 10, halved when both channels are on.
    void applySampleCountRule();
    // The frame into VoltsA / VoltsB (the array of a channel that is off keeps its content).
    void ConvertFrame(const Frame& raw);

    // The first SampleCount entries of a channel array.
    std::span<double> valid(SampleArray& values) const;
    std::span<const double> valid(const SampleArray& values) const;

    TSignalParams CalcSignalParams(const SampleArray& values) const;
    void ProcessSpectrum(SampleArray& data, const TFreqResponse& response, FftWindowType window, bool weight,
                         bool filter) const;
};

// DC and AC level, extremes and the frequency from crossings of the mean level of values (all of
// it is the frame). A frequency needs at least four counted intervals and fewer than 500; it is
// averaged over an even number of them, so over whole periods.
TSignalParams CalcSignalParams(std::span<const double> values, double sampleRate);

// Eight "0"/"1" characters, most significant bit first; withDot puts a "." after the fourth.
std::string ByteToBin(std::uint8_t b, bool withDot);
// Binary text to a number: blanks at both ends are ignored, every character other than "1" counts
// as 0. Nothing is checked; the number wraps like a 32-bit integer.
int BinToByte(std::string_view text);
// Hexadecimal text to a number, case-insensitive; characters outside 0..9, A..F give meaningless
// digits rather than an error, as in the tables' edit masks.
int HexToByte(std::string_view text);

// Multiplies data[i] by the periodic window of data.size() points.
void ApplyFftWindow(std::span<double> data, FftWindowType type);

// Multiplies line i of data (N = data.size() lines, i < N/2) by the response's gain at
// i * sampleRate / N and writes factor * data[i] into data[N - i]; line N/2 is left alone.
// Below the first point and above the last the gain is that point's gain. A response with fewer
// than two points changes nothing.
void ApplyResponse(std::span<double> data, const TFreqResponse& response, double sampleRate, double factor);

// data holds N = data.size() samples in volts. filter == false: data[0 .. N/2-1] becomes the
// amplitude spectrum (line 0 the mean), weighted by the response when weight is set; N must be
// 256, 512 or 1024. filter == true: data becomes the frame filtered by the response (circularly,
// amplitudes only); N must be a power of two from 4 to 1024. Other lengths leave data unchanged.
void ProcessSpectrum(std::span<double> data, double sampleRate, const TFreqResponse& response, FftWindowType window,
                     bool weight, bool filter);

} // namespace tralvex
