// Signal-processing costs per frame, side by side with FFTW's real-to-complex transform of the
// same lengths (the library a user would otherwise reach for). Run from the build tree:
// bench/bench_dsp --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "fft.h"
#include "usb_math.h"
#include "wavelet.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

namespace {

using namespace tralvex;

// Two tones and some noise, in volts.
std::vector<double> signal(std::size_t n) {
    std::mt19937 rng(1);
    std::normal_distribution<double> noise(0.0, 0.05);
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = 0.3 + std::sin(2 * std::numbers::pi * 7.3 * i / n) +
               0.4 * std::sin(2 * std::numbers::pi * 151.7 * i / n) + noise(rng);
    return v;
}

// An 8-bit frame of both channels (512 samples each): A a sine, B a noisy triangle.
Frame frame() {
    std::mt19937 rng(2);
    std::uniform_int_distribution<int> noise(-3, 3);
    Frame f{};
    for (std::size_t i = 0; i < 512; ++i) {
        const double a = 128 + 100 * std::sin(2 * std::numbers::pi * 9.5 * i / 512);
        const double tri = static_cast<double>((i * 4) % 128);
        f[2 * i] = static_cast<std::uint8_t>(a + noise(rng));
        f[2 * i + 1] = static_cast<std::uint8_t>(60 + tri + noise(rng));
    }
    return f;
}

TFreqResponse lowPass() {
    TFreqResponse r;
    r.count = 4;
    r.points[0] = {1, 1};
    r.points[1] = {1000, 1};
    r.points[2] = {1001, 0};
    r.points[3] = {10000, 0};
    return r;
}

// Every iteration restores the input first (ProcessSpectrum works in place); the copy of at
// most 8 KB is part of the figure.
void BM_ProcessSpectrumAmplitude(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<double> input = signal(n);
    SampleArray data{};
    for (auto _ : state) {
        std::memcpy(data.data(), input.data(), n * sizeof(double));
        ProcessSpectrum(std::span<double>(data).first(n), 10000, TFreqResponse{}, kWindowHann, false, false);
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ProcessSpectrumAmplitude)->Arg(1024)->Arg(512)->Arg(256);

void BM_ProcessSpectrumAmplitudeRectangular(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<double> input = signal(n);
    SampleArray data{};
    for (auto _ : state) {
        std::memcpy(data.data(), input.data(), n * sizeof(double));
        ProcessSpectrum(std::span<double>(data).first(n), 10000, TFreqResponse{}, kWindowRectangular, false, false);
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ProcessSpectrumAmplitudeRectangular)->Arg(1024)->Arg(512)->Arg(256);

void BM_ProcessSpectrumFilter(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<double> input = signal(n);
    const TFreqResponse response = lowPass();
    SampleArray data{};
    for (auto _ : state) {
        std::memcpy(data.data(), input.data(), n * sizeof(double));
        ProcessSpectrum(std::span<double>(data).first(n), 10000, response, kWindowRectangular, true, true);
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ProcessSpectrumFilter)->Arg(1024)->Arg(512)->Arg(256);

// The bare transform, for a like-for-like comparison with FFTW.
void BM_FftReal(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<double> input = signal(n);
    std::vector<double> re(n), im(n);
    for (auto _ : state) {
        std::memcpy(re.data(), input.data(), n * sizeof(double));
        FftReal(n, re, im);
        benchmark::DoNotOptimize(re.data());
        benchmark::DoNotOptimize(im.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FftReal)->Arg(1024)->Arg(512)->Arg(256);

// FFTW r2c, out of place (the input is preserved), planned with FFTW_MEASURE as a program that
// transforms frame after frame would.
void BM_FftwRealToComplex(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    double* in = fftw_alloc_real(n);
    fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    const std::vector<double> input = signal(static_cast<std::size_t>(n));
    std::memcpy(in, input.data(), n * sizeof(double));
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}
BENCHMARK(BM_FftwRealToComplex)->Arg(1024)->Arg(512)->Arg(256);

void BM_WaveletSmooth(benchmark::State& state) {
    const TVector input = signal(1024);
    for (auto _ : state) {
        TVector out = WaveletSmooth(input, 5, 3);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_WaveletSmooth);

void BM_ConvertFrameAndParams(benchmark::State& state) {
    AcquisitionState s;
    s.Adc8Bit = true;
    s.SetSampleRate(100000);
    const Frame raw = frame();
    for (auto _ : state) {
        s.ConvertFrame(raw);
        s.SignalParamsA = s.CalcSignalParams(s.VoltsA);
        s.SignalParamsB = s.CalcSignalParams(s.VoltsB);
        benchmark::DoNotOptimize(s.SignalParamsA);
        benchmark::DoNotOptimize(s.SignalParamsB);
    }
}
BENCHMARK(BM_ConvertFrameAndParams);

// The oscilloscope's whole chain for one frame of both channels (8-bit, 512 samples each):
// conversion, parameters, smoothing at the "maximal" level (order 5, 3 levels) and filtering.
void BM_OscilloscopeFrame(benchmark::State& state) {
    AcquisitionState s;
    s.Adc8Bit = true;
    s.SetSampleRate(100000);
    const Frame raw = frame();
    const TFreqResponse response = lowPass();
    auto processChannel = [&](SampleArray& volts, TSignalParams& params) {
        params = s.CalcSignalParams(volts);
        const std::span<double> valid = s.valid(volts);
        const TVector smooth = WaveletSmooth(TVector(valid.begin(), valid.end()), 5, 3);
        std::copy(smooth.begin(), smooth.end(), valid.begin());
        s.ProcessSpectrum(volts, response, kWindowRectangular, true, true);
    };
    for (auto _ : state) {
        s.ConvertFrame(raw);
        processChannel(s.VoltsA, s.SignalParamsA);
        processChannel(s.VoltsB, s.SignalParamsB);
        benchmark::DoNotOptimize(s.VoltsA.data());
        benchmark::DoNotOptimize(s.VoltsB.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OscilloscopeFrame);

} // namespace

BENCHMARK_MAIN();
