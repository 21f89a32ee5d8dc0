// The simulated instrument's command handling: after any bytes on the OUT pipe (in transfers of
// any length, with reads, pauses and USB resets between them), a USB reset brings it back to
// answering well-formed commands exactly as a freshly plugged instrument does.
//
// Input: a list of operations. A byte below 0xF0 is an OUT transfer of that many following bytes
// (fewer at the end); 0xF0 reads the IN pipe; 0xF1 n lets n milliseconds pass; 0xF2 resets.
#include "clock.h"
#include "fuzz_check.h"
#include "instrument.h"
#include "usb_cmd.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace tralvex;
using namespace tralvex::sim;
using tralvex::fuzz::Check;

namespace {

void send(Instrument& instrument, const CommandBytes& bytes) {
    instrument.write(bytes.data(), bytes.size());
}

std::vector<std::uint8_t> receive(Instrument& instrument) {
    return instrument.read(kFrameSize).bytes;
}

// A calibration round trip and one oscilloscope frame; returns every byte the instrument answered.
std::vector<std::uint8_t> wellFormedSession(Instrument& instrument, InstantClock& clock) {
    std::vector<std::uint8_t> answers;
    auto take = [&] {
        auto bytes = receive(instrument);
        answers.insert(answers.end(), bytes.begin(), bytes.end());
        return bytes.size();
    };
    const CalibrationValues table = {0.5, 1e-4, 0.25, 2e-4, -0.5, 3e-4, 1.5, 4e-4};
    send(instrument, CodeOnlyFrame(cmdAdc10Bit));
    send(instrument, WriteCalibrationFrame(table));
    send(instrument, CodeOnlyFrame(cmdReadCalibration));
    Check(take() == kCalibrationBytes, "the calibration table is answered whole");
    std::vector<std::uint8_t> expected(kCalibrationBytes);
    EncodeCalibration(table, expected.data());
    Check(std::equal(expected.begin(), expected.end(), answers.end() - kCalibrationBytes),
          "the calibration table read is the one written");

    AnalogCaptureSettings settings;
    settings.sampleRate = 10000.0;
    send(instrument, AnalogCaptureFrame(settings, std::nullopt));
    clock.advance(std::chrono::seconds(1));
    for (std::uint8_t block = 0; block < kBlocksPerFrame; ++block) {
        send(instrument, ReadBlockFrame(block));
        Check(take() == kBlockSize, "every block of a finished capture is answered");
    }
    Check(receive(instrument).empty(), "nothing is answered beyond the requests");
    return answers;
}

// The built-in analogue signals with quiet logic inputs: a logic trigger search over the built-in
// serial traffic takes up to two million looks, tens of milliseconds an input, and would leave
// little time for the command handling itself.
const Scenario& quietLogic() {
    static const Scenario scenario = [] {
        Scenario s = Scenario::builtIn();
        s.logic = LogicScenario{};
        return s;
    }();
    return scenario;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InstantClock clock;
    Instrument instrument(clock, quietLogic());
    for (std::size_t i = 0; i < size;) {
        const std::uint8_t op = data[i++];
        if (op == 0xF0) {
            (void)receive(instrument);
        } else if (op == 0xF1) {
            if (i < size)
                clock.advance(std::chrono::milliseconds(data[i++]));
        } else if (op == 0xF2) {
            instrument.reset();
        } else {
            const std::size_t n = std::min<std::size_t>(op, size - i);
            instrument.write(data + i, n);
            i += n;
        }
    }

    // What the application does when it meets an instrument in an unknown state: a reset, then
    // the status, and out of the update loader if it is there.
    instrument.reset();
    Check(receive(instrument).empty(), "a reset drops every pending answer");
    send(instrument, CodeOnlyFrame(cmdStatus));
    const bool loader = instrument.inLoader();
    Check(receive(instrument) == std::vector<std::uint8_t>{loader ? kStatusLoader : kStatusMeasuring},
          "the status is answered after a reset");
    if (loader) {
        send(instrument, CodeOnlyFrame(cmdUpdateMode));
        send(instrument, CodeOnlyFrame(cmdStatus));
        Check(receive(instrument) == std::vector<std::uint8_t>{kStatusMeasuring}, "the loader is left");
    }

    InstantClock freshClock;
    freshClock.advance(clock.now());
    Instrument fresh(freshClock, quietLogic());
    Check(wellFormedSession(instrument, clock) == wellFormedSession(fresh, freshClock),
          "the instrument answers as a fresh one");
    return 0;
}
