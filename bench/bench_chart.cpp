// Redraw cost of an oscilloscope chart: 1400 x 1000 pixels, two channels of 1024 points, new data
// for every frame. Runs offscreen (software painting) unless QT_QPA_PLATFORM says otherwise.
#include "chart.h"
#include "chart_series.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using tralvex::Chart;
using Axis = tralvex::Chart::Axis;

constexpr int kPoints = 1024;

struct Frame {
    std::vector<double> a = std::vector<double>(kPoints);
    std::vector<double> b = std::vector<double>(kPoints);
};

// A few frames of a sine and a noisy square, so each redraw gets data it has not drawn before.
std::vector<Frame> makeFrames() {
    std::vector<Frame> frames(8);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        for (int i = 0; i < kPoints; ++i) {
            const double t = 0.01 * i + 0.37 * static_cast<double>(f);
            frames[f].a[static_cast<std::size_t>(i)] = 15.0 * std::sin(t * 3.0);
            frames[f].b[static_cast<std::size_t>(i)] =
                (std::fmod(t, 2.0) < 1.0 ? 3.0 : -3.0) + 0.2 * std::sin(static_cast<double>(i * 7919 % 101));
        }
    }
    return frames;
}

void setUpChart(Chart& chart) {
    chart.resize(1400, 1000);
    chart.setMinMax(Axis::Bottom, 0.0, 102.3);
    chart.setTitle(Axis::Bottom, QStringLiteral("Время, мс"));
    chart.setMinMax(Axis::Right, -5.0, 5.0);
    chart.setAxisColor(Axis::Left, Qt::red);
    chart.setAxisColor(Axis::Right, Qt::blue);
}

// setData of both channels and the redraw into the chart's buffer (what a frame costs the window
// thread before the screen is updated).
void BM_ChartReplotNewFrame(benchmark::State& state) {
    Chart chart;
    setUpChart(chart);
    tralvex::Series* a = chart.addSeries(Axis::Left, Qt::red);
    tralvex::Series* b = chart.addSeries(Axis::Right, Qt::blue);
    chart.show();
    QApplication::processEvents();
    const std::vector<Frame> frames = makeFrames();
    std::size_t f = 0;
    for (auto _ : state) {
        const Frame& frame = frames[f++ % frames.size()];
        a->setUniform(frame.a, 0.0, 0.1);
        b->setUniform(frame.b, 0.05, 0.1);
        chart.replot();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kPoints);
}
BENCHMARK(BM_ChartReplotNewFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same plus painting the widget (what the user waits for).
void BM_ChartReplotAndPaint(benchmark::State& state) {
    Chart chart;
    setUpChart(chart);
    tralvex::Series* a = chart.addSeries(Axis::Left, Qt::red);
    tralvex::Series* b = chart.addSeries(Axis::Right, Qt::blue);
    chart.show();
    QApplication::processEvents();
    const std::vector<Frame> frames = makeFrames();
    std::size_t f = 0;
    for (auto _ : state) {
        const Frame& frame = frames[f++ % frames.size()];
        a->setUniform(frame.a, 0.0, 0.1);
        b->setUniform(frame.b, 0.05, 0.1);
        chart.replot();
        chart.repaint();
    }
}
BENCHMARK(BM_ChartReplotAndPaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
