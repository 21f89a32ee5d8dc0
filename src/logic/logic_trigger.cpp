/*
 * Turns the logic page's trigger controls into LogicCaptureSettings, and supplies the key filters
 * and the clamp for the text fields. LogicCaptureFor first latches the run sample period and the
 * parsed mask into LogicState. It then packs the flags, trigger source, mask bytes and skip count,
 * taking the mask bytes from those latched state fields.
 */
#include "logic_trigger.h"

#include <algorithm>

namespace tralvex::logic {

void ParseTriggerMask(LogicState& s, std::string_view maskText) {
    unsigned value = 0;
    unsigned care = 0;
    for (char ch : maskText) {
        bool fixed = ch == '0' || ch == '1';
        // Each character shifts both words left by one bit. Example: '1X0' gives value 4 and care
        // 5 (binary 101). Characters beyond the last eight are lost when the words are cut to a
        // byte.
        value = 2 * value + (ch == '1' ? 1u : 0u);
        care = 2 * care + (fixed ? 1u : 0u);
    }
    s.TriggerMaskValue = static_cast<std::uint8_t>(value & 0xFF);
    s.TriggerMaskCare = static_cast<std::uint8_t>(care & 0xFF);
}

bool TriggerMaskKeyAllowed(char32_t key) {
    return key < 0x20 || key == '-' || key == '0' || key == '1' || key == 'X' || key == 'x';
}

bool PulseCountKeyAllowed(char32_t key) {
    return key < 0x20 || (key >= '0' && key <= '9');
}

int ClampPulseCount(long long typed) {
    return static_cast<int>(std::clamp<long long>(typed, 0, 32767));
}

LogicCaptureSettings LogicCaptureFor(LogicState& s, const LogicTriggerControls& c) {
    s.RunSamplePeriod = s.GeneratorSamplePeriod;
    ParseTriggerMask(s, c.maskText);

    LogicCaptureSettings out;
    out.lanRegim = s.LanRegim;
    out.keepOutputs = c.keepOutputs;
    out.samplePeriodUs = s.GeneratorSamplePeriod;
    bool mask = c.kind == LogicTriggerKind::Mask;
    out.triggerFlags = static_cast<std::uint8_t>((c.on ? kLogicTriggerOn : 0) | (mask ? kLogicTriggerMask : 0) |
                                                 (c.kind == LogicTriggerKind::RisingEdge ? kLogicTriggerRising : 0) |
                                                 (c.skip == PulseSkip::Rising ? kLogicSkipRising : 0));
    // A mask trigger sends only the bus its mask watches. An edge trigger sends its channel number
    // 0..15 as the source.
    if (mask)
        out.triggerSource = c.maskOnBusB ? kLogicMaskOnBusB : 0;
    else
        out.triggerSource = static_cast<std::uint8_t>(c.edgeChannel);
    out.maskValue = s.TriggerMaskValue;
    out.maskCare = s.TriggerMaskCare;
    out.pulseChannel = static_cast<std::uint8_t>(c.pulseChannel);
    // With no skipping the count is sent as 0, whatever the control shows.
    out.pulsesToSkip = c.skip == PulseSkip::None ? 0 : static_cast<std::uint16_t>(ClampPulseCount(c.pulseCount));
    return out;
}

} // namespace tralvex::logic
