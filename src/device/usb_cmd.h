#pragma once
// Every command frame the application sends to the instrument, byte by byte, and the few
// reply layouts (calibration body). Each builder returns a fresh buffer, so callers on
// different threads never share one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tralvex {

// Command codes (byte 0 of every frame).
enum : std::uint8_t {
    cmdStatus = 0x00,
    cmdUpdateBlock = 0x03,
    cmdUpdateMode = 0x04,
    cmdAnalogCapture = 0x06,
    cmdRecorderStart = 0x07,
    cmdLogicCapture = 0x08,
    cmdReadCalibration = 0x09,
    cmdWriteCalibration = 0x0A,
    cmdAdc8Bit = 0x40,
    cmdAdc10Bit = 0x41,
    cmdReleaseOutputs = 0x42,
    cmdReadBlock = 0x80,
    cmdGeneratorBlock = 0x81,
};

// Replies to cmdStatus.
constexpr std::uint8_t kStatusMeasuring = 0xAA;
constexpr std::uint8_t kStatusLoader = 0x55;

constexpr std::size_t kFrameSize = 1024; // one data frame
constexpr std::size_t kBlockSize = 128;  // one cmdReadBlock reply
constexpr std::size_t kBlocksPerFrame = 8;
constexpr std::size_t kCalibrationBytes = 64; // eight little-endian doubles
constexpr std::size_t kUpdateBlockSize = 512;
constexpr std::size_t kUpdatePieceSize = 256; // image data goes out in writes of at most this

using CommandBytes = std::vector<std::uint8_t>;
using Frame = std::array<std::uint8_t, kFrameSize>;

// (Uo, K) pairs: A 1/20, A 1/2, B 1/20, B 1/2; volts = Uo - K * raw on the 16-bit raw scale.
using CalibrationValues = std::array<double, 8>;
extern const CalibrationValues kBuiltInCalibration;

// Index of Uo in CalibrationValues for a channel and divider; K follows it.
constexpr int CalibrationIndex(bool channelA, bool rangeX10) {
    return (channelA ? 0 : 4) + (rangeX10 ? 2 : 0);
}

// The value with its two low bytes exchanged: a 16-bit field stored little-endian in the
// command buffer becomes big-endian on the wire. The third byte becomes 0, the fourth is kept.
std::uint32_t ByteSwap16(std::uint32_t v);

// Round to nearest, half to even, as every rounding of the protocol.
double RoundHalfEven(double x);

// Channel and input divider selector: bit 0 = channel A, bit 1 = the 1/20 divider.
std::uint8_t GainCode(bool channelA, bool rangeX10);

// Conversion rate field in tens of conversions per second over both channels. sampleRate is
// the per-channel rate (already halved when both channels are on).
std::uint16_t RateField(double sampleRate, bool bothChannels);

// A trigger level in volts expressed on the raw scale of the source channel's calibration
// pair, clamped to 0..65535 (a level outside the ADC range must not wrap around).
std::uint16_t TriggerCode(double levelVolts, double uo, double k);

struct AnalogCaptureSettings {
    bool channelOnA = true;
    bool channelOnB = true;
    bool rangeX10A = false; // the 1/2 divider (ranges of 2 V and below)
    bool rangeX10B = false;
    double sampleRate = 5000.0; // per channel, Hz
};

struct AnalogTrigger {
    bool sourceA = true;
    bool rising = true;
    std::uint16_t code = 0;
};
constexpr std::uint8_t kTriggerSourceA = 0x01;
constexpr std::uint8_t kTriggerSourceB = 0x02;
constexpr std::uint8_t kTriggerRising = 0x20;
constexpr std::uint8_t kTriggerFalling = 0x10;
constexpr std::uint8_t kTriggerConstant = 10; // byte 8 of a triggered capture

// 9 bytes. Without a trigger bytes 6..8 are zero (the instrument ignores them).
CommandBytes AnalogCaptureFrame(const AnalogCaptureSettings& s, std::optional<AnalogTrigger> trigger);

// 3 bytes: gain codes of the channels on; one channel on repeats its code.
CommandBytes RecorderStartFrame(bool channelOnA, bool channelOnB, bool rangeX10A, bool rangeX10B);

// Logic capture: bus mode (LanRegim) 0 = bus B is the generator, 1 = bus A only, 2 = buses A and B.
constexpr std::uint8_t kLogicKeepOutputs = 0x10; // mode flag: hold the outputs after the pattern
constexpr std::uint8_t kLogicTriggerOn = 0x80;
constexpr std::uint8_t kLogicTriggerMask = 0x40;   // else edge trigger
constexpr std::uint8_t kLogicTriggerRising = 0x20; // edge trigger: rising, else falling
constexpr std::uint8_t kLogicSkipRising = 0x10;    // pulses to skip begin with a rising edge
constexpr std::uint8_t kLogicMaskOnBusB = 8;       // trigger source byte of a mask trigger on bus B

// The fastest sample period of each bus mode in microseconds (period code 0, 0).
constexpr std::array<double, 3> kLogicFastestPeriodUs = {0.5833333333333334, 0.375, 0.625};

struct LogicCaptureSettings {
    std::uint8_t lanRegim = 0;
    bool keepOutputs = false;
    double samplePeriodUs = kLogicFastestPeriodUs[0];
    std::uint8_t triggerFlags = 0;
    std::uint8_t triggerSource = 0;
    std::uint8_t maskValue = 0;
    std::uint8_t maskCare = 0;
    std::uint8_t pulseChannel = 0;
    std::uint16_t pulsesToSkip = 0;
};

// (high, low) period code for a sample period in microseconds.
std::pair<std::uint8_t, std::uint8_t> LogicPeriodCode(double periodUs, std::uint8_t lanRegim);
// The sample period a period code selects (the instrument's side of LogicPeriodCode).
double LogicPeriodFromCode(std::uint8_t high, std::uint8_t low, std::uint8_t lanRegim);

CommandBytes LogicCaptureFrame(const LogicCaptureSettings& s); // 11 bytes

// 130 bytes: block i carries pattern bytes 128 i .. 128 i + 127.
CommandBytes GeneratorBlockFrame(std::uint8_t block, const std::uint8_t* pattern1024);

CommandBytes UpdateBlockHeader(std::uint8_t block, std::uint16_t length); // 4 bytes
CommandBytes ReadBlockFrame(std::uint8_t block);                          // 2 bytes
CommandBytes CodeOnlyFrame(std::uint8_t code);                            // 1 byte

void EncodeCalibration(const CalibrationValues& table, std::uint8_t* out64);
CalibrationValues DecodeCalibration(const std::uint8_t* in64);
CommandBytes WriteCalibrationFrame(const CalibrationValues& table); // 65 bytes

} // namespace tralvex
