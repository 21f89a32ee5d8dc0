// Scenario files of the simulated instrument: any text gives a scenario or a ScenarioError, and
// an instrument built on a scenario answers a capture of each kind.
#include "scenario.h"
#include "clock.h"
#include "fuzz_check.h"
#include "instrument.h"
#include "usb_cmd.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace tralvex;
using namespace tralvex::sim;
using tralvex::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Scenario scenario;
    try {
        // parseScenario signals a refused text only by throwing ScenarioError; that input then
        // ends here, with no instrument built.
        scenario = parseScenario(text);
    } catch (const ScenarioError&) {
        return 0;
    }
    InstantClock clock;
    Instrument instrument(clock, scenario);
    // A scenario can start the instrument in the update loader. The update-mode command takes it
    // out before any capture is asked for, the same way the command fuzzer leaves the loader.
    if (instrument.inLoader()) {
        const auto leave = CodeOnlyFrame(cmdUpdateMode);
        instrument.write(leave.data(), leave.size());
    }
    AnalogCaptureSettings settings;
    const auto capture = AnalogCaptureFrame(settings, std::nullopt);
    instrument.write(capture.data(), capture.size());
    // The default capture settings are used, and two seconds pass on the instant clock before the
    // blocks are asked for. Every one of the kBlocksPerFrame reads must then return exactly
    // kBlockSize bytes.
    clock.advance(std::chrono::seconds(2));
    for (std::uint8_t block = 0; block < kBlocksPerFrame; ++block) {
        const auto read = ReadBlockFrame(block);
        instrument.write(read.data(), read.size());
        Check(instrument.read(kFrameSize).bytes.size() == kBlockSize, "an oscilloscope frame is answered");
    }
    // The recorder is started with its first two flags set. After one second, a single read must
    // already give a whole block.
    const auto recorder = RecorderStartFrame(true, true, false, false);
    instrument.write(recorder.data(), recorder.size());
    clock.advance(std::chrono::seconds(1));
    Check(instrument.read(kFrameSize).bytes.size() == kBlockSize, "the recorder streams");

    LogicCaptureSettings logic;
    const auto logicCapture = LogicCaptureFrame(logic);
    instrument.write(logicCapture.data(), logicCapture.size());
    clock.advance(std::chrono::seconds(2));
    // The logic frame's blocks are only read, and their lengths are not checked. This part asks
    // only that the reads complete.
    for (std::uint8_t block = 0; block < kBlocksPerFrame; ++block) {
        const auto read = ReadBlockFrame(block);
        instrument.write(read.data(), read.size());
        (void)instrument.read(kFrameSize);
    }
    return 0;
}
