#pragma once
// SPI without chip select: the MISO and MOSI bytes clocked by SCK, and the MOSI and SCK waveform of
// bytes written into the generator pattern.

#include "generator_pattern.h"
#include "logic_trace.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tralvex {

struct SpiOptions {
    int polarity = 0; // SCK idle level: 0 low, 1 high
    int phase = 0;    // data sampled on the first (0) or second (1) SCK edge after idle
    bool lsbFirst = false;
};

// Data is sampled on rising SCK edges when polarity and phase agree, else on falling ones.
inline bool SpiSamplesOnRising(const SpiOptions& o) {
    return o.polarity == o.phase;
}

struct SpiByte {
    std::uint8_t miso = 0;
    std::uint8_t mosi = 0;
    std::size_t sample = 0; // first sampling edge of the byte
    double time = 0.0;      // µs, one mean half clock period before that edge
};

// Decodes from the first sampling edge after startSample. All three lines are read at the SCK
// sample index and period; a data line shorter than SCK reads low past its end. A byte not
// completed when the trace ends is dropped.
std::vector<SpiByte> SpiDecode(const LogicTrace& sck, const LogicTrace& miso, const LogicTrace& mosi,
                               std::size_t startSample, const SpiOptions& options, std::size_t rowLimit = kNoRowLimit);

// Half clock steps of the bytes: 16 a byte, two a bit in transmission order.
struct SpiSteps {
    std::vector<std::uint8_t> mosi;
    std::vector<std::uint8_t> sck;
};
SpiSteps SpiHalfSteps(std::span<const std::uint8_t> bytes, const SpiOptions& options);

struct SpiEncodeRequest {
    bool busBIsGenerator = false;
    int mosiChannel = 0;        // 0..15
    int sckChannel = 0;         // 0..15
    std::string_view clockText; // kHz
    std::span<const std::uint8_t> bytes;
    SpiOptions options;
    double generatorPeriod = 1.0; // µs
    double markerTime = 0.0;      // µs, marker 1: where the waveform starts
};

struct SpiEncoded {
    GeneratedPattern pattern;
    std::vector<double> byteTimes; // µs, start of each byte that fits into the pattern
};

SpiEncoded SpiEncode(const SpiEncodeRequest& request);

} // namespace tralvex
