// Time to move one 1024-byte frame (eight block requests and replies) through the device
// session and the simulated instrument: the CPU cost of the chain on an instant clock, and the
// wall time with the full-speed USB pace modelled (what a frame costs on hardware).

#include "clock.h"
#include "instrument.h"
#include "simulated_backend.h"
#include "usb.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tralvex;

template <class ClockType> void readFrames(benchmark::State& state, ClockType& clock, bool usbTiming) {
    sim::Scenario sc = sim::Scenario::builtIn();
    sc.usbTiming = usbTiming;
    sim::Instrument instrument(clock, sc);
    sim::SimulatedBackend backend(instrument);
    UsbSession session(backend, clock);
    if (!session.UsbOpen()) {
        state.SkipWithError("instrument did not attach");
        return;
    }
    // A fast capture that is complete before the first request.
    session.UsbWrite(AnalogCaptureFrame({true, true, false, false, 200'000.0}, std::nullopt));
    clock.sleepFor(std::chrono::milliseconds(10));
    Frame raw{};
    for (auto _ : state) {
        bool ok = session.ReadFrame(raw);
        benchmark::DoNotOptimize(ok);
        if (!ok)
            state.SkipWithError("frame incomplete");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFrameSize);
}

void BM_ReadFrameSimulatedInstant(benchmark::State& state) {
    InstantClock clock;
    readFrames(state, clock, false);
}
BENCHMARK(BM_ReadFrameSimulatedInstant);

void BM_ReadFrameSimulatedUsbPace(benchmark::State& state) {
    readFrames(state, realClock(), true);
}
BENCHMARK(BM_ReadFrameSimulatedUsbPace)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

} // namespace

BENCHMARK_MAIN();
