#pragma once
// Radix-2 fast Fourier transform for real and complex data in double precision, unitary in
// both directions (1/sqrt(N) each way). The twiddle factors come from an angle-addition
// recurrence seeded with cos(2 pi / N), not from a sine per entry, and the trivial twiddles are
// applied without multiplications; the results are therefore those of that recurrence, to the
// last bit, not those of an exact-trigonometry transform. Tables are built once per length and
// shared by all threads (read-only after construction).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tralvex {

// Result of FftCheckSize: error 0 = fine, 1 = below 2, 2 = not a power of two in 2 .. 8192.
struct FftSize {
    int bits = 0;
    std::uint8_t error = 2;
};

FftSize FftCheckSize(std::size_t m);

// In-place complex transform of the first n entries of re + j im. Returns the error byte of
// FftCheckSize(n); on an error the arrays are untouched. Forward: X[k] = 1/sqrt(n) sum x[i]
// e^(-2 pi j k i / n); inverse: the same with +j. Throws std::invalid_argument when re or im
// holds fewer than n entries (a caller's mistake, not a data condition).
std::uint8_t FftComplex(std::size_t n, bool inverse, std::span<double> re, std::span<double> im);

// Forward transform of n real samples in re[0 .. n-1]; im is work space (its input is ignored).
// On return re[k] + j im[k] = X[k] for k = 0 .. n-1, the upper half the conjugate mirror of the
// lower. The error byte is that of FftCheckSize(n / 2).
std::uint8_t FftReal(std::size_t n, std::span<double> re, std::span<double> im);

// Amplitude factors of the spectrum by frame length (stored values close to 2/sqrt(n), not
// computed from it). Only 256, 512 and 1024 have one.
inline constexpr double kSpectrumScale256 = 0.1251564455569462;  // 1/7.99
inline constexpr double kSpectrumScale512 = 0.08849557522123894; // 1/11.3
inline constexpr double kSpectrumScale1024 = 0.0625782227784731; // 1/15.98
std::optional<double> SpectrumScale(std::size_t n);

} // namespace tralvex
