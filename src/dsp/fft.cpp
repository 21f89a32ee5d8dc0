#include "fft.h"

#include "vector_clones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace tralvex {

namespace {

constexpr int kMaxBits = 13;
constexpr double kHalfSqrt2 = 0.707106781186548;     // the trivial twiddles (1 -+ j) / sqrt 2
constexpr double kUnpackFactor = 0.3535533905932738; // 1 / (2 sqrt 2)
constexpr std::size_t kFirstTableStage = 8;          // stages below this half-span are all trivial

// Everything a transform of one length needs, built once. The stage twiddles are the entries of
// the recurrence tables that a stage uses, laid out contiguously so that a stage reads them with
// unit stride; they are copies, so the numbers are the table's.
struct Plan {
    std::size_t n = 0;
    std::vector<double> cosTable;           // C[i], i = 0 .. n/2 - 1
    std::vector<double> sinTable;           // S[i]
    std::vector<std::uint32_t> source;      // the permutation brings input entry source[j] to position j
    std::vector<double> stageCos, stageSin; // stage of half-span d starts at d - 8
    // Unpacking factors of a real transform of 2n points, index k = 1 .. n-1: even k from the
    // tables, odd k evaluated with cos and sin.
    std::vector<double> unpackCos, unpackSin;
};

void buildTables(Plan& p) {
    const std::size_t n = p.n;
    const std::size_t half = n / 2;
    p.cosTable.assign(std::max<std::size_t>(half, 2), 0.0);
    p.sinTable.assign(p.cosTable.size(), 0.0);
    p.cosTable[0] = 1.0;
    p.sinTable[0] = 0.0;
    const double c = std::cos(2.0 * std::numbers::pi / static_cast<double>(n));
    const double s = -std::sqrt(1.0 - c * c);
    p.cosTable[1] = c;
    p.sinTable[1] = s;
    for (std::size_t i = 2; i < half; ++i) {
        p.cosTable[i] = p.cosTable[i - 1] * c - p.sinTable[i - 1] * s;
        p.sinTable[i] = p.cosTable[i - 1] * s + p.sinTable[i - 1] * c;
    }
}

// The bit-reversal permutation, as the swap loop defines it, applied to the indices once; a
// transform then gathers through the table instead of swapping in place.
void buildPermutation(Plan& p) {
    const std::size_t n = p.n;
    p.source.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        p.source[i] = static_cast<std::uint32_t>(i);
    std::size_t j = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (j > i)
            std::swap(p.source[i], p.source[j]);
        std::size_t k = n / 2;
        while (j >= k && k > 0) {
            j -= k;
            k /= 2;
        }
        j += k;
    }
}

void buildStageTwiddles(Plan& p) {
    const std::size_t n = p.n;
    for (std::size_t d = kFirstTableStage; d < n; d *= 2) {
        const std::size_t stride = n / (2 * d);
        for (std::size_t q = 0; q < d; ++q) {
            p.stageCos.push_back(p.cosTable[q * stride]);
            p.stageSin.push_back(p.sinTable[q * stride]);
        }
    }
}

void buildUnpack(Plan& p) {
    const std::size_t m = p.n;
    p.unpackCos.assign(m, 0.0);
    p.unpackSin.assign(m, 0.0);
    for (std::size_t k = 1; k < m; ++k) {
        if (k % 2 == 0) {
            p.unpackCos[k] = p.cosTable[k / 2];
            p.unpackSin[k] = p.sinTable[k / 2];
        } else {
            const double angle = std::numbers::pi * static_cast<double>(k) / static_cast<double>(m);
            p.unpackCos[k] = std::cos(angle);
            p.unpackSin[k] = -std::sin(angle);
        }
    }
}

const Plan& planFor(int bits) {
    static std::array<std::once_flag, kMaxBits + 1> once;
    static std::array<std::unique_ptr<Plan>, kMaxBits + 1> plans;
    std::call_once(once[bits], [bits] {
        auto p = std::make_unique<Plan>();
        p->n = std::size_t{1} << bits;
        buildTables(*p);
        buildPermutation(*p);
        buildStageTwiddles(*p);
        buildUnpack(*p);
        plans[bits] = std::move(p);
    });
    return *plans[bits];
}

