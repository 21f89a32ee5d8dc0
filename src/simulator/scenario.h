#pragma once
// What the simulated instrument is connected to and how it behaves: analogue sources, its own
// conversion and stored calibration table, firmware state, logic sources, timing options.
// Read from an INI file (format in this folder's README) or built in.

#include "ini_file.h"
#include "logic_engine.h"
#include "signal_source.h"
#include "usb_cmd.h"
#include "user_error.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace tralvex::sim {

// A scenario file that cannot be used; the text is for the user (Russian).
class ScenarioError : public UserError {
public:
    using UserError::UserError;
};

enum class ClockMode { Real, Instant, Accelerated };

struct Scenario {
    AnalogSource channelA;
    AnalogSource channelB;
    // The instrument's true conversion per channel and divider: volts = Uo - K * raw.
    CalibrationValues trueConversion = kBuiltInCalibration;
    // The table the instrument answers to cmdReadCalibration; none = it answers 0xFF.
    std::optional<CalibrationValues> storedCalibration;
    bool startInLoader = false;
    bool usbTiming = false; // full-speed interrupt pace: 64 bytes per millisecond
    ClockMode clock = ClockMode::Real;
    double clockFactor = 1.0;
    LogicScenario logic;

    // Interesting signals on every channel; the instrument holds its own calibration.
    static Scenario builtIn();
};

// Scenario text: INI with comments after values too.
Scenario parseScenario(const std::string& iniText);
// The keys of one section of scenario text, the last of a repeated key winning.
IniSection scenarioSection(const IniFile& ini, const std::string& section);
Scenario loadScenario(const std::string& path); // ScenarioError when unreadable or wrong

} // namespace tralvex::sim
