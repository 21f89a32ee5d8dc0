#pragma once
// The logic half of the simulated instrument: bus A sources, the generator pattern played on
// bus B, the optional loopback from bus B outputs to bus A inputs, period codes and the edge,
// mask and pulse-skip triggers of a logic capture.

#include "ini_text.h"
#include "usb_cmd.h"

#include <array>
#include <cstdint>
#include <optional>

namespace tralvex::sim {

struct LogicScenario {
    bool loopback = false; // bus B outputs wired to bus A inputs (B0 -> A0 ... B7 -> A7)
    // Bus A sources are added with the logic capture work.

    static LogicScenario builtIn();
};

// Reads the [logic] section of a scenario file; throws ScenarioError on a bad key or value.
LogicScenario parseLogicScenario(const IniSection& section);

struct LogicCapturePlan {
    double readyAt = 0.0; // seconds on the instrument's clock when the whole frame is held
    Frame frame{};
};

class LogicEngine {
public:
    explicit LogicEngine(LogicScenario scenario = LogicScenario::builtIn());

    void setGeneratorBlock(std::uint8_t block, const std::uint8_t* data128);
    void releaseOutputs(double now);
    // A cmdLogicCapture (11 bytes) accepted at `now`: when its frame is complete and what it
    // holds, or nothing when its trigger never fires.
    std::optional<LogicCapturePlan> startCapture(const std::uint8_t* command11, double now);

private:
    LogicScenario scenario_;
    std::array<std::uint8_t, kFrameSize> pattern_{};
};

} // namespace tralvex::sim
