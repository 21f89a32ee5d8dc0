#pragma once
// Orthogonal periodic discrete wavelet transform with the Daubechies filters db1 .. db10:
// decomposition, reconstruction, and the smoothing of the oscilloscope (all details dropped,
// the signal rebuilt from the approximation). Failures are UserErrors with the texts the user
// sees; the menu's settings (orders 4 and 5, at most 3 levels, 256 to 1024 samples) never cause
// them.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace tralvex {

using TVector = std::vector<double>;

struct TDecomposition {
    std::int32_t Order = 0;        // wavelet order 1..10, half the filter length
    std::int32_t SignalLength = 0; // length of the decomposed signal
    TVector Approximation;         // approximation of the deepest level
    std::vector<TVector> Details;  // one per level, level 1 (the finest) first
};

inline constexpr int kMaxWaveletOrder = 10;

// Low-pass filter of an order (2 * order taps, sum sqrt 2, squares summing to 1). Throws
// UserError for an order outside 1..10.
const TVector& WaveletFilters(int order);
// The same filter in its stored form, scaled to a sum of 1 (14 significant digits).
std::span<const double> WaveletFilterStored(int order);

// One analysis level: x (padded to even length with the mean of its ends) into the approximation
// and the detail, each half as long, filtered periodically with h and its mirror filter.
std::pair<TVector, TVector> WaveletAnalysisStep(const TVector& x, const TVector& h);
// One synthesis level: 2 * max(len a, len d) samples, the last one dropped when dropLast is set.
TVector WaveletSynthesisStep(const TVector& h, const TVector& a, const TVector& d, bool dropLast);

TDecomposition WaveletDecompose(const TVector& signal, int order, int levels);
TVector WaveletReconstruct(const TDecomposition& decomposition);
// Reconstruction with every detail set to zero (the decomposition itself is left as it is).
TVector WaveletDenoise(const TDecomposition& decomposition);
// WaveletDenoise(WaveletDecompose(signal, order, levels)): the low-pass part of the signal, one
// level keeping about the lower half of the band, each further level halving it again.
TVector WaveletSmooth(const TVector& signal, int order, int levels);

} // namespace tralvex
