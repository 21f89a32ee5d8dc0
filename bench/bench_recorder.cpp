// A day of chart recording (both channels, one point per 10 ms: 8.64 million points each) on a
// 1400 x 1000 chart: appending a frame and redrawing at several zoom levels, a full-range redraw,
// the record's memory per point, the same chart handed every point (a naive port), and what the
// crash journal adds to each frame.
#include "chart.h"
#include "chart_series.h"
#include "recorder_journal_writer.h"
#include "recorder_record.h"

#include <QApplication>
#include <qcustomplot.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using tralvex::Chart;
using tralvex::RecorderRecord;
using Axis = tralvex::Chart::Axis;

constexpr std::size_t kDay = 8'640'000;
constexpr std::size_t kFrame = 256;
constexpr double kPeriod = 0.01;

double signalA(std::size_t i) {
    return 2.0 * std::sin(i * 1e-4) + 0.3 * std::sin(i * 0.37) + 0.05 * ((i * 7919) % 13);
}
double signalB(std::size_t i) {
    return std::fmod(i * 3e-5, 2.0) - 1.0 + 0.1 * std::sin(i * 0.011);
}

struct Day {
    RecorderRecord a{kPeriod}, b{kPeriod};
    Day() {
        std::vector<double> fa(kFrame), fb(kFrame);
        for (std::size_t at = 0; at < kDay; at += kFrame) {
            for (std::size_t i = 0; i < kFrame; ++i) {
                fa[i] = signalA(at + i);
                fb[i] = signalB(at + i);
            }
            a.append(fa);
            b.append(fb);
        }
    }
};

Day& day() {
    static Day d;
    return d;
}

struct RecorderChart {
    Chart chart;
    tralvex::Series* a;
    tralvex::Series* b;
    std::vector<double> xs, ys;
    RecorderChart() {
        chart.resize(1400, 1000);
        chart.setMinMax(Axis::Left, -5, 5);
        chart.setMinMax(Axis::Right, -5, 5);
        chart.setTitle(Axis::Bottom, QStringLiteral("Время, с"));
        a = chart.addSeries(Axis::Left, Qt::red);
        b = chart.addSeries(Axis::Right, Qt::blue);
        chart.show();
        QApplication::processEvents();
    }
    // What the page does after each frame: the visible range, reduced to the plot's columns.
    void show(const RecorderRecord& ra, const RecorderRecord& rb, double t0, double t1) {
        int columns = chart.plotRect().width();
        chart.setMinMax(Axis::Bottom, t0, t1);
        ra.visiblePoints(t0, t1, columns, xs, ys);
        a->setData(xs, ys);
        rb.visiblePoints(t0, t1, columns, xs, ys);
        b->setData(xs, ys);
        chart.replot();
        chart.repaint();
    }
};

// Appending one frame to both channels plus the redraw, the view ending at the newest point and
// spanning state.range(0) seconds.
void BM_RecorderAppendFrameAndRepaint(benchmark::State& state) {
    Day& d = day();
    RecorderChart view;
    std::vector<double> fa(kFrame), fb(kFrame);
    double span = static_cast<double>(state.range(0));
    for (auto _ : state) {
        std::size_t at = d.a.count();
        for (std::size_t i = 0; i < kFrame; ++i) {
            fa[i] = signalA(at + i);
            fb[i] = signalB(at + i);
        }
        d.a.append(fa);
        d.b.append(fb);
        double last = d.a.lastTime();
        view.show(d.a, d.b, std::max(0.0, last - span), last);
    }
}
BENCHMARK(BM_RecorderAppendFrameAndRepaint)->Arg(3)->Arg(600)->Arg(3600)->Arg(86400)->Unit(benchmark::kMillisecond);

void BM_RecorderFullRangeRepaint(benchmark::State& state) {
    Day& d = day();
    RecorderChart view;
    for (auto _ : state)
        view.show(d.a, d.b, 0.0, d.a.lastTime());
    state.counters["bytes_per_point"] =
        static_cast<double>(d.a.memoryBytes() + d.b.memoryBytes()) / static_cast<double>(d.a.count() + d.b.count());
}
BENCHMARK(BM_RecorderFullRangeRepaint)->Unit(benchmark::kMillisecond);

