#pragma once
// The trigger of a logic capture as the page's controls set it, and the rules that turn it into
// the bytes of cmdLogicCapture: the mask text, the trigger source, the pulses to skip.

#include "logic_state.h"
#include "usb_cmd.h"

#include <cstdint>
#include <string_view>

namespace tralvex::logic {

enum class LogicTriggerKind { RisingEdge, FallingEdge, Mask };
enum class PulseSkip { None, Rising, Falling };

struct LogicTriggerControls {
    bool on = false;
    LogicTriggerKind kind = LogicTriggerKind::Mask;
    int edgeChannel = 0; // 0..7 = A0..A7, 8..15 = B0..B7
    std::string_view maskText = "00000000";
    bool maskOnBusB = false;
    PulseSkip skip = PulseSkip::None;
    int pulseCount = 0; // the up-down control's position
    int pulseChannel = 0;
    bool keepOutputs = true;
};

// "0" and "1" set care bits, any other character leaves a free bit; the first character is the
// most significant bit and a shorter text fills the low bits. Sets TriggerMaskValue/Care.
void ParseTriggerMask(LogicState& s, std::string_view maskText);

// The key filters of the mask and pulse-count fields: control characters always pass.
bool TriggerMaskKeyAllowed(char32_t key);
bool PulseCountKeyAllowed(char32_t key);
// A typed pulse count held to the range of the up-down control (0..32767).
int ClampPulseCount(long long typed);

// Everything cmdLogicCapture carries, from the controls and GeneratorSamplePeriod; latches
// RunSamplePeriod and the trigger mask as sending does.
LogicCaptureSettings LogicCaptureFor(LogicState& s, const LogicTriggerControls& c);

} // namespace tralvex::logic
