#pragma once
// Asynchronous serial lines: decoding a captured line into bytes, estimating the baud rate of a
// line, and turning bytes into a TxD waveform of the generator pattern.

#include "generator_pattern.h"
#include "logic_trace.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tralvex {

enum class UartParity { None, Even, Odd };

struct UartOptions {
    int dataBits = 8; // 5..8
    UartParity parity = UartParity::None;
    int stopBits = 1; // 1 or 2; only generating writes the second, decoding reads one
};

// The rates of the baud list, in the order the estimate snaps to them.
inline constexpr std::array<int, 11> kUartStandardBauds = {1200,  2400,  4800,  9600,  14400, 19200,
                                                           28800, 38400, 57600, 76800, 115200};

// The typed baud rate, 300..115200, or UserError with the window's text.
int ParseUartBaud(std::string_view text);

struct UartByte {
    std::uint8_t value = 0;
    std::size_t sample = 0; // first sample of the frame
    double time = 0.0;      // µs
};

struct UartLine {
    std::vector<UartByte> bytes;
    std::string error; // the sample-rate message when the line could not be decoded
};

// Decodes one line from startSample (the sample under its marker). A frame whose stop bit reads 0
// is dropped and decoding resumes one bit time after its start; a frame cut by the end of the
// trace is dropped. lineName ("RxD" or "TxD") goes into the sample-rate message.
UartLine UartDecodeLine(const LogicTrace& line, int baud, std::size_t startSample, const UartOptions& options,
                        std::string_view lineName, std::size_t rowLimit = kNoRowLimit);

// The baud rate of a line from its one-bit runs, snapped to a standard rate within 5 %.
// channelName (the list text of the channel) names the channel in the message for an empty trace.
int UartEstimateBaud(const LogicTrace& line, std::string_view channelName);

// Bits of the frames of the bytes, in line order: start, data (least significant first), parity,
// stop bits.
std::vector<std::uint8_t> UartFrameBits(std::span<const std::uint8_t> bytes, const UartOptions& options);
int UartFrameLength(const UartOptions& options);

struct UartEncodeRequest {
    bool busBIsGenerator = false;
    int txdChannel = 0; // 0..15
    std::string_view baudText;
    std::span<const std::uint8_t> bytes;
    UartOptions options;
    double generatorPeriod = 1.0; // µs
    double markerTime = 0.0;      // µs, marker 1: where the waveform starts
};

struct UartEncoded {
    GeneratedPattern pattern;
    std::vector<double> byteTimes; // µs, start of each frame that fits into the pattern
};

UartEncoded UartEncode(const UartEncodeRequest& request);

} // namespace tralvex
