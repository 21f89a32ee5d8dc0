/*
 * Checks the transforms from fft.h against two references: a direct long-double DFT for accuracy,
 * and the step-by-step transform below, which builds its twiddles by recurrence, for bit-identical
 * results. The reference complex core does a bit-reversal permutation, radix-2 stages with
 * special-cased angles, and 1/sqrt(N) scaling in both directions. The real reference packs N
 * samples into N/2 complex ones, runs the core and unpacks the result. Further tests cover length
 * checking, refused lengths that leave the arrays alone, round trips whose tolerance grows with N,
 * and the stored spectrum scale factors.
 */
#include "fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

namespace tralvex {
namespace {

using Complex = std::complex<long double>;

// Plain O(N^2) DFT in long double, unitary, with the angle reduced exactly (k n mod N).
std::vector<Complex> directDft(const std::vector<double>& re, const std::vector<double>& im, bool inverse) {
    const std::size_t n = re.size();
    const long double sign = inverse ? 1.0L : -1.0L;
    std::vector<Complex> w(n);
    for (std::size_t m = 0; m < n; ++m) {
        const long double angle = 2.0L * std::numbers::pi_v<long double> * m / n;
        w[m] = Complex(std::cos(angle), sign * std::sin(angle));
    }
    std::vector<Complex> out(n);
    for (std::size_t k = 0; k < n; ++k) {
        Complex sum = 0;
        for (std::size_t t = 0; t < n; ++t)
            sum += Complex(re[t], im[t]) * w[(k * t) % n];
        // Dividing by sqrt(n) in both directions makes the reference unitary, the normalisation
        // the tested transforms share, so a unit impulse gives 1/sqrt(n) on every line.
        out[k] = sum / std::sqrt(static_cast<long double>(n));
    }
    return out;
}

std::vector<double> randomValues(std::size_t n, std::mt19937& rng) {
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v)
        x = dist(rng);
    return v;
}

// The transform written out step by step as it is defined (one loop per stage, twiddles read
// from the recurrence tables with their stride, unpacking line by line into fresh arrays). The
// fast version must give these numbers to the last bit, not merely a correct transform.
void definedComplexCore(std::size_t n, bool inverse, double* re, double* im) {
    // At least two entries, so c[1] and s[1] can be written even when n is 2 and n/2 would leave
    // room for one.
    std::vector<double> c(std::max<std::size_t>(n / 2, 2)), s(c.size());
    c[0] = 1;
    s[0] = 0;
    // s1 comes from c1 through a square root rather than from sin, and is negative, giving
    // forward-direction twiddles. The loop builds each entry from the previous one by angle
    // addition, so rounding accumulates exactly as in the recurrence.
    const double c1 = std::cos(2 * std::numbers::pi / n), s1 = -std::sqrt(1 - c1 * c1);
    c[1] = c1;
    s[1] = s1;
    for (std::size_t i = 2; i < n / 2; ++i) {
        c[i] = c[i - 1] * c1 - s[i - 1] * s1;
        s[i] = c[i - 1] * s1 + s[i - 1] * c1;
    }
    // Bit-reversal permutation: j follows the bit-reversed counterpart of i, and only j > i swaps,
    // so each pair swaps once. For n = 8, i = 1 pairs with j = 4 and i = 3 with j = 6.
    for (std::size_t i = 0, j = 0; i + 1 < n; ++i) {
        if (j > i) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
        std::size_t k = n / 2;
        while (j >= k) {
            j -= k;
            k /= 2;
        }
        j += k;
    }
    // The inverse conjugates the input here and the output through the negative sign of scale
    // below, so one set of forward twiddles serves both directions.
    if (inverse)
        for (std::size_t i = 0; i < n; ++i)
            im[i] = -im[i];
    const double h = 0.707106781186548;
    // d is the butterfly half-width of this stage, g the start of each group and p the position in
    // it; the twiddle angle is p/(2d) of a turn.
    for (std::size_t d = 1; d < n; d *= 2) {
        for (std::size_t g = 0; g < n; g += 2 * d) {
            for (std::size_t p = 0; p < d; ++p) {
                const std::size_t a = g + p, b = a + d;
                double tr, ti;
                // Special angles are handled before the table, so twiddles of one, of a pure
                // imaginary unit or with equal parts avoid rounded table products; bit-for-bit
                // agreement with the fast transform depends on taking these branches in this
                // order.
                if (p == 0) {
                    tr = re[b];
                    ti = im[b];
                } else if (p == d / 2) {
                    tr = im[b];
                    ti = -re[b];
                } else if (d >= 4 && p == d / 4) {
                    tr = (re[b] + im[b]) * h;
                    ti = (im[b] - re[b]) * h;
                } else if (d >= 4 && p == 3 * d / 4) {
                    tr = (im[b] - re[b]) * h;
                    ti = -(re[b] + im[b]) * h;
                } else {
                    // Stride into the n/2 table: with n = 16, d = 8 and p = 1 this reads entry 1,
                    // the angle of 1/16 turn that p/(2d) asks for.
                    const std::size_t w = p * n / (2 * d);
                    tr = c[w] * re[b] - s[w] * im[b];
                    ti = c[w] * im[b] + s[w] * re[b];
                }
                // b is written first because both of its lines need the original re[a] and im[a].
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] = re[a] + tr;
                im[a] = im[a] + ti;
            }
        }
    }
    // Taking fabs for re and the signed value for im completes, in the inverse, the conjugation
    // begun before the stages, while both parts are scaled by 1/sqrt(n).
    const double scale = (inverse ? -1.0 : 1.0) / std::sqrt(static_cast<double>(n));
    for (std::size_t i = 0; i < n; ++i) {
        re[i] *= std::fabs(scale);
        im[i] *= scale;
    }
}

