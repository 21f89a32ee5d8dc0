// The lane chart's per-column summaries: 16 channels (two buses) x 102 400 samples reduced to
// 1400 pixel columns, from the block levels and by walking every sample; and the rebuild of
// the block levels after a capture. Run with --benchmark_repetitions=9 for the median.
#include "edge_summary.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using tralvex::logic::EdgeSummary;
using tralvex::logic::SampleSpan;

constexpr std::size_t kSamples = 102400;
constexpr std::size_t kColumns = 1400;

// Clocks of several rates on the low channels, a slow counter above: busy and quiet lanes.
std::vector<std::uint8_t> bus(unsigned seed) {
    std::vector<std::uint8_t> v(kSamples);
    for (std::size_t i = 0; i < kSamples; ++i)
        v[i] = static_cast<std::uint8_t>(((i >> 1) & 1) | ((i >> 4) & 2) | ((i >> 9) & 4) | ((i / 5000 + seed) << 3));
    return v;
}

void BM_ColumnsFromBlockLevels(benchmark::State& state) {
    auto columns = static_cast<std::size_t>(state.range(0));
    auto a = bus(0), b = bus(3);
    EdgeSummary sa, sb;
    sa.rebuild(a.data(), a.size());
    sb.rebuild(b.data(), b.size());
    for (auto _ : state) {
        auto ca = sa.columns(0, kSamples, columns);
        auto cb = sb.columns(0, kSamples, columns);
        benchmark::DoNotOptimize(ca.data());
        benchmark::DoNotOptimize(cb.data());
    }
}
// 1400 columns: the whole diagram across a wide chart; 140: a narrow printout or thumbnail.
BENCHMARK(BM_ColumnsFromBlockLevels)->Arg(kColumns)->Arg(140)->Unit(benchmark::kMicrosecond);

void BM_ColumnsWalkingEverySample(benchmark::State& state) {
    auto columns = static_cast<std::size_t>(state.range(0));
    auto a = bus(0), b = bus(3);
    for (auto _ : state) {
        for (const auto* v : {&a, &b}) {
            std::vector<SampleSpan> cols(columns);
            for (std::size_t k = 0; k < columns; ++k)
                for (std::size_t i = k * kSamples / columns; i < (k + 1) * kSamples / columns; ++i)
                    cols[k].add((*v)[i]);
            benchmark::DoNotOptimize(cols.data());
        }
    }
}
BENCHMARK(BM_ColumnsWalkingEverySample)->Arg(kColumns)->Arg(140)->Unit(benchmark::kMicrosecond);

void BM_RebuildBlockLevels(benchmark::State& state) {
    auto a = bus(0);
    EdgeSummary s;
    for (auto _ : state) {
        s.rebuild(a.data(), a.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RebuildBlockLevels)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
