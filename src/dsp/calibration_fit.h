#pragma once
// The calibration fit of one input range: from a table of measured voltages against reference
// voltages it finds the pair (Uo, K) of the conversion volts = Uo - K * code that minimises the
// sum of relative errors. The start comes from the end points or from the mean of the lines
// through neighbouring rows; then an exhaustive grid around the start (K in steps of 1e-7, Uo in
// steps of 0.001, each within a tenth of the start value) picks the pair with the smallest error,
// the earliest pair winning a tie.
//
// Two implementations of the grid search return the same winner bit for bit: the plain loops,
// kept as the reference for tests and the benchmark, and the fast search the window runs. The
// fast search evaluates the error with exactly the plain arithmetic, but only for the few pairs
// that a proven bound cannot exclude (see calibration_fit.cpp).

#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

namespace tralvex {

inline constexpr double kFitStepK = 0.0000001;
inline constexpr double kFitStepU0 = 0.001;
inline constexpr double kFitNoError = 1000000.0; // the best error before any pair is tried
// Steps along either axis beyond which the start values cannot come from a real calibration
// (K of 0.1 or Uo of 1000 V); real ranges need a few thousand.
inline constexpr std::size_t kFitMaxGridSteps = 200'000;

struct FitPair {
    double u0 = 0.0;
    double k = 0.0;
};

// The winner of a grid search.
struct GridWinner {
    bool found = false;         // false: no pair was tried or none beat kFitNoError
    FitPair pair;               // the winning pair when found
    double error = kFitNoError; // its error
    bool cancelled = false;
};

// The values the grid visits along one axis: from start - |start| / 10 while below
// start + |start| / 10, each the previous plus step, added up as the loops add them.
std::vector<double> FitAxisValues(double start, double step);
// Their number without building them; 0 when the start is 0.
std::size_t FitAxisCount(double start, double step);

// The error the grid minimises: sum over the rows, in order, of |Ue - (Uo - K * code)| / |Ue|.
double FitPairError(const double* code, const double* reference, std::size_t n, double u0, double k);

// The exhaustive search as the loops are written: every K, every Uo, every row.
GridWinner SearchFitGridPlain(const std::vector<double>& code, const std::vector<double>& reference, FitPair start);

// Progress of a long computation: done out of total steps (called on the computing thread).
using FitProgress = std::function<void(std::size_t done, std::size_t total)>;

// The same winner as SearchFitGridPlain, found in a small fraction of its time. progress may be
// empty; cancel may be null. Once cancel reads true the search stops and reports cancelled.
GridWinner SearchFitGridFast(const std::vector<double>& code, const std::vector<double>& reference, FitPair start,
                             const FitProgress& progress = {}, const std::atomic<bool>* cancel = nullptr);

// --- the whole fit -------------------------------------------------------------------------

struct CalibrationFitInput {
    std::vector<double> measured;  // column Uиз of each data row
    std::vector<double> reference; // column Uэ of each data row
    double oldU0 = 0.0;
    double oldK = 1.0;
    bool byEndPoints = true; // false: the mean of the lines through neighbouring rows
};

// What the grid search needs, checked: the codes of the rows and the start values.
struct CalibrationFitPlan {
    std::vector<double> measured;
    std::vector<double> reference;
    std::vector<double> code; // (oldU0 - measured) / oldK
    double oldU0 = 0.0;
    double oldK = 1.0;
    bool byEndPoints = true;
    FitPair start;
    std::size_t stepsK = 0;
    std::size_t stepsU0 = 0;
};

// Codes and start values. Refuses (UserError with the user's text) fewer than two rows, a 0 V
// reference, an old K of 0, values that are not finite, start values that cannot be computed
// (two rows with the same code) and a grid too large to search.
CalibrationFitPlan PrepareCalibrationFit(const CalibrationFitInput& input);

struct CalibrationFitResult {
    FitPair start;
    FitPair fitted;                 // the grid winner, or the start when no pair won
    bool refined = false;           // a grid pair won
    std::vector<double> recomputed; // fitted.u0 - fitted.k * code per row
    double errorOld = 0.0;          // sum of |Ue - measured| / |Ue|
    double errorNew = 0.0;          // sum of |Ue - recomputed| / |Ue|
    bool cancelled = false;
};

// The start, the fast grid search and the errors.
CalibrationFitResult RunCalibrationFit(const CalibrationFitPlan& plan, const FitProgress& progress = {},
                                       const std::atomic<bool>* cancel = nullptr);

// Sum over the rows of |reference - value| / |reference|.
double SumRelativeError(const std::vector<double>& reference, const std::vector<double>& value);

} // namespace tralvex
