#include "usb_math.h"

#include "fft.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <vector>

namespace tralvex {

// ---- Acquisition state ----

void AcquisitionState::SetSampleRate(double requestedHz) {
    double divider = std::trunc(kAdcClockHz / requestedHz);
    // A rate above the clock (or no rate at all) would divide by zero; the clock itself is the
    // fastest the instrument can be asked for.
    if (!std::isfinite(divider) || divider < 1.0)
        divider = 1.0;
    SampleRate = kAdcClockHz / divider;
    if (ChannelOnA && ChannelOnB)
        SampleRate = SampleRate / 2.0;
    SamplePeriod = 1.0 / SampleRate;
}

void AcquisitionState::applySampleCountRule() {
    SampleCount = Adc8Bit ? 1024 : 512;
    if (ChannelOnA && ChannelOnB)
        SampleCount = static_cast<std::uint16_t>(SampleCount / 2);
}

void AcquisitionState::ConvertFrame(const Frame& raw) {
    applySampleCountRule();
    const int a = CalibrationIndex(true, RangeX10A);
    const int b = CalibrationIndex(false, RangeX10B);
    const double uoA = CalibrationTable[a];
    const double kA = CalibrationTable[a + 1];
    const double uoB = CalibrationTable[b];
    const double kB = CalibrationTable[b + 1];
    const bool both = ChannelOnA && ChannelOnB;
    const std::size_t samples = Adc8Bit ? raw.size() : raw.size() / 2;

    // Each channel receives exactly SampleCount samples, so writing them in place is the same as
    // converting into scratch arrays and copying the first SampleCount.
    for (std::size_t i = 0; i < samples; ++i) {
        const double r = Adc8Bit ? raw[i] * 256.0 : raw[2 * i] + 256.0 * raw[2 * i + 1];
        if (both) {
            if (i % 2 == 0)
                VoltsA[i / 2] = uoA - kA * r;
            else
                VoltsB[i / 2] = uoB - kB * r;
        } else if (ChannelOnA) {
            VoltsA[i] = uoA - kA * r;
        } else if (ChannelOnB) {
            VoltsB[i] = uoB - kB * r;
        }
    }
}

std::span<double> AcquisitionState::valid(SampleArray& values) const {
    return std::span<double>(values).first(std::min<std::size_t>(SampleCount, values.size()));
}

std::span<const double> AcquisitionState::valid(const SampleArray& values) const {
    return std::span<const double>(values).first(std::min<std::size_t>(SampleCount, values.size()));
}

TSignalParams AcquisitionState::CalcSignalParams(const SampleArray& values) const {
    return tralvex::CalcSignalParams(valid(values), SampleRate);
}

void AcquisitionState::ProcessSpectrum(SampleArray& data, const TFreqResponse& response, FftWindowType window,
                                       bool weight, bool filter) const {
    tralvex::ProcessSpectrum(valid(data), SampleRate, response, window, weight, filter);
}

// ---- Signal parameters ----

TSignalParams CalcSignalParams(std::span<const double> v, double sampleRate) {
    TSignalParams p;
    const std::size_t n = v.size();
    if (n == 0) // nothing measured: all zero rather than a division by zero
        return p;

    double sum = 0.0;
    p.Umax = v[0];
    p.Umin = v[0];
    for (double x : v) {
        p.Umax = std::max(p.Umax, x);
        p.Umin = std::min(p.Umin, x);
        sum += x;
    }
    if (p.Umax == p.Umin) {
        // A constant frame: the rounding of the running sum must not show up as a mean a hair
        // off the value and a tiny AC level.
        p.Uc = p.Umax;
        return p;
    }
    p.Uc = sum / static_cast<double>(n);
    double squares = 0.0;
    for (double x : v)
        squares += (x - p.Uc) * (x - p.Uc);
    const double variance = squares / static_cast<double>(n);
    p.Uv = variance > 0.0 ? std::sqrt(variance) : 0.0;

    // Crossings of the mean level, interpolated between samples. Crossings closer than 12.5 us
    // to the previous one are contact bounce or noise and are skipped.
    const double minInterval = sampleRate / 80000.0;
    double last = 0.0; // position of the previous crossing; 0 = none yet (a crossing is never at 0)
    double intervals = 0.0;
    double lastInterval = 0.0;
    int count = 0;
    double prev = v[0] - p.Uc;
    for (std::size_t j = 1; j + 1 < n; ++j) {
        const double cur = v[j] - p.Uc;
        if (!(prev * cur > 0.0 || prev == 0.0)) {
            const double x = static_cast<double>(j) + cur / (prev - cur);
            if (x - last > minInterval) {
                if (last != 0.0) {
                    lastInterval = x - last;
                    intervals += lastInterval;
                    ++count;
                }
                last = x;
            }
        }
        prev = cur;
    }
    if (count >= 4 && count < 500) {
        // The high and low halves of a pulse train differ in length: an odd number of intervals
        // holds one more of one kind and biases the average, so the last one is left out.
        if (count % 2 != 0) {
            intervals -= lastInterval;
            --count;
        }
        p.F = sampleRate / (2.0 * intervals / count);
    }
    return p;
}

// ---- Text helpers ----

namespace {

// Blanks and control characters at both ends, as the table cells' trim does.
std::string_view trimmed(std::string_view text) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string ByteToBin(std::uint8_t b, bool withDot) {
    std::string text;
    for (int bit = 7; bit >= 0; --bit) {
        text += (b >> bit) & 1 ? '1' : '0';
        if (withDot && bit == 4)
            text += '.';
    }
    return text;
}

int BinToByte(std::string_view text) {
    std::uint32_t result = 0; // unsigned: long texts wrap instead of overflowing
    for (char c : trimmed(text))
        result = result * 2 + (c == '1' ? 1 : 0);
    return static_cast<int>(result);
}

int HexToByte(std::string_view text) {
    std::uint32_t result = 0;
    for (char c : trimmed(text)) {
        const auto code = static_cast<std::uint32_t>(static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c));
        result = result * 16 + (code < 58 ? code - 48 : code - 55);
    }
    return static_cast<int>(result);
}

// ---- Windows ----

namespace {

double windowFactor(FftWindowType type, std::size_t i, std::size_t n) {
    const double x = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
    switch (type) {
    case kWindowHamming:
        return 0.54 - 0.46 * std::cos(x);
    case kWindowHann:
        return 0.5 - 0.5 * std::cos(x);
    case kWindowBlackman:
        return 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2 * x);
    case kWindowBlackmanHarris:
        return 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    default:
        return 1.0;
    }
}

// Window factors of power-of-two lengths are computed once: the cosines cost more than the
// whole transform. Other lengths are computed on the fly (the system never uses them).
constexpr int kMaxWindowBits = 13;
const std::vector<double>* cachedWindow(FftWindowType type, std::size_t n) {
    if (type < kWindowHamming || type > kWindowBlackmanHarris || n == 0 || (n & (n - 1)) != 0 ||
        n > (std::size_t{1} << kMaxWindowBits))
        return nullptr;
    const int bits = std::countr_zero(n);
    const int slot = (type - 1) * (kMaxWindowBits + 1) + bits;
    static std::array<std::once_flag, 4 * (kMaxWindowBits + 1)> once;
    static std::array<std::unique_ptr<std::vector<double>>, 4 * (kMaxWindowBits + 1)> tables;
    std::call_once(once[slot], [&] {
        auto w = std::make_unique<std::vector<double>>(n);
        for (std::size_t i = 0; i < n; ++i)
            (*w)[i] = windowFactor(type, i, n);
        tables[slot] = std::move(w);
    });
    return tables[slot].get();
}

} // namespace