// Real transform of n points through one complex transform of n/2: even samples become real parts
// and odd samples imaginary parts. im is never read, only replaced.
void definedReal(std::size_t n, std::vector<double>& re, std::vector<double>& im) {
    const std::size_t m = n / 2;
    std::vector<double> zr(m), zi(m);
    for (std::size_t i = 0; i < m; ++i) {
        zr[i] = re[2 * i];
        zi[i] = re[2 * i + 1];
    }
    definedComplexCore(m, false, zr.data(), zi.data());
    // The tables of length m, rebuilt here for the even lines.
    std::vector<double> c(std::max<std::size_t>(m / 2, 2)), s(c.size());
    c[0] = 1;
    const double c1 = std::cos(2 * std::numbers::pi / m), s1 = -std::sqrt(1 - c1 * c1);
    c[1] = c1;
    s[1] = s1;
    for (std::size_t i = 2; i < m / 2; ++i) {
        c[i] = c[i - 1] * c1 - s[i - 1] * s1;
        s[i] = c[i - 1] * s1 + s[i - 1] * c1;
    }
    std::vector<double> r(n), x(n);
    r[0] = (zr[0] + zi[0]) / std::sqrt(2.0);
    r[m] = (zr[0] - zi[0]) / std::sqrt(2.0);
    for (std::size_t k = 1; k < m; ++k) {
        const double a = zr[k] + zr[m - k], b = zi[k] + zi[m - k];
        const double d1 = zr[k] - zr[m - k], d2 = zi[k] - zi[m - k];
        double ck, sk;
        // Even k reuse table entry k/2, whose angle 2 pi (k/2)/m equals pi k/m; odd k have no
        // entry and take cos and sin directly.
        if (k % 2 == 0) {
            ck = c[k / 2];
            sk = s[k / 2];
        } else {
            ck = std::cos(std::numbers::pi * k / m);
            sk = -std::sin(std::numbers::pi * k / m);
        }
        r[k] = (a + ck * b + sk * d1) * 0.3535533905932738;
        x[k] = (d2 + sk * b - ck * d1) * 0.3535533905932738;
        // A real input has a conjugate-symmetric spectrum, so the upper half is mirrored instead
        // of computed.
        r[n - k] = r[k];
        x[n - k] = -x[k];
    }
    re = r;
    im = x;
}

TEST(Fft, CheckSizeAcceptsPowersOfTwoUpTo8192) {
    struct Case {
        std::size_t m;
        int bits;
        std::uint8_t error;
    } cases[] = {{0, 0, 1}, {1, 0, 1}, {2, 1, 0}, {3, 0, 2}, {12, 0, 2}, {1024, 10, 0}, {8192, 13, 0}, {16384, 0, 2}};
    for (const Case& c : cases) {
        const FftSize r = FftCheckSize(c.m);
        EXPECT_EQ(r.error, c.error) << c.m;
        if (c.error == 0) {
            EXPECT_EQ(r.bits, c.bits) << c.m;
        }
    }
}

// Refused lengths must return before touching the arrays. Only a valid length larger than the
// arrays throws, which is why that call comes last.
TEST(Fft, BadLengthsLeaveTheArraysUntouched) {
    std::vector<double> re = {1, 2, 3, 4, 5, 6}, im = {7, 8, 9, 10, 11, 12};
    const auto re0 = re, im0 = im;
    EXPECT_EQ(FftComplex(6, false, re, im), 2);
    EXPECT_EQ(FftReal(6, re, im), 2); // half length 3
    EXPECT_EQ(FftReal(2, re, im), 1); // half length 1
    EXPECT_EQ(FftReal(5, re, im), 2); // odd: 5 points do not pack into 2 complex ones
    EXPECT_EQ(FftComplex(1, true, re, im), 1);
    EXPECT_EQ(re, re0);
    EXPECT_EQ(im, im0);
    EXPECT_THROW(FftComplex(8, false, re, im), std::invalid_argument);
}

TEST(Fft, ConstantAndImpulse) {
    for (std::size_t n : {4u, 64u, 1024u}) {
        std::vector<double> re(n, 0.7), im(n, 123.0); // im is work space: its content must not matter
        ASSERT_EQ(FftReal(n, re, im), 0);
        EXPECT_NEAR(re[0], 0.7 * std::sqrt(n), 1e-12);
        for (std::size_t k = 1; k < n; ++k) {
            EXPECT_NEAR(re[k], 0.0, 1e-12) << n << " " << k;
            EXPECT_NEAR(im[k], 0.0, 1e-12) << n << " " << k;
        }
        std::fill(re.begin(), re.end(), 0.0);
        re[0] = 1.0;
        ASSERT_EQ(FftReal(n, re, im), 0);
        for (std::size_t k = 0; k < n; ++k) {
            EXPECT_NEAR(re[k], 1 / std::sqrt(n), 1e-12) << n << " " << k;
            EXPECT_NEAR(im[k], 0.0, 1e-12) << n << " " << k;
        }
    }
}

