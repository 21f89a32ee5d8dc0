// The logic page over the simulated instrument, offscreen with its lane chart at 1400 x 1000
// pixels: a received 1024-sample frame stored and the page repainted, the statistics window's
// recomputation over two full buses (16 channels x 102 400 samples), one generator step edited
// in the table or with the mouse on a bus B lane, and a 1024-step pattern file loaded. Every
// timed step that changes the picture ends with the event loop turn that repaints the page, so
// the figures are what the user waits for; the counter chart_paints shows that the chart was
// really drawn once per iteration.
#include "lane_chart.h"
#include "logic/lan_page.h"
#include "quiet_shell.h"
#include "simulated_backend.h"
#include "speed_button.h"
#include "usb.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using tralvex::LaneChart;
using tralvex::LanPage;
using tralvex::bench::QuietShell;
namespace logic = tralvex::logic;

// The page alone over a simulated instrument on an instant clock, shown with its chart at
// 1400 x 1000 pixels.
struct LanBench {
    tralvex::InstantClock clock;
    tralvex::sim::Instrument instrument{clock};
    tralvex::sim::SimulatedBackend backend{instrument};
    tralvex::UsbSession session{backend, clock};
    tralvex::AcquisitionState acq;
    tralvex::FreqResponses responses;
    QuietShell shell;
    tralvex::OscRanges ranges;
    tralvex::PageContext ctx{session, acq, responses, shell, ranges};
    LanPage page{ctx};
    int paints = 0;

    LanBench() {
        session.StartDevice(acq.CalibrationTable, false);
        page.resize(1900, 1300);
        page.show();
        QApplication::processEvents();
        const QSize extra = page.chart()->size() - QSize(1400, 1000);
        page.resize(page.size() - extra);
        QApplication::processEvents();
        QObject::connect(page.chart(), &LaneChart::afterDraw, [this] { ++paints; });
    }

    void click(const char* name) {
        QTest::mouseClick(page.findChild<tralvex::SpeedButton*>(QString::fromLatin1(name)), Qt::LeftButton);
        QApplication::processEvents();
    }

    // The pending repaint of the page, as the next event loop turn does it.
    static void settle() { QApplication::processEvents(); }

    void report(benchmark::State& state, int paintsBefore) {
        state.counters["chart_w"] = page.chart()->width();
        state.counters["chart_h"] = page.chart()->height();
        state.counters["chart_paints"] = benchmark::Counter(paints - paintsBefore, benchmark::Counter::kAvgIterations);
    }
};

// Milliseconds, five repetitions of at least half a second each, their aggregates only.
void medianOfFive(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);
}

// Busy and quiet lanes: clocks of several rates on the low channels, a slow count above.
std::uint8_t busValue(std::size_t i, unsigned seed) {
    return static_cast<std::uint8_t>(((i >> 1) & 1) | ((i >> 4) & 2) | ((i >> 9) & 4) | ((i / 5000 + seed) << 3));
}

tralvex::Frame makeFrame(unsigned seed) {
    tralvex::Frame frame{};
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = busValue(i * (seed + 1), seed);
    return frame;
}

// completeCapture is the page's frame handler: CompleteLogicCapture, then every trace, the
// generator table and the statistics follow; the repaint of the page is part of the step.
void BM_LogicCaptureToScreen(benchmark::State& state) {
    LanBench bench;
    const std::array<tralvex::Frame, 3> frames = {makeFrame(0), makeFrame(1), makeFrame(2)};
    bench.page.completeCapture(frames[0]);
    LanBench::settle();
    const int before = bench.paints;
    std::size_t f = 0;
    for (auto _ : state) {
        bench.page.completeCapture(frames[f++ % frames.size()]);
        LanBench::settle();
    }
    bench.report(state, before);
    state.counters["samples_a"] = static_cast<double>(bench.page.logic().BusASampleCount);
}
BENCHMARK(BM_LogicCaptureToScreen)->Apply(medianOfFive);