void ApplyFftWindow(std::span<double> data, FftWindowType type) {
    if (type < kWindowHamming || type > kWindowBlackmanHarris)
        return;
    const std::size_t n = data.size();
    if (const std::vector<double>* w = cachedWindow(type, n)) {
        for (std::size_t i = 0; i < n; ++i)
            data[i] *= (*w)[i];
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        data[i] *= windowFactor(type, i, n);
}

// ---- Responses and the spectrum ----

namespace {

// Gain of the response at each line i < n/2 (n/2 entries into gains). The frequencies are
// computed first (one vector loop), then each run of lines in one segment gets its gains in
// another; per line the arithmetic is the interpolation as written.
void responseGains(const TFreqResponse& response, std::size_t n, double sampleRate, double* gains) {
    const std::size_t lines = n / 2;
    const std::size_t c = response.UsedCount();
    const auto& pt = response.points;
    double* f = gains; // the frequencies live in the output until each is replaced by its gain
    for (std::size_t i = 0; i < lines; ++i)
        f[i] = static_cast<double>(i) * sampleRate / static_cast<double>(n);

    std::size_t j = 0;
    for (std::size_t i = 0; i < lines;) {
        // The segment is the first j with f < F[j+1], else the last one. Every j skipped for one
        // line is skipped for any higher frequency, so the search resumes where it stopped.
        if (i > 0 && f[i] < f[i - 1])
            j = 0;
        while (j < c - 2 && !(f[i] < pt[j + 1].frequency))
            ++j;
        std::size_t end = i + 1;
        if (j < c - 2) {
            while (end < lines && f[end] < pt[j + 1].frequency && !(f[end] < f[end - 1]))
                ++end;
        } else {
            while (end < lines && !(f[end] < f[end - 1]))
                ++end;
        }
        const double f0 = pt[j].frequency, g0 = pt[j].gain;
        const double f1 = pt[j + 1].frequency, g1 = pt[j + 1].gain;
        if (f1 == f0) {
            // Two points at one frequency are a step: no slope to follow, and dividing by the
            // zero width would turn the whole frame into infinities. Below it the left gain
            // holds, from it on the right one.
            for (std::size_t k = i; k < end; ++k)
                gains[k] = f[k] < f0 ? g0 : g1;
        } else {
            const double dg = g1 - g0;
            const double df = f1 - f0;
            for (std::size_t k = i; k < end; ++k)
                gains[k] = g0 + (f[k] - f0) * dg / df;
        }
        i = end;
    }

    // Beyond the first and the last point the response holds their gains: a slope continued
    // past the drawn curve would amplify or invert everything the user did not draw.
    const double first = pt[0].frequency, lastF = pt[c - 1].frequency;
    if (first <= lastF) {
        for (std::size_t i = 0; i < lines; ++i) {
            const double fi = static_cast<double>(i) * sampleRate / static_cast<double>(n);
            if (fi < first)
                gains[i] = pt[0].gain;
            else if (fi > lastF)
                gains[i] = pt[c - 1].gain;
        }
    }
}

void applyGains(std::span<double> data, const double* gains, double factor) {
    const std::size_t n = data.size();
    for (std::size_t i = 0; i < n / 2; ++i) {
        data[i] = data[i] * gains[i];
        if (i > 0)
            data[n - i] = factor * data[i];
    }
}

} // namespace

void ApplyResponse(std::span<double> data, const TFreqResponse& response, double sampleRate, double factor) {
    if (!response.InUse())
        return;
    std::array<double, kMaxSampleCount / 2> small;
    std::vector<double> large;
    double* gains = small.data();
    if (data.size() / 2 > small.size()) {
        large.resize(data.size() / 2);
        gains = large.data();
    }
    responseGains(response, data.size(), sampleRate, gains);
    applyGains(data, gains, factor);
}

void ProcessSpectrum(std::span<double> data, double sampleRate, const TFreqResponse& response, FftWindowType window,
                     bool weight, bool filter) {
    const std::size_t n = data.size();
    const std::optional<double> scale = SpectrumScale(n);
    if (n > kMaxSampleCount || n % 2 != 0 || FftCheckSize(n / 2).error != 0 || (!filter && !scale))
        return;

    ApplyFftWindow(data, window);
    std::array<double, kMaxSampleCount> im;
    FftReal(n, data, im);

    if (!filter) {
        const double k = *scale;
        for (std::size_t i = 0; i < n / 2; ++i)
            data[i] = k * std::sqrt(data[i] * data[i] + im[i] * im[i]);
        data[0] = data[0] / 2.0;
        if (weight)
            ApplyResponse(data, response, sampleRate, 1.0);
        return;
    }

    // The real and imaginary parts get the same real gain; the upper half becomes the conjugate
    // of the lower, so the inverse transform is real.
    if (response.InUse()) {
        std::array<double, kMaxSampleCount / 2> gains;
        responseGains(response, n, sampleRate, gains.data());
        applyGains(data, gains.data(), 1.0);
        applyGains(std::span<double>(im).first(n), gains.data(), -1.0);
    }
    FftComplex(n, true, data, im);
}

} // namespace tralvex
