#pragma once
// The capture `decode` works on: bus A (and bus B when the file holds it) at one sample period,
// read from a logic data file or from raw bus A bytes.

#include "decode_options.h"
#include "logic_trace.h"

#include <cstdint>
#include <vector>

namespace tralvex::cli {

struct DecodeCapture {
    std::vector<std::uint8_t> busA;
    std::vector<std::uint8_t> busB;
    bool hasBusB = false;
    double period = 1.0; // µs

    // The channel's trace; UserError when the capture has no bus B for a channel B0..B7.
    LogicTrace trace(int channel) const;
};

// Throws UserError when the file cannot be read or is refused.
DecodeCapture LoadDecodeCapture(const DecodeOptions& options);

} // namespace tralvex::cli
