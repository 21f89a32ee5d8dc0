#include "wavelet.h"

#include "user_error.h"
#include "vector_clones.h"

#include <algorithm>
#include <array>
#include <numbers>
#include <stdexcept>

namespace tralvex {

namespace {

const char* const kErrSignalShorterThanFilter = "Длина сигнала не может быть меньше длины фильтра";
const char* const kErrBadOrder = "Недопустимый порядок вейвлета";
const char* const kErrLengthMismatch = "Длина восстановленного сигнала не соответствует исходному";

// Daubechies scaling filters db1 .. db10 scaled to a sum of 1, h[0] first as in the usual table.
constexpr double kDb1[] = {0.50000000000000, 0.50000000000000};
constexpr double kDb2[] = {0.34150635094622, 0.59150635094587, 0.15849364905378, -0.09150635094587};
constexpr double kDb3[] = {0.23523360389270,  0.57055845791731,  0.32518250026371,
                           -0.09546720778426, -0.06041610415535, 0.02490874986589};
constexpr double kDb4[] = {0.16290171402562,  0.50547285754565, 0.44610006912319, -0.01978751311791,
                           -0.13225358368437, 0.02180815023739, 0.02325180053556, -0.00749349466513};
constexpr double kDb5[] = {0.11320949129173,  0.42697177135271, 0.51216347213016,  0.09788348067375,  -0.17132835769133,
                           -0.02280056594205, 0.05485132932108, -0.00441340005433, -0.00889593505093, 0.00235871396920};
constexpr double kDb6[] = {0.07887121600143,  0.34975190703757,  0.53113187994121, 0.22291566146505,
                           -0.15999329944587, -0.09175903203003, 0.06894404648720, 0.01946160485396,
                           -0.02233187416548, 0.00039162557603,  0.00337803118151, -0.00076176690258};
constexpr double kDb7[] = {0.05504971537285,  0.28039564181304, 0.51557424581833,  0.33218624110566,  -0.10175691123173,
                           -0.15841750564054, 0.05042323250485, 0.05700172257986,  -0.02689122629486, -0.01171997078235,
                           0.00887489618962,  0.00030375749776, -0.00127395235906, 0.00025011342658};
constexpr double kDb8[] = {0.03847781105406,  0.22123362357624,  0.47774307521438, 0.41390826621166,
                           -0.01119286766665, -0.20082931639111, 0.00033409704628, 0.09103817842345,
                           -0.01228195052300, -0.03117510332533, 0.00988607964808, 0.00618442240954,
                           -0.00344385962813, -0.00027700227421, 0.00047761485533, -0.00008306863060};
constexpr double kDb9[] = {
    0.02692517479416,  0.17241715192471,  0.42767453217028, 0.46477285717278,  0.09418477475112,  -0.20737588089628,
    -0.06847677451090, 0.10503417113714,  0.02172633772990, -0.04782363205882, 0.00017744640673,  0.01581208292614,
    -0.00333981011324, -0.00302748028715, 0.00130648364018, 0.00016290733601,  -0.00017816487955, 0.00002782275679};
constexpr double kDb10[] = {0.01885857879640,  0.13306109139687,  0.37278753574266,  0.48681405536610,
                            0.19881887088440,  -0.17666810089647, -0.13855493935993, 0.09006372426666,
                            0.06580149355070,  -0.05048328559801, -0.02082962404385, 0.02348490704841,
                            0.00255021848393,  -0.00758950116768, 0.00098666268244,  0.00140884329496,
                            -0.00048497391996, -0.00008235450295, 0.00006617718320,  -0.00000937920789};

constexpr std::array<std::span<const double>, kMaxWaveletOrder> kStoredFilters = {
    kDb1, kDb2, kDb3, kDb4, kDb5, kDb6, kDb7, kDb8, kDb9, kDb10,
};

void requireOrder(int order) {
    if (order < 1 || order > kMaxWaveletOrder)
        throw UserError(kErrBadOrder);
}

void requireFilter(const TVector& h) {
    if (h.size() < 2 || h.size() % 2 != 0)
        throw std::invalid_argument("wavelet filter needs an even number of taps");
}

// The filter loops of one analysis level: a[i] (and d[i]) accumulate the taps pairwise, tap pair
// after tap pair, as the transform defines; the loop over outputs is the inner one so that it
// runs with unit stride.
TRALVEX_VECTOR_CLONES
void analysisKernel(const double* __restrict even, const double* __restrict odd, std::size_t half,
                    const double* __restrict h, std::size_t len, double* __restrict a, double* __restrict d) noexcept {
    const std::size_t p = len / 2;
    for (std::size_t j = 0; j < p; ++j) {
        const double h0 = h[2 * j];
        const double h1 = h[2 * j + 1];
        const double* ev = even + j;
        const double* od = odd + j;
        for (std::size_t i = 0; i < half; ++i)
            a[i] += ev[i] * h0 + od[i] * h1;
    }
    if (d == nullptr)
        return;
    for (std::size_t j = 0; j < p; ++j) {
        const double g0 = h[len - 1 - 2 * j];
        const double g1 = h[len - 2 - 2 * j];
        const double* ev = even + j;
        const double* od = odd + j;
        for (std::size_t i = 0; i < half; ++i)
            d[i] += ev[i] * g0 - od[i] * g1;
    }
}

// The filter loops of one synthesis level into the even (xe) and odd (xo) outputs; ed == null
// stands for an all-zero detail, whose zero products would change no value.
TRALVEX_VECTOR_CLONES
void synthesisKernel(const double* __restrict ea, const double* __restrict ed, std::size_t n,
                     const double* __restrict h, std::size_t len, double* __restrict xe,
                     double* __restrict xo) noexcept {
    const std::size_t c = len / 2 - 1;
    for (std::size_t j = 0; j <= c; ++j) {
        const double ha0 = h[len - 2 - 2 * j];
        const double ha1 = h[len - 1 - 2 * j];
        const double* pa = ea + j;
        if (ed != nullptr) {
            const double hd0 = h[2 * j + 1];
            const double hd1 = h[2 * j];
            const double* pd = ed + j;
            for (std::size_t i = 0; i < n; ++i) {
                xe[i] += pa[i] * ha0 + pd[i] * hd0;
                xo[i] += pa[i] * ha1 - pd[i] * hd1;
            }
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                xe[i] += pa[i] * ha0;
                xo[i] += pa[i] * ha1;
            }
        }
    }
}

// One analysis level. The extended signal is kept split into its even and odd samples so that
// every output sums its taps in the required order while the loop over outputs runs with unit
// stride. d may be null when the detail is not wanted.
void analyse(const TVector& x, const TVector& h, TVector& a, TVector* d) {
    requireFilter(h);
    const std::size_t n = x.size();
    const std::size_t m = n + n % 2;
    const std::size_t len = h.size();
    const std::size_t p = len / 2;
    if (m < len)
        throw UserError(kErrSignalShorterThanFilter);

    // e[0 .. n-1] = x; an odd signal is padded with the mean of its ends; then the period
    // continues with x[0 .. len-3].
    auto e = [&](std::size_t t) {
        if (t < n)
            return x[t];
        if (t < m)
            return (x[n - 1] + x[0]) / 2;
        return x[t - m];
    };
    const std::size_t half = m / 2;
    const std::size_t ext = half + p - 1;
    TVector even(ext), odd(ext);
    const std::size_t inside = std::min(n / 2, ext); // pairs that lie wholly inside x
    for (std::size_t k = 0; k < inside; ++k) {
        even[k] = x[2 * k];
        odd[k] = x[2 * k + 1];
    }
    for (std::size_t k = inside; k < ext; ++k) {
        even[k] = e(2 * k);
        odd[k] = e(2 * k + 1);
    }

    a.assign(half, 0.0);
    if (d != nullptr)
        d->assign(half, 0.0);
    analysisKernel(even.data(), odd.data(), half, h.data(), len, a.data(), d != nullptr ? d->data() : nullptr);
}

// a (or d) zero-padded to n, preceded by its last c values (periodic continuation to the left).
TVector extendLeft(const TVector& v, std::size_t n, std::size_t c) {
    TVector ext(n + c, 0.0);
    auto padded = [&](std::size_t q) { return q < v.size() ? v[q] : 0.0; };
    for (std::size_t k = 0; k < n; ++k)
        ext[c + k] = padded(k);
    // Wraps more than once when the vector is shorter than the filter's overlap, instead of
    // reading before its start.
    for (std::size_t k = 0; k < c; ++k)
        ext[k] = padded((n - (c - k) % n) % n);
    return ext;
}

// One synthesis level; d == null stands for an all-zero detail.
TVector synthesise(const TVector& h, const TVector& a, const TVector* d, std::size_t detailLength, bool dropLast) {
    requireFilter(h);
    const std::size_t len = h.size();
    const std::size_t c = len / 2 - 1;
    const std::size_t n = std::max(a.size(), detailLength);
    if (n == 0)
        return {};
    const TVector ea = extendLeft(a, n, c);
    const TVector ed = d != nullptr ? extendLeft(*d, n, c) : TVector();
    TVector xe(n, 0.0), xo(n, 0.0);
    synthesisKernel(ea.data(), d != nullptr ? ed.data() : nullptr, n, h.data(), len, xe.data(), xo.data());
    TVector x(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        x[2 * i] = xe[i];
        x[2 * i + 1] = xo[i];
    }
    if (dropLast)
        x.pop_back();
    return x;
}

// Reconstruction shared by WaveletReconstruct and WaveletDenoise.
TVector reconstruct(const TDecomposition& dec, bool keepDetails) {
    requireOrder(dec.Order);
    const TVector& h = WaveletFilters(dec.Order);
    TVector x = dec.Approximation;
    for (std::size_t level = dec.Details.size(); level >= 1; --level) {
        const std::size_t decomposedLength =
            level == 1 ? static_cast<std::size_t>(std::max(dec.SignalLength, 0)) : dec.Details[level - 2].size();
        const TVector& detail = dec.Details[level - 1];
        x = synthesise(h, x, keepDetails ? &detail : nullptr, detail.size(), decomposedLength % 2 != 0);
    }
    if (dec.SignalLength < 0 || x.size() != static_cast<std::size_t>(dec.SignalLength))
        throw UserError(kErrLengthMismatch);
    return x;
}

} // namespace

