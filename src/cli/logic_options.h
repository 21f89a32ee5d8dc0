#pragma once
// What `tralvex-cli logic` captures and how, in the logic page's own terms: the bus mode
// (LanRegim), the period button's Tag, the trigger controls, and the channels written as CSV.

#include "logic_trigger.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tralvex::cli {

struct LogicOptions {
    std::uint8_t lanRegim = 0; // 0 generator (bus A), 1 bus A alone, 2 buses A and B
    int periodTag = 0;         // 0: the mode's fastest period
    logic::LogicTriggerControls trigger{};
    std::string maskText = "00000000"; // trigger.maskText views it when the capture is sent
    std::vector<int> channels;         // 0..15 for CSV; empty: every channel captured
};

} // namespace tralvex::cli
