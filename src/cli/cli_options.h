#pragma once
// Command line of tralvex-cli: the instrument to open, one sub-command and its options.

#include "decode_options.h"
#include "logic_options.h"

#include <optional>
#include <string>
#include <vector>

namespace tralvex::cli {

enum class Command { Osc, Fft, Rec, Logic, Decode };
// What --output writes, by the file's extension: the page's data file (.dat), a VCD file (.vcd,
// logic only), or otherwise the text standard output would get.
enum class OutputKind { Text, DataFile, Vcd };
enum class ClockChoice { Scenario, Real, Instant, Accelerated };

struct CliOptions {
    bool simulator = false;
    bool verbose = false;                      // the core's diagnostic log on standard error
    std::string scenarioPath;                  // empty: the built-in scenario
    ClockChoice clock = ClockChoice::Scenario; // the simulator's clock
    double clockFactor = 1.0;
    Command command = Command::Osc;

    bool channelA = true;
    bool channelB = true;
    int rangeMvA = 20000;
    int rangeMvB = 20000;
    bool adc8Bit = false;
    int frames = 1;
    bool framesGiven = false;
    double timeoutSeconds = 30.0; // instrument time a frame may take before giving up

    // osc
    int timeDivTag = 100;
    std::optional<char> triggerSource; // 'A' or 'B'
    bool triggerRising = true;
    double triggerLevel = 0.0;
    int smoothA = 0;
    int smoothB = 0;
    // fft
    int rateTag = 10000;
    int window = 0;
    // rec
    int recTag = 1;
    std::optional<double> seconds;
    // logic
    LogicOptions logic;
    // decode: works on a stored capture, without the instrument
    DecodeOptions decode;

    bool csv = false;       // the data as CSV on standard output (default when --params is not given)
    bool params = false;    // signal parameters on standard output instead of standard error
    std::string outputPath; // write standard output's text to this file instead (atomically)
    OutputKind outputKind = OutputKind::Text;

    std::string helpText; // --help or --version was asked for: this text is the whole output
};

// The kind of an --output file name; the extension is compared without regard to case.
OutputKind OutputKindOf(const std::string& path);

// Throws UserError with a Russian text for anything it cannot use.
CliOptions ParseCliOptions(const std::vector<std::string>& args);

extern const char* const kCliUsage;

// "tralvex-cli 0.1.0": what --version prints, with the project's version.
std::string CliVersionText();

} // namespace tralvex::cli
