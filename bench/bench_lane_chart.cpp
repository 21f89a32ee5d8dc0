// The lane chart's repaint: 16 channels x 102 400 samples, the whole diagram on a 1400 x 1000
// picture (one entry per pixel column from the edge summaries), and a 127-sample window at 1:1
// (every step drawn). Run with --benchmark_repetitions=9 for the median.
#include "lane_chart.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using tralvex::LaneChart;
using tralvex::logic::LogicTrace;

constexpr std::size_t kSamples = 102400;

// Clocks of several rates on the low channels, a slow counter above: busy and quiet lanes.
std::vector<std::uint8_t> bus(unsigned seed) {
    std::vector<std::uint8_t> v(kSamples);
    for (std::size_t i = 0; i < kSamples; ++i)
        v[i] = static_cast<std::uint8_t>(((i >> 1) & 1) | ((i >> 4) & 2) | ((i >> 9) & 4) | ((i / 5000 + seed) << 3));
    return v;
}

void repaint(benchmark::State& state, double lo, double hi) {
    const auto a = bus(0), b = bus(3);
    LaneChart chart;
    chart.resize(1400, 1000);
    chart.setTrace(LaneChart::MainA, a.data(), LogicTrace{0, kSamples, 0.0, 1.0});
    chart.setTrace(LaneChart::MainB, b.data(), LogicTrace{0, kSamples, 0.0, 1.0});
    chart.setWindow(lo, hi);
    QImage image(1400, 1000, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        chart.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_WholeDiagram(benchmark::State& state) {
    repaint(state, 0.0, static_cast<double>(kSamples - 1));
}
BENCHMARK(BM_WholeDiagram)->Unit(benchmark::kMillisecond);

void BM_Window127Samples(benchmark::State& state) {
    repaint(state, 50000.0, 50127.0);
}
BENCHMARK(BM_Window127Samples)->Unit(benchmark::kMillisecond);

} // namespace