// Butterflies x[a] +- W x[b] with W from the stage table; a and b never overlap.
[[gnu::always_inline]] inline void tableButterflies(double* __restrict ar, double* __restrict ai, double* __restrict br,
                                                    double* __restrict bi, const double* __restrict wr,
                                                    const double* __restrict wi, std::size_t count) {
    for (std::size_t q = 0; q < count; ++q) {
        const double tr = wr[q] * br[q] - wi[q] * bi[q];
        const double ti = wr[q] * bi[q] + wi[q] * br[q];
        br[q] = ar[q] - tr;
        bi[q] = ai[q] - ti;
        ar[q] = ar[q] + tr;
        ai[q] = ai[q] + ti;
    }
}

inline void butterfly(double& ar, double& ai, double& br, double& bi, double tr, double ti) {
    br = ar - tr;
    bi = ai - ti;
    ar = ar + tr;
    ai = ai + ti;
}

// W = 1
inline void butterflyOne(double* re, double* im, std::size_t a, std::size_t b) {
    butterfly(re[a], im[a], re[b], im[b], re[b], im[b]);
}
// W = -j
inline void butterflyMinusJ(double* re, double* im, std::size_t a, std::size_t b) {
    const double tr = im[b];
    const double ti = -re[b];
    butterfly(re[a], im[a], re[b], im[b], tr, ti);
}
// W = (1 - j) / sqrt 2
inline void butterflyEighth(double* re, double* im, std::size_t a, std::size_t b) {
    const double tr = (re[b] + im[b]) * kHalfSqrt2;
    const double ti = (im[b] - re[b]) * kHalfSqrt2;
    butterfly(re[a], im[a], re[b], im[b], tr, ti);
}
// W = (-1 - j) / sqrt 2
inline void butterflyThreeEighths(double* re, double* im, std::size_t a, std::size_t b) {
    const double tr = (im[b] - re[b]) * kHalfSqrt2;
    const double ti = -(re[b] + im[b]) * kHalfSqrt2;
    butterfly(re[a], im[a], re[b], im[b], tr, ti);
}

// W = wr + j wi from the stage table
inline void butterflyTable(double* re, double* im, std::size_t a, std::size_t b, double wr, double wi) {
    const double tr = wr * re[b] - wi * im[b];
    const double ti = wr * im[b] + wi * re[b];
    butterfly(re[a], im[a], re[b], im[b], tr, ti);
}

// Work space of the calling thread, grown as needed and kept (the transforms run on the window
// thread frame after frame; no allocation per call).
double* scratch(int slot, std::size_t n) {
    thread_local std::array<std::vector<double>, 2> buffers;
    std::vector<double>& buffer = buffers[slot];
    if (buffer.size() < n)
        buffer.resize(n);
    return buffer.data();
}

// Stages of half-span 1, 2 and 4 on eight values (all twiddles trivial).
inline void firstThreeStages(double* r, double* m) {
    butterflyOne(r, m, 0, 1);
    butterflyOne(r, m, 2, 3);
    butterflyOne(r, m, 4, 5);
    butterflyOne(r, m, 6, 7);
    butterflyOne(r, m, 0, 2);
    butterflyMinusJ(r, m, 1, 3);
    butterflyOne(r, m, 4, 6);
    butterflyMinusJ(r, m, 5, 7);
    butterflyOne(r, m, 0, 4);
    butterflyEighth(r, m, 1, 5);
    butterflyMinusJ(r, m, 2, 6);
    butterflyThreeEighths(r, m, 3, 7);
}

// One stage of half-span d >= 16. All positions run through the table in one vector loop; the
// four trivial positions of each group are then redone from their saved inputs with their own
// formulas, so they get exactly the numbers of the multiplication-free butterflies.
[[gnu::always_inline]] inline void tableStage(const Plan& plan, double* re, double* im, std::size_t d) {
    const std::size_t n = plan.n;
    const double* wr = plan.stageCos.data() + (d - kFirstTableStage);
    const double* wi = plan.stageSin.data() + (d - kFirstTableStage);
    const std::size_t q = d / 4;
    const std::size_t trivial[4] = {0, q, 2 * q, 3 * q};
    for (std::size_t g = 0; g < n; g += 2 * d) {
        double saved[4][4];
        for (int t = 0; t < 4; ++t) {
            const std::size_t a = g + trivial[t];
            saved[t][0] = re[a];
            saved[t][1] = im[a];
            saved[t][2] = re[a + d];
            saved[t][3] = im[a + d];
        }
        tableButterflies(re + g, im + g, re + g + d, im + g + d, wr, wi, d);
        for (int t = 0; t < 4; ++t) {
            const std::size_t a = g + trivial[t];
            re[a] = saved[t][0];
            im[a] = saved[t][1];
            re[a + d] = saved[t][2];
            im[a + d] = saved[t][3];
        }
        butterflyOne(re, im, g, g + d);
        butterflyEighth(re, im, g + q, g + q + d);
        butterflyMinusJ(re, im, g + 2 * q, g + 2 * q + d);
        butterflyThreeEighths(re, im, g + 3 * q, g + 3 * q + d);
    }
}

