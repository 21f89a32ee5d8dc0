#include "logic_capture_writes.h"

#include <chrono>

namespace tralvex::logic {

namespace {

// The instrument needs this long to store a generator block before the next frame.
constexpr std::chrono::milliseconds kGeneratorBlockPause{50};
constexpr std::uint8_t kGeneratorBlocks = 8;

} // namespace

std::vector<TimedWrite> LogicCaptureWrites(LogicState& s, const LogicTriggerControls& c) {
    std::vector<TimedWrite> writes;
    // In generator mode the whole pattern goes out before every capture, as it stands.
    if (s.LanRegim == kBusBGenerator)
        for (std::uint8_t block = 0; block < kGeneratorBlocks; ++block)
            writes.push_back({GeneratorBlockFrame(block, s.BusBSamples.data()), kGeneratorBlockPause});
    writes.push_back({LogicCaptureFrame(LogicCaptureFor(s, c)), {}});
    return writes;
}

} // namespace tralvex::logic