const TVector& WaveletFilters(int order) {
    requireOrder(order);
    // Scaled by sqrt 2 once, on first use, from the stored sum-1 form.
    static const std::array<TVector, kMaxWaveletOrder> scaled = [] {
        std::array<TVector, kMaxWaveletOrder> f;
        for (int i = 0; i < kMaxWaveletOrder; ++i) {
            for (double v : kStoredFilters[i])
                f[i].push_back(v * std::numbers::sqrt2);
        }
        return f;
    }();
    return scaled[order - 1];
}

std::span<const double> WaveletFilterStored(int order) {
    requireOrder(order);
    return kStoredFilters[order - 1];
}

std::pair<TVector, TVector> WaveletAnalysisStep(const TVector& x, const TVector& h) {
    std::pair<TVector, TVector> r;
    analyse(x, h, r.first, &r.second);
    return r;
}

TVector WaveletSynthesisStep(const TVector& h, const TVector& a, const TVector& d, bool dropLast) {
    return synthesise(h, a, &d, d.size(), dropLast);
}

TDecomposition WaveletDecompose(const TVector& signal, int order, int levels) {
    requireOrder(order);
    const TVector& h = WaveletFilters(order);
    TDecomposition dec;
    dec.Order = order;
    dec.SignalLength = static_cast<std::int32_t>(signal.size());
    dec.Approximation = signal;
    dec.Details.resize(static_cast<std::size_t>(std::max(levels, 0)));
    for (TVector& detail : dec.Details) {
        TVector approximation;
        analyse(dec.Approximation, h, approximation, &detail);
        dec.Approximation = std::move(approximation);
    }
    return dec;
}

TVector WaveletReconstruct(const TDecomposition& decomposition) {
    return reconstruct(decomposition, true);
}

TVector WaveletDenoise(const TDecomposition& decomposition) {
    return reconstruct(decomposition, false);
}

TVector WaveletSmooth(const TVector& signal, int order, int levels) {
    // The details would be zeroed anyway: they are neither computed nor stored.
    requireOrder(order);
    const TVector& h = WaveletFilters(order);
    std::vector<std::size_t> decomposedLengths;
    TVector x = signal;
    for (int level = 0; level < levels; ++level) {
        decomposedLengths.push_back(x.size());
        TVector approximation;
        analyse(x, h, approximation, nullptr);
        x = std::move(approximation);
    }
    for (auto it = decomposedLengths.rbegin(); it != decomposedLengths.rend(); ++it)
        x = synthesise(h, x, nullptr, x.size(), *it % 2 != 0);
    if (x.size() != signal.size())
        throw UserError(kErrLengthMismatch);
    return x;
}

} // namespace tralvex