// Steps after the size check: permutation, conjugation, butterflies, scaling. gather(j, r, i)
// yields the input entry that the permutation brings to position j; it reads a copy, so the
// first four stages run on groups of sixteen straight from it, without a separate permutation
// pass. Every value goes through exactly the operations of the stage-by-stage definition, in
// the same order; only the loops are arranged differently.
template <typename Gather>
[[gnu::always_inline]] inline void runComplex(const Plan& plan, double* re, double* im, bool inverse, Gather gather,
                                              bool scaleHere = true) {
    const std::size_t n = plan.n;
    const double conjugate = inverse ? -1.0 : 1.0; // negation is exact: this is the conjugation step
    if (n >= 16) {
        const double* wr = plan.stageCos.data(); // the stage of half-span 8
        const double* wi = plan.stageSin.data();
        for (std::size_t g = 0; g < n; g += 16) {
            double r[16], m[16];
            for (std::size_t k = 0; k < 16; ++k) {
                gather(g + k, r[k], m[k]);
                m[k] *= conjugate;
            }
            firstThreeStages(r, m);
            firstThreeStages(r + 8, m + 8);
            butterflyOne(r, m, 0, 8);
            butterflyTable(r, m, 1, 9, wr[1], wi[1]);
            butterflyEighth(r, m, 2, 10);
            butterflyTable(r, m, 3, 11, wr[3], wi[3]);
            butterflyMinusJ(r, m, 4, 12);
            butterflyTable(r, m, 5, 13, wr[5], wi[5]);
            butterflyThreeEighths(r, m, 6, 14);
            butterflyTable(r, m, 7, 15, wr[7], wi[7]);
            for (std::size_t k = 0; k < 16; ++k) {
                re[g + k] = r[k];
                im[g + k] = m[k];
            }
        }
    } else {
        for (std::size_t j = 0; j < n; ++j) {
            gather(j, re[j], im[j]);
            im[j] *= conjugate;
        }
        if (n == 8) {
            firstThreeStages(re, im);
        } else {
            for (std::size_t g = 0; g < n; g += 2)
                butterflyOne(re, im, g, g + 1);
            if (n == 4) {
                butterflyOne(re, im, 0, 2);
                butterflyMinusJ(re, im, 1, 3);
            }
        }
    }
    for (std::size_t d = 16; d < n; d *= 2)
        tableStage(plan, re, im, d);

    if (!scaleHere)
        return;
    const double b = conjugate / std::sqrt(static_cast<double>(n));
    const double magnitude = std::fabs(b);
    for (std::size_t i = 0; i < n; ++i) {
        re[i] *= magnitude;
        im[i] *= b;
    }
}

// Lines 1 .. m-1 of a real transform of 2m points from Z (zr, zi) and Z mirrored (zrm[k] =
// zr[m - k], zim[k] = zi[m - k]), and their conjugate mirrors in the upper half.
[[gnu::always_inline]] inline void unpack(std::size_t m, const double* __restrict zr, const double* __restrict zi,
                                          const double* __restrict zrm, const double* __restrict zim,
                                          const double* __restrict uc, const double* __restrict us,
                                          double* __restrict r, double* __restrict x) {
    for (std::size_t k = 1; k < m; ++k) {
        const double a = zr[k] + zrm[k];
        const double b = zi[k] + zim[k];
        const double d1 = zr[k] - zrm[k];
        const double d2 = zi[k] - zim[k];
        r[k] = (a + uc[k] * b + us[k] * d1) * kUnpackFactor;
        x[k] = (d2 + us[k] * b - uc[k] * d1) * kUnpackFactor;
    }
    const std::size_t n = 2 * m;
    for (std::size_t k = 1; k < m; ++k) {
        r[n - k] = r[k];
        x[n - k] = -x[k];
    }
}

