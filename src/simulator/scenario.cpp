/*
 * Turns scenario text into a Scenario by starting from the built-in one and letting each known
 * section overwrite only the keys it names, so a key left out keeps its built-in value. Each
 * section goes to applyInstrument, applyChannel or the logic parser. Values are read through
 * number and table, which throw ScenarioError with a Russian message naming the section and key.
 * loadScenario reads the file and rethrows a UserError from reading as a ScenarioError, so callers
 * catch one type for both unreadable and wrong files.
 */
#include "scenario.h"

#include "atomic_write.h"
#include "clock.h"
#include "scenario_numbers.h"

#include <sstream>
#include <vector>

namespace tralvex::sim {

namespace {

// The whole text must be one finite number, so "1.5V", an empty value or "inf" throws instead of
// reading part of the text.
double number(const std::string& section, const std::string& key, const std::string& text) {
    double v = 0.0;
    if (!ReadScenarioNumber(text, v))
        throw ScenarioError("Сценарий, раздел [" + section + "]: неверное число в ключе " + key + ": «" + text + "».");
    return v;
}

// Quantities of the simulated signals: beyond these bounds a value describes no signal the
// instrument could measure (its widest range is ±20 V, its fastest sampling 200 kHz).
constexpr double kMaxVolts = 1000.0;
constexpr double kMaxHertz = 1e9;

// Both bounds are inclusive: phase=360 and frequency=0 are accepted, and phase=361 throws with
// both bounds shown in their shortest form.
double number(const std::string& section, const std::string& key, const std::string& text, double low, double high) {
    const double v = number(section, key, text);
    if (v < low || v > high)
        throw ScenarioError("Сценарий, раздел [" + section + "]: ключ " + key + " должен быть от " +
                            ScenarioNumberText(low) + " до " + ScenarioNumberText(high) + ", а не «" + text + "».");
    return v;
}

// Splits on commas and skips only leading spaces, so each item must end right at its comma. An
// all-space item keeps its spaces and fails as a number. Exactly eight numbers are required:
// "1,2,3" or an empty value throws.
CalibrationValues table(const std::string& section, const std::string& key, const std::string& text) {
    std::vector<double> values;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        values.push_back(
            number(section, key,
                   item.substr(item.find_first_not_of(' ') == std::string::npos ? 0 : item.find_first_not_of(' '))));
    if (values.size() != 8)
        throw ScenarioError("Сценарий, раздел [" + section + "]: ключ " + key +
                            " должен содержать восемь чисел через запятую.");
    CalibrationValues t{};
    for (std::size_t i = 0; i < 8; ++i)
        t[i] = values[i];
    return t;
}

// Each key sets one field of src, so the order of keys makes no difference. An unknown key throws,
// so a misspelt key is reported rather than ignored.
void applyChannel(const std::string& name, const IniSection& s, AnalogSource& src) {
    for (const auto& [key, value] : s) {
        if (key == "waveform") {
            if (!parseWaveform(value, src.waveform))
                throw ScenarioError("Сценарий, раздел [" + name + "]: неизвестная форма сигнала «" + value +
                                    "» (dc, sine, square, triangle, noise).");
        } else if (key == "frequency")
            src.frequency = number(name, key, value, 0.0, kMaxHertz);
        else if (key == "amplitude")
            src.amplitude = number(name, key, value, 0.0, kMaxVolts);
        else if (key == "offset")
            src.offset = number(name, key, value, -kMaxVolts, kMaxVolts);
        else if (key == "phase")
            src.phase = number(name, key, value, -360.0, 360.0);
        else if (key == "duty")
            src.duty = number(name, key, value, 0.0, 1.0);
        else if (key == "noise")
            src.noise = number(name, key, value, 0.0, kMaxVolts);
        else if (key == "slow_amplitude")
            src.slowAmplitude = number(name, key, value, 0.0, kMaxVolts);
        else if (key == "slow_frequency")
            src.slowFrequency = number(name, key, value, 0.0, kMaxHertz);
        else
            throw ScenarioError("Сценарий, раздел [" + name + "]: неизвестный ключ " + key + ".");
    }
}

void applyInstrument(const IniSection& s, Scenario& sc) {
    const std::string name = "instrument";
    for (const auto& [key, value] : s) {
        if (key == "firmware") {
            if (value != "measuring" && value != "loader")
                throw ScenarioError("Сценарий, раздел [instrument]: firmware = measuring или loader.");
            sc.startInLoader = value == "loader";
        } else if (key == "calibration") {
            // If the stored table still equals the true conversion (as in the built-in scenario),
            // it follows the new value, so the instrument keeps reporting its own table. After
            // stored_calibration=none the optional is empty, the comparison is false, and only the
            // true conversion changes.
            bool storedFollows = sc.storedCalibration == sc.trueConversion;
            sc.trueConversion = table(name, key, value);
            if (storedFollows)
                sc.storedCalibration = sc.trueConversion;
        } else if (key == "stored_calibration") {
            // "same" copies trueConversion as it is when this key is handled. Whether an earlier
            // calibration key has already applied depends on the order in which s is iterated.
            if (value == "none")
                sc.storedCalibration.reset();
            else if (value == "same")
                sc.storedCalibration = sc.trueConversion;
            else
                sc.storedCalibration = table(name, key, value);
        } else if (key == "usb_timing")
            sc.usbTiming = number(name, key, value, 0.0, 1.0) != 0.0;
        else if (key == "clock") {
            if (value == "real")
                sc.clock = ClockMode::Real;
            else if (value == "instant")
                sc.clock = ClockMode::Instant;
            else if (value == "accelerated")
                sc.clock = ClockMode::Accelerated;
            else
                throw ScenarioError("Сценарий, раздел [instrument]: clock = real, instant или accelerated.");
        } else if (key == "clock_factor") {
            // The allowed range comes from AcceleratedClock, so a factor read here is one that
            // clock accepts.
            sc.clockFactor = number(name, key, value, AcceleratedClock::kMinFactor, AcceleratedClock::kMaxFactor);
        } else
            throw ScenarioError("Сценарий, раздел [instrument]: неизвестный ключ " + key + ".");
    }
}

} // namespace

Scenario Scenario::builtIn() {
    Scenario sc;
    // Fields in AnalogSource order: a 1 kHz sine of 1.5 V peak with no offset or phase, duty 0.5,
    // 0.01 V noise, and a 0.8 V drift at 0.05 Hz.
    sc.channelA = {Waveform::Sine, 1000.0, 1.5, 0.0, 0.0, 0.5, 0.01, 0.8, 0.05};
    sc.channelB = {Waveform::Square, 500.0, 1.0, 0.2, 0.0, 0.3, 0.005, 0.4, 0.02};
    // A real unit deviates a little from the built-in table; its stored table says by how much.
    sc.trueConversion = {22.91, 0.000716, 2.512, 7.47e-05, 22.86, 0.000713, 2.501, 7.45e-05};
    // Stored equals true here, so a program reading the calibration gets the table this unit
    // really converts with.
    sc.storedCalibration = sc.trueConversion;
    sc.logic = LogicScenario::builtIn();
    return sc;
}

IniSection scenarioSection(const IniFile& ini, const std::string& section) {
    IniSection keys;
    for (auto& [key, value] : ini.entries(section))
        keys[key] = value;
    return keys;
}

Scenario parseScenario(const std::string& iniText) {
    Scenario sc = Scenario::builtIn();
    const IniFile ini = IniFile::parse(iniText, IniComments::Trailing);
    // Sections are applied in the order ini.sections() gives them. A section with an empty name
    // passes only when it has no keys; any key there throws as an unknown section.
    for (const std::string& section : ini.sections()) {
        const IniSection keys = scenarioSection(ini, section);
        if (section == "instrument")
            applyInstrument(keys, sc);
        else if (section == "channelA")
            applyChannel(section, keys, sc.channelA);
        else if (section == "channelB")
            applyChannel(section, keys, sc.channelB);
        else if (section == "logic") {
            // An empty section keeps the built-in sources, as every key is optional.
            if (!keys.empty())
                sc.logic = parseLogicScenario(keys);
        } else if (!(section.empty() && keys.empty()))
            throw ScenarioError("Сценарий: неизвестный раздел [" + section + "].");
    }
    return sc;
}

Scenario loadScenario(const std::string& path) {
    std::string text;
    try {
        // Reading is capped at kSmallFileLimit; the UserError's text is kept behind a "Сценарий: "
        // prefix.
        text = ReadWholeFile(path, kSmallFileLimit);
    } catch (const UserError& unreadable) {
        throw ScenarioError(std::string("Сценарий: ") + unreadable.what());
    }
    return parseScenario(text);
}

} // namespace tralvex::sim