// The reduction alone, both channels, full range on 1380 columns.
void BM_RecorderVisiblePointsFullRange(benchmark::State& state) {
    Day& d = day();
    std::vector<double> xs, ys;
    for (auto _ : state) {
        d.a.visiblePoints(0.0, d.a.lastTime(), 1380, xs, ys);
        d.b.visiblePoints(0.0, d.b.lastTime(), 1380, xs, ys);
        benchmark::DoNotOptimize(ys.data());
    }
}
BENCHMARK(BM_RecorderVisiblePointsFullRange)->Unit(benchmark::kMillisecond);

// The naive port: every point of both channels in QCustomPlot's own graphs (its adaptive
// sampling on), full range.
void BM_NaiveAllPointsFullRepaint(benchmark::State& state) {
    auto plot = std::make_unique<QCustomPlot>();
    plot->resize(1400, 1000);
    QCPGraph* a = plot->addGraph();
    QCPGraph* b = plot->addGraph(plot->xAxis, plot->yAxis2);
    {
        QVector<double> xs(kDay), ya(kDay), yb(kDay);
        for (std::size_t i = 0; i < kDay; ++i) {
            xs[i] = i * kPeriod;
            ya[i] = signalA(i);
            yb[i] = signalB(i);
        }
        a->setData(xs, ya, true);
        b->setData(xs, yb, true);
    }
    plot->xAxis->setRange(0, (kDay - 1) * kPeriod);
    plot->yAxis->setRange(-5, 5);
    plot->yAxis2->setRange(-5, 5);
    plot->show();
    QApplication::processEvents();
    for (auto _ : state) {
        plot->replot();
        plot->repaint();
    }
    state.counters["bytes_per_point"] = static_cast<double>(sizeof(QCPGraphData));
}
BENCHMARK(BM_NaiveAllPointsFullRepaint)->Unit(benchmark::kMillisecond)->Iterations(5);

// A journal in a folder of its own under the system's temporary folder.
struct JournalFile {
    std::filesystem::path folder;
    JournalFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-journal-XXXXXX").string();
        folder = mkdtemp(pattern.data());
    }
    ~JournalFile() { std::filesystem::remove_all(folder); }
    std::filesystem::path path() const { return folder / "recorder.journal"; }
};

constexpr tralvex::RecorderJournalHead kJournalHead{.channelA = true, .channelB = true, .tag = 1, .period = kPeriod};

// What the window thread pays per frame (256 points of both channels) for the journal: the
// points encoded and checked into memory; the writer's thread puts them on the disk every 2 s.
void BM_RecorderJournalAppendFrame(benchmark::State& state) {
    JournalFile file;
    tralvex::RecorderJournalWriter writer(file.path(), kJournalHead);
    std::vector<double> fa(kFrame), fb(kFrame);
    for (std::size_t i = 0; i < kFrame; ++i) {
        fa[i] = signalA(i);
        fb[i] = signalB(i);
    }
    for (auto _ : state)
        writer.append(fa, fb);
    writer.discard();
}
BENCHMARK(BM_RecorderJournalAppendFrame)->Unit(benchmark::kMicrosecond);

// The writer thread's work for one flush of state.range(0) frames: write and fdatasync. It
// never runs on the window thread; shown to size the flush interval.
void BM_RecorderJournalFlush(benchmark::State& state) {
    JournalFile file;
    tralvex::RecorderJournalWriter writer(file.path(), kJournalHead, std::chrono::hours(1));
    std::vector<double> fa(kFrame), fb(kFrame);
    for (std::size_t i = 0; i < kFrame; ++i) {
        fa[i] = signalA(i);
        fb[i] = signalB(i);
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (int f = 0; f < state.range(0); ++f)
            writer.append(fa, fb);
        state.ResumeTiming();
        writer.flush();
    }
    writer.discard();
}
BENCHMARK(BM_RecorderJournalFlush)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