// copy: work space of 2n entries. The cloned functions neither allocate nor throw.
TRALVEX_VECTOR_CLONES
void complexTransform(const Plan& plan, double* re, double* im, bool inverse, double* copy) noexcept {
    const std::size_t n = plan.n;
    std::copy_n(re, n, copy);
    std::copy_n(im, n, copy + n);
    const std::uint32_t* source = plan.source.data();
    runComplex(plan, re, im, inverse, [&](std::size_t j, double& r, double& i) {
        r = copy[source[j]];
        i = copy[n + source[j]];
    });
}

// n = 2 m real samples in r; x is work space. m = plan.n; copy and mirror: n entries each.
TRALVEX_VECTOR_CLONES
void realTransform(const Plan& plan, double* r, double* x, double* copy, double* mirror) noexcept {
    const std::size_t m = plan.n;
    const std::size_t n = 2 * m;
    // Even samples become the real parts, odd samples the imaginary parts of m complex points,
    // read straight through the permutation from a copy of the input.
    std::copy_n(r, n, copy);
    const std::uint32_t* source = plan.source.data();
    runComplex(
        plan, r, x, false,
        [&](std::size_t j, double& zr, double& zi) {
            zr = copy[2 * source[j]];
            zi = copy[2 * source[j] + 1];
        },
        false);

    // Line k needs Z[k] and Z[m-k]: unpack from a copy of Z and a mirrored copy. The transform's
    // last step, the scaling by 1/sqrt(m), is done while copying (the same multiplications).
    double* zr = copy;
    double* zi = copy + m;
    double* zrm = mirror;
    double* zim = mirror + m;
    const double scale = 1.0 / std::sqrt(static_cast<double>(m));
    for (std::size_t k = 0; k < m; ++k) {
        zr[k] = r[k] * scale;
        zi[k] = x[k] * scale;
    }
    for (std::size_t k = 1; k < m; ++k) {
        zrm[k] = zr[m - k];
        zim[k] = zi[m - k];
    }
    unpack(m, zr, zi, zrm, zim, plan.unpackCos.data(), plan.unpackSin.data(), r, x);
    r[0] = (zr[0] + zi[0]) / std::numbers::sqrt2;
    x[0] = 0.0;
    r[m] = (zr[0] - zi[0]) / std::numbers::sqrt2;
    x[m] = 0.0;
}

void requireLength(std::size_t n, std::span<double> re, std::span<double> im) {
    if (re.size() < n || im.size() < n)
        throw std::invalid_argument("FFT arrays shorter than the transform length");
}

} // namespace

FftSize FftCheckSize(std::size_t m) {
    FftSize r;
    if (m < 2) {
        r.error = 1;
        return r;
    }
    for (int i = 1; i <= kMaxBits && r.error == 2; ++i) {
        if (m == (std::size_t{1} << i)) {
            r.bits = i;
            r.error = 0;
        }
    }
    return r;
}

std::uint8_t FftComplex(std::size_t n, bool inverse, std::span<double> re, std::span<double> im) {
    const FftSize size = FftCheckSize(n);
    if (size.error != 0)
        return size.error;
    requireLength(n, re, im);
    complexTransform(planFor(size.bits), re.data(), im.data(), inverse, scratch(0, 2 * n));
    return 0;
}

std::uint8_t FftReal(std::size_t n, std::span<double> re, std::span<double> im) {
    const FftSize size = FftCheckSize(n / 2);
    if (size.error != 0)
        return size.error;
    if (n % 2 != 0) // n/2 would be a valid length, but n points cannot be packed into it
        return 2;
    requireLength(n, re, im);
    realTransform(planFor(size.bits), re.data(), im.data(), scratch(0, n), scratch(1, n));
    return 0;
}

std::optional<double> SpectrumScale(std::size_t n) {
    switch (n) {
    case 256:
        return kSpectrumScale256;
    case 512:
        return kSpectrumScale512;
    case 1024:
        return kSpectrumScale1024;
    default:
        return std::nullopt;
    }
}

} // namespace tralvex
