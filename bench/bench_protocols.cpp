// Decoder throughput on 20 000 000-sample captures at 1 µs (a long logic file, far more than one
// capture of the instrument). Run from the build tree:
// bench/bench_protocols --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "i2c.h"
#include "spi.h"
#include "uart.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace tralvex;

constexpr std::size_t kSamples = 20'000'000;
constexpr double kPeriod = 1.0; // µs

std::vector<std::uint8_t> RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<std::uint8_t>(rng());
    return v;
}

// The tracks played from sample 100 at samplesPerStep; the rest of the capture idles at `idle`.
std::vector<std::uint8_t> Capture(std::initializer_list<StepTrack> tracks, double samplesPerStep, std::uint8_t idle) {
    std::vector<std::uint8_t> s(kSamples, idle);
    PlaySteps(s, 100, 1.0 / samplesPerStep, {tracks.begin(), tracks.size()}, 0);
    return s;
}

// UART 115 200 8N1, frames back to back on A0.
const std::vector<std::uint8_t>& UartCapture() {
    static const std::vector<std::uint8_t> s = [] {
        const double bitTime = 1e6 / 115200;
        const auto bytes = RandomBytes(static_cast<std::size_t>(kSamples / (10 * bitTime)) - 10, 1);
        const auto bits = UartFrameBits(bytes, {});
        return Capture({{1, bits}}, bitTime / kPeriod, 0xFF);
    }();
    return s;
}

// SPI mode 0 at 125 kHz: SCK on A0, MOSI on A1, MISO on A2, bytes back to back.
const std::vector<std::uint8_t>& SpiCapture() {
    static const std::vector<std::uint8_t> s = [] {
        const std::size_t count = kSamples / 64 - 10;
        const SpiSteps out = SpiHalfSteps(RandomBytes(count, 2), {});
        const SpiSteps in = SpiHalfSteps(RandomBytes(count, 3), {});
        return Capture({{1, out.sck}, {2, out.mosi}, {4, in.mosi}}, 4.0, 0x06);
    }();
    return s;
}

// I2C at 100 kbit/s: transactions of four bytes to changing addresses, reads and writes.
const std::vector<std::uint8_t>& I2cCapture() {
    static const std::vector<std::uint8_t> s = [] {
        std::mt19937 rng(4);
        std::vector<I2cMessage> messages;
        // About 38 bits a message (data, acknowledge and a share of address, starts and stops).
        while (messages.size() < kSamples / 10 / 11) {
            const auto address = static_cast<std::uint8_t>(rng() & 0x7F);
            const bool read = (rng() & 1) != 0;
            for (int i = 0; i < 4; ++i)
                messages.push_back({address, read, static_cast<std::uint8_t>(rng())});
        }
        const I2cSteps steps = I2cQuarterSteps(messages, 10.0);
        return Capture({{1, steps.scl}, {2, steps.sda}}, 2.5, 0x03);
    }();
    return s;
}

std::size_t Limit(const benchmark::State& state) {
    return state.range(0) == 0 ? kNoRowLimit : static_cast<std::size_t>(state.range(0));
}

void BM_UartDecode(benchmark::State& state) {
    const LogicTrace rx{UartCapture(), 1, kPeriod};
    std::size_t bytes = 0;
    for (auto _ : state) {
        const UartLine line = UartDecodeLine(rx, 115200, 0, {}, "RxD", Limit(state));
        bytes = line.bytes.size();
        benchmark::DoNotOptimize(line.bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kSamples));
}

void BM_SpiDecode(benchmark::State& state) {
    const auto& s = SpiCapture();
    const LogicTrace sck{s, 1, kPeriod};
    const LogicTrace mosi{s, 2, kPeriod};
    const LogicTrace miso{s, 4, kPeriod};
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto out = SpiDecode(sck, miso, mosi, 0, {}, Limit(state));
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kSamples));
}

void BM_I2cDecode(benchmark::State& state) {
    const auto& s = I2cCapture();
    const LogicTrace scl{s, 1, kPeriod};
    const LogicTrace sda{s, 2, kPeriod};
    std::size_t rows = 0;
    for (auto _ : state) {
        const I2cDecoded out = I2cDecode(scl, sda, 0, Limit(state));
        rows = out.rowCount;
        benchmark::DoNotOptimize(out.rows.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kSamples));
}

// Argument 0: no row limit; 100000000: a limit far above what the capture holds.
BENCHMARK(BM_UartDecode)->Arg(0)->Arg(100'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpiDecode)->Arg(0)->Arg(100'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_I2cDecode)->Arg(0)->Arg(100'000'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
