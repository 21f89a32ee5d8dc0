// Frame to screen on the spectrum page: a received frame converted, checked, its parameters
// computed, windowed, transformed, weighted by the channel's response, drawn in dB and redrawn
// into the chart's buffer at 1400 x 1000 pixels. Runs offscreen unless QT_QPA_PLATFORM says
// otherwise; the goal is a median under 2 ms.
#include "chart.h"
#include "chart_series.h"
#include "fft/fft_page.h"
#include "quiet_shell.h"
#include "simulated_backend.h"
#include "speed_button.h"
#include "usb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

// The page over a simulated instrument on an instant clock, with one frame received.
struct PageBench {
    tralvex::InstantClock clock;
    tralvex::sim::Instrument instrument{clock};
    tralvex::sim::SimulatedBackend backend{instrument};
    tralvex::UsbSession session{backend, clock};
    tralvex::AcquisitionState acq;
    tralvex::FreqResponses responses;
    tralvex::bench::QuietShell shell;
    tralvex::OscRanges ranges;
    tralvex::PageContext ctx{session, acq, responses, shell, ranges};
    tralvex::FftPage page{ctx};

    template <class T> T* find(const char* name) { return page.findChild<T*>(QString::fromLatin1(name)); }

    explicit PageBench(bool bothChannels) {
        session.StartDevice(acq.CalibrationTable, true);
        acq.Adc8Bit = true; // 1024 samples of one channel, or 512 of each
        page.applyOnChSetting(bothChannels ? 3 : 1);
        // A three-point response on both channels, the Hann window, weighting and dB on.
        for (tralvex::TFreqResponse* r : {&responses.ResponseA, &responses.ResponseB}) {
            r->count = 3;
            r->points[0] = {0.0, 1.0};
            r->points[1] = {2000.0, 0.5};
            r->points[2] = {100000.0, 0.1};
        }
        find<QComboBox>("cbFFTWinParam")->setCurrentIndex(2);
        find<QCheckBox>("chboxFFTFiltrationOnCh1")->setChecked(true);
        find<QCheckBox>("chboxFFTFiltrationOnCh2")->setChecked(true);
        find<tralvex::SpeedButton>("spbtFFTCh1dB")->click();
        find<tralvex::SpeedButton>("spbtFFTCh2dB")->click();
        page.resize(1800, 1200);
        page.show();
        QApplication::processEvents();
        const QSize extra = page.chart()->size() - QSize(1400, 1000);
        page.resize(page.size() - extra);
        QApplication::processEvents();
        find<tralvex::SpeedButton>("spbtFFTRunSingle")->click();
        QElapsedTimer wait;
        wait.start();
        while (page.isMeasuring() && wait.elapsed() < 5000)
            QApplication::processEvents();
    }
};

// ProcessSpectrumFrame(true) of the page and the chart's redraw. Argument: channels on.
void BM_FftPageFrameToScreen(benchmark::State& state) {
    PageBench bench(state.range(0) == 2);
    tralvex::Chart* chart = bench.page.chart();
    for (auto _ : state) {
        bench.page.ProcessSpectrumFrame(true);
        chart->replot();
    }
    state.counters["samples"] = bench.acq.SampleCount * (state.range(0) == 2 ? 2 : 1);
    state.counters["chart_w"] = chart->width();
}
BENCHMARK(BM_FftPageFrameToScreen)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("channels")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