// Both buses full (the two-bus mode, as after a data file), the statistics window open.
void BM_LogicStatistics16x102400(benchmark::State& state) {
    LanBench bench;
    bench.click("spbtLANModeBusA");
    logic::LogicState& s = bench.page.logic();
    for (std::size_t i = 0; i < logic::kMainDiagramLimit; ++i) {
        s.BusASamples[i] = busValue(i, 0);
        s.BusBSamples[i] = busValue(i * 3, 5);
    }
    s.BusASampleCount = s.BusBSampleCount = logic::kMainDiagramLimit;
    bench.page.redrawTraces();
    bench.page.miLANStatClick();
    LanBench::settle();
    for (auto _ : state)
        bench.page.RecomputeLogicStatistics();
    state.counters["window_open"] = bench.page.statisticsWindow()->isVisible() ? 1 : 0;
    state.counters["samples"] = static_cast<double>(s.BusASampleCount + s.BusBSampleCount);
}
BENCHMARK(BM_LogicStatistics16x102400)->Apply(medianOfFive);

// One step typed into the table: the model's setData (as the cell editor commits it), which
// redraws that step on the bus B trace; then the repaint of the table and the chart.
void BM_GeneratorStepTable(benchmark::State& state) {
    LanBench bench;
    QAbstractItemModel* model = bench.page.generatorTable()->model();
    const int before = bench.paints;
    int k = 0;
    for (auto _ : state) {
        const int row = (k * 37) % static_cast<int>(logic::kPatternSteps);
        model->setData(model->index(row, 0), (k & 1) ? QStringLiteral("10100101") : QStringLiteral("01011010"),
                       Qt::EditRole);
        LanBench::settle();
        ++k;
    }
    bench.report(state, before);
}
BENCHMARK(BM_GeneratorStepTable)->Apply(medianOfFive);

// One step clicked on a bus B lane (press and release without a move writes that step),
// the left and right buttons taking turns so the step really changes; then the repaint.
void BM_GeneratorStepMouse(benchmark::State& state) {
    LanBench bench;
    LaneChart* chart = bench.page.chart();
    const double period = bench.page.logic().GeneratorSamplePeriod;
    const QPointF at(chart->xToPixel(40.5 * period), chart->yToPixel(5.3)); // lane of B2
    const QPointF global = chart->mapToGlobal(at);
    const int before = bench.paints;
    const std::uint8_t& step = bench.page.logic().BusBSamples[40];
    bool left = true;
    int written = 0;
    for (auto _ : state) {
        const Qt::MouseButton button = left ? Qt::LeftButton : Qt::RightButton;
        QMouseEvent press(QEvent::MouseButtonPress, at, global, button, button, Qt::NoModifier);
        QApplication::sendEvent(chart, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(chart, &release);
        LanBench::settle();
        written += ((step >> 2) & 1) == (left ? 1 : 0);
        left = !left;
    }
    bench.report(state, before);
    state.counters["steps_written"] = benchmark::Counter(written, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GeneratorStepMouse)->Apply(medianOfFive);

// Two different 1024-step pattern files opened in turn through the page (the dialog only picks
// the path), the table and the bus B trace redrawn.
void BM_GeneratorPatternFile(benchmark::State& state) {
    LanBench bench;
    QTemporaryDir dir;
    std::array<std::filesystem::path, 2> files;
    for (std::size_t f = 0; f < files.size(); ++f) {
        files[f] = std::filesystem::path(dir.path().toStdString()) / ("pattern" + std::to_string(f) + ".dat");
        std::vector<char> bytes(logic::kPatternSteps);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(busValue(i * (f + 1), static_cast<unsigned>(f)));
        std::ofstream(files[f], std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const int before = bench.paints;
    std::size_t f = 0;
    for (auto _ : state) {
        bench.page.openGeneratorPattern(files[f++ % files.size()]);
        LanBench::settle();
    }
    bench.report(state, before);
}
BENCHMARK(BM_GeneratorPatternFile)->Apply(medianOfFive);

} // namespace
