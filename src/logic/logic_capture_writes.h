#pragma once
// What one logic capture sends, for the logic page and the command line alike: in generator mode
// the whole pattern (bus B's samples) in eight blocks, each followed by the pause the instrument
// needs to store it, then the capture command built from the trigger controls.

#include "logic_state.h"
#include "logic_trigger.h"
#include "timed_write.h"

#include <vector>

namespace tralvex::logic {

// Latches RunSamplePeriod and the trigger mask as sending does (LogicCaptureFor).
std::vector<TimedWrite> LogicCaptureWrites(LogicState& s, const LogicTriggerControls& c);

} // namespace tralvex::logic