TEST(Fft, MatchesDirectDftOnRandomData) {
    std::mt19937 rng(7);
    for (std::size_t n = 2; n <= 2048; n *= 2) {
        const auto re0 = randomValues(n, rng), im0 = randomValues(n, rng);
        for (bool inverse : {false, true}) {
            auto re = re0, im = im0;
            ASSERT_EQ(FftComplex(n, inverse, re, im), 0);
            const auto expected = directDft(re0, im0, inverse);
            for (std::size_t k = 0; k < n; ++k) {
                ASSERT_NEAR(re[k], static_cast<double>(expected[k].real()), 1e-9) << n << " " << k;
                ASSERT_NEAR(im[k], static_cast<double>(expected[k].imag()), 1e-9) << n << " " << k;
            }
        }
        // The real transform needs at least four points, because its half length must itself be an
        // accepted length.
        if (n < 4)
            continue;
        auto re = re0, im = std::vector<double>(n);
        ASSERT_EQ(FftReal(n, re, im), 0);
        const auto expected = directDft(re0, std::vector<double>(n), false);
        for (std::size_t k = 0; k < n; ++k) {
            ASSERT_NEAR(re[k], static_cast<double>(expected[k].real()), 1e-9) << n << " " << k;
            ASSERT_NEAR(im[k], static_cast<double>(expected[k].imag()), 1e-9) << n << " " << k;
        }
        EXPECT_EQ(im[0], 0.0);
        EXPECT_EQ(im[n / 2], 0.0);
    }
}

// Compared with ASSERT_EQ, not within a tolerance, up to the largest accepted length of 8192.
TEST(Fft, GivesTheNumbersOfTheRecurrenceToTheLastBit) {
    std::mt19937 rng(11);
    for (std::size_t n = 2; n <= 8192; n *= 2) {
        const auto re0 = randomValues(n, rng), im0 = randomValues(n, rng);
        for (bool inverse : {false, true}) {
            auto re = re0, im = im0, dre = re0, dim = im0;
            ASSERT_EQ(FftComplex(n, inverse, re, im), 0);
            definedComplexCore(n, inverse, dre.data(), dim.data());
            for (std::size_t k = 0; k < n; ++k) {
                ASSERT_EQ(re[k], dre[k]) << n << " " << k;
                ASSERT_EQ(im[k], dim[k]) << n << " " << k;
            }
        }
        if (n < 4)
            continue;
        auto re = re0, im = im0, dre = re0, dim = im0;
        ASSERT_EQ(FftReal(n, re, im), 0);
        definedReal(n, dre, dim);
        for (std::size_t k = 0; k < n; ++k) {
            ASSERT_EQ(re[k], dre[k]) << n << " " << k;
            ASSERT_EQ(im[k], dim[k]) << n << " " << k;
        }
    }
}

TEST(Fft, ForwardThenInverseReturnsTheInput) {
    // The recurrence's sine, sqrt(1 - c^2) of a cosine close to 1, carries a relative error of
    // about 1e-16 / (2 pi / N)^2, so the transform is unitary only to that: 1e-12 holds up to 512
    // points, the longest frames (1024) come back within a few 1e-12, 8192 points within 1e-10.
    struct Case {
        std::size_t n;
        double tolerance;
    } cases[] = {{2, 1e-12}, {8, 1e-12}, {256, 1e-12}, {512, 1e-12}, {1024, 1e-11}, {8192, 1e-9}};
    std::mt19937 rng(3);
    for (const Case& c : cases) {
        const auto re0 = randomValues(c.n, rng), im0 = randomValues(c.n, rng);
        auto re = re0, im = im0;
        ASSERT_EQ(FftComplex(c.n, false, re, im), 0);
        ASSERT_EQ(FftComplex(c.n, true, re, im), 0);
        for (std::size_t k = 0; k < c.n; ++k) {
            ASSERT_NEAR(re[k], re0[k], c.tolerance) << c.n;
            ASSERT_NEAR(im[k], im0[k], c.tolerance) << c.n;
        }
    }
}

TEST(Fft, SpectrumScaleIsStoredForTheThreeFrameLengths) {
    // Equality with the same divisions means the factors must be exactly these double quotients;
    // other lengths have none, even valid transform lengths.
    EXPECT_EQ(SpectrumScale(256), 1 / 7.99);
    EXPECT_EQ(SpectrumScale(512), 1 / 11.3);
    EXPECT_EQ(SpectrumScale(1024), 1 / 15.98);
    EXPECT_FALSE(SpectrumScale(128).has_value());
    EXPECT_FALSE(SpectrumScale(2048).has_value());
}

} // namespace
} // namespace tralvex
