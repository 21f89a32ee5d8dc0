#pragma once
// Logic captures as Value Change Dump text, which waveform viewers open: one single-bit wire per
// channel (8 for bus A alone, 16 with bus B), all levels dumped at #0, then only the changes, and
// a last timestamp where the capture ends.
//
// The timescale is the largest of 1 us, 1 ns and 1 ps in which the sample period is a whole
// number of units. The fastest period of the generator mode, 0.5833333 us, is none: it is written
// in 1 ps, each timestamp being the sample's true time rounded to the nearest picosecond (so
// sample i sits at round(i * 583333.33) ps and no error gathers along the capture).
//
// Reading takes back what we write and ordinary VCD files of other tools: the single-bit wires
// in the order they are declared become channels A0..A7, B0..B7 (wider vectors and real values
// are passed over), sampled in the middle of every sample period.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tralvex {

inline constexpr std::size_t kVcdChannels = 16; // A0..A7, B0..B7

struct VcdCapture {
    double periodUs = 1.0;
    std::vector<std::uint8_t> busA; // bit n = channel An
    std::vector<std::uint8_t> busB; // empty: bus A alone; else as long as bus A
    // The wires' names; an empty name falls back to A0..B7. Names are made safe for the format:
    // white space and control characters become "_".
    std::array<std::string, kVcdChannels> names{};
};

// The timescale's unit for a period: "1 us", "1 ns" or "1 ps", and the period in those units.
struct VcdTimescale {
    const char* text;
    double unitUs;
};
VcdTimescale VcdTimescaleFor(double periodUs);

// Throws std::invalid_argument for a period that is not positive and finite or a bus B of
// another length than bus A.
std::string WriteVcd(const VcdCapture& capture);

// "A0".."B7" for channels 0..15; `name` made VCD-safe, or that label when it is empty.
std::string VcdWireName(std::size_t channel, std::string_view name);

struct VcdReadLimits {
    std::size_t maxBytes = 256u << 20;   // larger text is refused before it is parsed
    std::size_t maxSamples = 102400;     // the logic page's diagram; more is cut off
    std::optional<double> periodUs = {}; // resample at this period; else the file's own
};

struct VcdReadResult {
    VcdCapture capture;      // names of the wires read; bus B only when more than 8 wires
    std::size_t wires = 0;   // single-bit wires taken (at most 16)
    std::size_t skipped = 0; // wires passed over (vectors, real values, beyond the sixteenth)
    bool cut = false;        // the capture was longer than maxSamples
};

// The period without limits.periodUs: the one our files name in their comment, else the
// shortest time between two timestamps. Throws UserError (Russian text naming `fileName`) for
// text that is not a VCD file this reader understands, has no single-bit wire, or exceeds the
// byte limit.
VcdReadResult ReadVcd(std::string_view text, const std::string& fileName, const VcdReadLimits& limits = {});

} // namespace tralvex
