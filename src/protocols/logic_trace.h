#pragma once
// One logic channel as the decoders see it: the bus bytes (bit n = channel n of the bus), the bit
// of the channel and the sample period in microseconds. The span's length is the trace length;
// nothing past it is ever read.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

namespace tralvex {

// No limit on the rows a decoder returns.
inline constexpr std::size_t kNoRowLimit = std::numeric_limits<std::size_t>::max();

// Rows of an analyser's result table for a number of decoded rows: the header row and at least 64
// data rows, growing to hold every decoded row.
inline std::size_t ResultTableRows(std::size_t decodedRows) {
    return decodedRows + 1 > 65 ? decodedRows + 1 : 65;
}

struct LogicTrace {
    std::span<const std::uint8_t> samples;
    std::uint8_t mask = 1;
    double period = 1.0; // µs

    std::size_t size() const { return samples.size(); }
    bool high(std::size_t i) const { return (samples[i] & mask) != 0; }
};

// The logic buffers of the page as the analyser windows read them: channels 0..7 are bus A,
// 8..15 bus B; a bus B channel in generator mode runs at the generator's period.
struct LogicBuffers {
    std::span<const std::uint8_t> busA;
    std::span<const std::uint8_t> busB;
    double logicPeriod = 1.0;     // µs, of the captured samples
    double generatorPeriod = 1.0; // µs, of the generator pattern
    bool busBIsGenerator = false;
};

LogicTrace ChannelTrace(const LogicBuffers& buffers, int channel);

// The sample under a marker time (µs); times before the start of the trace give sample 0.
std::size_t MarkerSample(double markerTime, double period);

// First index i in [from, to) where the bits of mask differ from want, or `to`. Runs of equal
// samples are skipped sixteen at a time, so long idle stretches cost little.
inline std::size_t PatternEnd(const std::uint8_t* s, std::size_t from, std::size_t to, std::uint8_t mask,
                              std::uint8_t want) {
    std::size_t i = from;
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t lanes = std::uint64_t{mask} * 0x0101010101010101ULL;
        const std::uint64_t wanted = std::uint64_t{want} * 0x0101010101010101ULL;
        while (i + 16 <= to) {
            std::uint64_t a;
            std::uint64_t b;
            std::memcpy(&a, s + i, 8);
            std::memcpy(&b, s + i + 8, 8);
            const std::uint64_t da = (a & lanes) ^ wanted;
            const std::uint64_t db = (b & lanes) ^ wanted;
            if (da != 0)
                return i + static_cast<std::size_t>(std::countr_zero(da)) / 8;
            if (db != 0)
                return i + 8 + static_cast<std::size_t>(std::countr_zero(db)) / 8;
            i += 16;
        }
    }
    while (i < to && (s[i] & mask) == want)
        ++i;
    return i;
}

// First index i in [from, to) whose level differs from `high`, or `to` when the run lasts.
inline std::size_t RunEnd(const LogicTrace& t, std::size_t from, std::size_t to, bool high) {
    return PatternEnd(t.samples.data(), from, to, t.mask, high ? t.mask : 0);
}

// The level changes of a trace over samples 1..n-1: how many, and where the first and the last
// are. The runs between the first and the last change are the complete runs of the trace.
struct ChangeSummary {
    std::size_t count = 0;
    std::size_t first = 0;
    std::size_t last = 0;

    // Mean length in samples of the complete runs, or 0 when there is none.
    double meanRun() const { return count < 2 ? 0.0 : static_cast<double>(last - first) / (count - 1); }
};

ChangeSummary SummariseChanges(const LogicTrace& t);

} // namespace tralvex
