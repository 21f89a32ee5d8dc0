// How long closing the main window takes, from the close request to the end of the destructor
// (settings written, every worker joined), while idle, during a cyclic oscilloscope run and
// during a recording, with the simulated instrument on the real clock.

#include "error_reporter.h"
#include "instrument.h"
#include "shell/main_window.h"
#include "simulated_backend.h"
#include "speed_button.h"
#include "usb.h"

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using namespace tralvex;

enum class Activity { Idle, CyclicRun, Recording };

void BM_Close(benchmark::State& state) {
    const auto activity = static_cast<Activity>(state.range(0));
    ScopedErrorReporter quiet([](const QString&) {});
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        sim::Instrument instrument(realClock(), sim::Scenario::builtIn());
        sim::SimulatedBackend backend(instrument);
        UsbSession session(backend);
        MainWindowOptions options;
        options.folders.settingsFile = std::filesystem::path(dir.path().toStdString()) / "tralvex.ini";
        options.folders.dialogsRoot = dir.path().toStdString();
        auto window = std::make_unique<TfmMain>(session, options);
        window->show();
        QTest::qWaitFor([&] { return window->deviceStartDone(); }, 10000);
        if (activity == Activity::CyclicRun) {
            window->findChild<SpeedButton*>("spbtOscRun")->click();
        } else if (activity == Activity::Recording) {
            window->pages()->setCurrentIndex(2);
            window->findChild<SpeedButton*>("spbtRecRun")->click();
        }
        QTest::qWait(300); // a capture or a stream read is in flight
        state.ResumeTiming();
        window->close();
        window.reset();
        state.PauseTiming();
        dir.remove();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Close)
    ->Arg(static_cast<int>(Activity::Idle))
    ->Arg(static_cast<int>(Activity::CyclicRun))
    ->Arg(static_cast<int>(Activity::Recording))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace
