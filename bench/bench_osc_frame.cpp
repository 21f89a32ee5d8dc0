// Frame to screen on the oscilloscope: a received frame converted, checked, processed, handed to
// the chart and redrawn into its buffer at 1400 x 1000 pixels. Two views: the page's own
// ProcessOscFrame (frames of the simulated instrument), and the capture chain of osc_frame.h
// feeding a bare chart with two 1024-point traces. Runs offscreen unless QT_QPA_PLATFORM says
// otherwise; the goal is a median under 2 ms.
#include "chart.h"
#include "chart_series.h"
#include "osc/osc_page.h"
#include "osc_frame.h"
#include "quiet_shell.h"
#include "simulated_backend.h"
#include "speed_button.h"
#include "usb.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using tralvex::Chart;
using Axis = tralvex::Chart::Axis;

using tralvex::bench::QuietShell;

// The page over a simulated instrument on an instant clock.
struct PageBench {
    tralvex::InstantClock clock;
    tralvex::sim::Instrument instrument{clock};
    tralvex::sim::SimulatedBackend backend{instrument};
    tralvex::UsbSession session{backend, clock};
    tralvex::AcquisitionState acq;
    tralvex::FreqResponses responses;
    QuietShell shell;
    tralvex::OscRanges ranges;
    tralvex::PageContext ctx{session, acq, responses, shell, ranges};
    tralvex::OscPage page{ctx};

    PageBench(bool bothChannels, bool processing) {
        session.StartDevice(acq.CalibrationTable, false);
        page.applyOnChSetting(bothChannels ? 3 : 1);
        page.miAnalog8bitClick();
        if (processing) {
            page.applySmoothingSetting(1, 2);
            page.applySmoothingSetting(2, 2);
        }
        // The chart at 1400 x 1000 inside the page.
        page.resize(1800, 1200);
        page.show();
        QApplication::processEvents();
        const QSize extra = page.chart()->size() - QSize(1400, 1000);
        page.resize(page.size() - extra);
        QApplication::processEvents();
        // One real capture leaves its frame with the page.
        page.findChild<tralvex::SpeedButton*>(QStringLiteral("spbtOscRunSingle"))->click();
        QElapsedTimer wait;
        wait.start();
        while (page.isMeasuring() && wait.elapsed() < 5000)
            QApplication::processEvents();
    }
};

// ProcessOscFrame(true) of the page (conversion, drop check, parameters, optional smoothing,
// trace points, labels) and the chart's redraw. Arguments: channels on, processing on.
void BM_OscPageFrameToScreen(benchmark::State& state) {
    const bool both = state.range(0) == 2;
    PageBench bench(both, state.range(1) != 0);
    Chart* chart = bench.page.chart();
    state.counters["chart_w"] = chart->width();
    state.counters["chart_h"] = chart->height();
    state.counters["points"] = chart->series(0)->count() + chart->series(1)->count();
    for (auto _ : state) {
        bench.page.ProcessOscFrame(true);
        chart->replot();
    }
}
BENCHMARK(BM_OscPageFrameToScreen)
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->ArgNames({"channels", "smoothing"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A raw 8-bit frame of one channel: a sine with some harmonics.
tralvex::Frame makeRawFrame(double phase) {
    tralvex::Frame raw{};
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const double t = static_cast<double>(i) / 64.0 + phase;
        const double v = 0.5 + 0.3 * std::sin(t) + 0.1 * std::sin(3.0 * t);
        raw[i] = static_cast<std::uint8_t>(std::lround(v * 255.0));
    }
    return raw;
}

// The capture chain of osc_frame.h without the page: two one-channel states of 1024 samples each
// (8 bits), converted and processed, drawn as two 1024-point traces on a 1400 x 1000 chart.
void BM_OscChainTwoTraces1024(benchmark::State& state) {
    tralvex::AcquisitionState a, b;
    for (tralvex::AcquisitionState* st : {&a, &b}) {
        st->Adc8Bit = true;
        st->ChannelOnB = st == &b;
        st->ChannelOnA = st == &a;
        st->applySampleCountRule();
    }
    tralvex::OscCaptureLatch latchA, latchB;
    tralvex::BuildOscCapture(a, {.timeDivTag = 100}, latchA);
    tralvex::BuildOscCapture(b, {.timeDivTag = 100}, latchB);
    const tralvex::FreqResponses responses;
    const std::vector<tralvex::Frame> frames = {makeRawFrame(0.0), makeRawFrame(0.7), makeRawFrame(1.9)};

    Chart chart;
    chart.resize(1400, 1000);
    chart.setMinMax(Axis::Bottom, 0.0, 102.3);
    chart.setTitle(Axis::Bottom, QStringLiteral("Время, мс"));
    tralvex::Series* sa = chart.addSeries(Axis::Left, Qt::red);
    tralvex::Series* sb = chart.addSeries(Axis::Right, Qt::blue);
    chart.show();
    QApplication::processEvents();
    std::size_t f = 0;
    for (auto _ : state) {
        const tralvex::Frame& raw = frames[f++ % frames.size()];
        tralvex::ProcessOscSamples(a, &raw, latchA, {}, responses);
        tralvex::ProcessOscSamples(b, &raw, latchB, {}, responses);
        const tralvex::TracePoints ta = tralvex::OscTrace(a, latchA, 100, true);
        const tralvex::TracePoints tb = tralvex::OscTrace(b, latchB, 100, false);
        sa->setData(ta.x, ta.y);
        sb->setData(tb.x, tb.y);
        chart.replot();
    }
    state.counters["points"] = sa->count() + sb->count();
}
BENCHMARK(BM_OscChainTwoTraces1024)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
