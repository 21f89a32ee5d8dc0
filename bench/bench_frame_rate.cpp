// Oscilloscope frames per second at the fastest time base (10 us/div, both channels, 10-bit)
// with the simulated instrument on the real clock and the full-speed USB pace modelled, so the
// figures are what a cyclic run reaches on hardware. Two paths: the application's (capture
// command, then a frame-wait worker around the session's ReadFrame, then the next command), and
// the command-line companion's whole chain (start-up handshake, frames, final reset).

#include "cli_run.h"
#include "common/wait_data_thread.h"
#include "instrument.h"
#include "simulated_backend.h"
#include "usb.h"

#include <benchmark/benchmark.h>

#include <sstream>

namespace {

using namespace tralvex;

constexpr int kTimeDivTag = 10; // us per division: the fastest capture

sim::Scenario pacedScenario() {
    sim::Scenario sc = sim::Scenario::builtIn();
    sc.usbTiming = true;
    sc.clock = sim::ClockMode::Real;
    return sc;
}

void BM_CyclicRunFrame(benchmark::State& state) {
    sim::Instrument instrument(realClock(), pacedScenario());
    sim::SimulatedBackend backend(instrument);
    UsbSession session(backend);
    CalibrationValues table = kBuiltInCalibration;
    session.StartDevice(table, false);
    // The rate the oscilloscope sends for 10 us/div with both channels on.
    const CommandBytes capture = AnalogCaptureFrame({true, true, false, false, 1e6 / kTimeDivTag / 2.0}, std::nullopt);
    Frame frame{};
    for (auto _ : state) {
        session.UsbWrite(capture);
        TWaitDataThread worker(session);
        worker.start();
        worker.wait();
        if (!worker.FrameReady()) {
            state.SkipWithError("no frame");
            break;
        }
        frame = worker.frame();
        benchmark::DoNotOptimize(frame);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CyclicRunFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(30)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The whole command `tralvex-cli --simulator osc --tag 10 --frames N`: items are frames, so the
// rate includes the start-up handshake and the final reset spread over the frames.
void BM_CliOscFrames(benchmark::State& state) {
    const sim::Scenario sc = pacedScenario();
    const int frames = static_cast<int>(state.range(0));
    const std::vector<std::string> args = {
        "--simulator", "osc", "--tag", std::to_string(kTimeDivTag), "--frames", std::to_string(frames)};
    for (auto _ : state) {
        std::ostringstream out, err;
        if (cli::RunCli(args, out, err, &sc) != cli::kExitOk) {
            state.SkipWithError(err.str().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_CliOscFrames)
    ->Arg(1)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
