#include "calibration_fit.h"

#include "user_error.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

// How the fast search finds the plain loops' winner.
//
// For one K the error, taken in exact arithmetic over the double inputs,
//     F(U) = sum_i |Ue_i + K c_i - U| / |Ue_i|,
// is a convex, piecewise linear function of U with its breakpoints at Ue_i + K c_i. The loops
// compute E, a rounded version of F, and a cheaper formula G (per K: a_i = Ue_i + K c_i and
// w_i = 1 / |Ue_i| once, then sum w_i |a_i - U|) is another. A standard rounding-error analysis
// (unit roundoff u = 2^-53, every step at most one rounding, sums accumulated in order) gives
//     |E - F| <= (n + 5) u S   and   |G - F| <= (n + 5) u S,
//     S = sum_i (|Ue_i| + max |U| + max |K| |c_i|) / |Ue_i| over the grid and the breakpoints;
// delta below is four times that, plus a term for results in the subnormal range.
//
// Pass 1: per K, b = the computed breakpoint with the smallest G. As F is smallest at one of its
// breakpoints, F(b) <= min F + eps (eps: 2 delta plus what rounding a breakpoint costs, as F is
// W-Lipschitz with W = sum_i 1 / |Ue_i|). G at the grid neighbours of b gives an upper bound
// M = min G + 2 delta >= E of that pair >= the smallest E of the whole grid.
//
// Pass 2: a pair can win only if E <= M, hence F <= M + delta. Call the grid points of one K
// with F <= M + delta + eps its run: consecutive indices, as a sublevel set of a convex function
// is an interval. If any point of the K has F <= M + delta, then F(b) <= min F + eps <=
// M + delta + eps, so b lies in that interval too and the run holds a grid neighbour of b along
// with every such point. Walking outwards from the neighbours while G <= M + 2 delta + eps (which
// every point of the run passes) therefore collects them all; a K with G(b) - delta - eps >
// M + delta has no such point and is skipped. Only the pairs collected get E, computed by the
// very function the loops use and compared in the loops' order with the same strict "<", so the
// first pair with the smallest E wins as in the loops: every pair left out has E > M >= that
// smallest E.

namespace tralvex {

namespace {

constexpr double kUnitRoundoff = DBL_EPSILON / 2;
constexpr double kSubnormalStep = std::numeric_limits<double>::denorm_min();

double axisFrom(double start) {
    return start - std::fabs(start) / 10;
}

double axisTo(double start) {
    return start + std::fabs(start) / 10;
}

// Steps of an axis estimated without adding them up; large or non-finite starts give infinity.
double estimatedSteps(double start, double step) {
    return 2 * (std::fabs(start) / 10) / step;
}

std::string rowText(std::size_t row) {
    return std::to_string(row + 1);
}

// The error bounds of one grid.
struct FitBounds {
    double delta = 0.0;   // |E - F| and |G - F| at every pair
    double epsilon = 0.0; // F(b) - min F at every K
    bool usable = false;
};

FitBounds boundsFor(const std::vector<double>& code, const std::vector<double>& reference,
                    const std::vector<double>& ks, const std::vector<double>& us) {
    const double maxK = std::max(std::fabs(ks.front()), std::fabs(ks.back()));
    // U also takes the values of the breakpoints, which may lie outside the grid.
    double maxU = std::max(std::fabs(us.front()), std::fabs(us.back()));
    for (std::size_t i = 0; i < code.size(); ++i)
        maxU = std::max(maxU, 1.01 * (std::fabs(reference[i]) + maxK * std::fabs(code[i])));
    double s = 0.0, w = 0.0, maxA = 0.0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const double a = std::fabs(reference[i]) + maxU + maxK * std::fabs(code[i]);
        s += a / std::fabs(reference[i]);
        w += 1.0 / std::fabs(reference[i]);
        maxA = std::max(maxA, a);
    }
    const double n = static_cast<double>(code.size());
    FitBounds b;
    b.delta = 4 * (n + 6) * kUnitRoundoff * s + 8 * kSubnormalStep * (w + n);
    b.epsilon = 2 * b.delta + 4 * kUnitRoundoff * maxA * w;
    b.usable = std::isfinite(b.delta) && std::isfinite(b.epsilon);
    return b;
}

// G for one K: breakpoints a_i and weights w_i computed once.
class ApproxError {
public:
    ApproxError(const std::vector<double>& code, const std::vector<double>& reference)
        : code_(code), reference_(reference), a_(code.size()), w_(code.size()) {
        for (std::size_t i = 0; i < code.size(); ++i)
            w_[i] = 1.0 / std::fabs(reference[i]);
    }

    void setK(double k) {
        for (std::size_t i = 0; i < code_.size(); ++i)
            a_[i] = reference_[i] + k * code_[i];
    }

    double at(double u) const {
        double g = 0.0;
        for (std::size_t i = 0; i < a_.size(); ++i)
            g += w_[i] * std::fabs(a_[i] - u);
        return g;
    }

    // The breakpoint with the smallest G (the first of equals).
    double bestBreakpoint() const {
        double best = a_[0], bestG = at(a_[0]);
        for (std::size_t i = 1; i < a_.size(); ++i) {
            const double g = at(a_[i]);
            if (g < bestG) {
                bestG = g;
                best = a_[i];
            }
        }
        return best;
    }

private:
    const std::vector<double>& code_;
    const std::vector<double>& reference_;
    std::vector<double> a_;
    std::vector<double> w_;
};

bool cancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

} // namespace

std::vector<double> FitAxisValues(double start, double step) {
    std::vector<double> values;
    const double to = axisTo(start);
    for (double v = axisFrom(start); v < to; v += step)
        values.push_back(v);
    return values;
}

std::size_t FitAxisCount(double start, double step) {
    std::size_t count = 0;
    const double to = axisTo(start);
    for (double v = axisFrom(start); v < to; v += step)
        ++count;
    return count;
}

double FitPairError(const double* code, const double* reference, std::size_t n, double u0, double k) {
    double e = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        e += std::fabs(reference[i] - (u0 - k * code[i])) / std::fabs(reference[i]);
    return e;
}

GridWinner SearchFitGridPlain(const std::vector<double>& code, const std::vector<double>& reference, FitPair start) {
    GridWinner winner;
    const std::size_t n = code.size();
    const double kTo = axisTo(start.k), uTo = axisTo(start.u0);
    for (double k = axisFrom(start.k); k < kTo; k += kFitStepK) {
        for (double u = axisFrom(start.u0); u < uTo; u += kFitStepU0) {
            const double e = FitPairError(code.data(), reference.data(), n, u, k);
            if (e < winner.error) {
                winner.error = e;
                winner.found = true;
                winner.pair = {u, k};
            }
        }
    }
    return winner;
}

GridWinner SearchFitGridFast(const std::vector<double>& code, const std::vector<double>& reference, FitPair start,
                             const FitProgress& progress, const std::atomic<bool>* cancel) {
    GridWinner winner;
    const std::vector<double> ks = FitAxisValues(start.k, kFitStepK);
    const std::vector<double> us = FitAxisValues(start.u0, kFitStepU0);
    if (ks.empty() || us.empty() || code.empty())
        return winner;
    const FitBounds bounds = boundsFor(code, reference, ks, us);
    if (!bounds.usable)
        return SearchFitGridPlain(code, reference, start); // values far outside any calibration

    const std::size_t nk = ks.size(), nu = us.size(), n = code.size();
    const std::size_t total = 2 * nk;
    auto report = [&](std::size_t done) {
        if (progress && (done % 64 == 0 || done == total))
            progress(done, total);
    };
    ApproxError g(code, reference);

    // Pass 1: per K the grid neighbours of the best breakpoint, and the bound M.
    std::vector<std::size_t> firstNeighbour(nk), lastNeighbour(nk);
    std::vector<double> breakpointG(nk);
    double minG = std::numeric_limits<double>::infinity();
    for (std::size_t kk = 0; kk < nk; ++kk) {
        if (cancelled(cancel)) {
            winner.cancelled = true;
            return winner;
        }
        g.setK(ks[kk]);
        const double b = g.bestBreakpoint();
        breakpointG[kk] = g.at(b);
        const auto above = static_cast<std::size_t>(std::upper_bound(us.begin(), us.end(), b) - us.begin());
        firstNeighbour[kk] = above == 0 ? 0 : above - 1;
        lastNeighbour[kk] = std::min(above, nu - 1);
        for (std::size_t j = firstNeighbour[kk]; j <= lastNeighbour[kk]; ++j)
            minG = std::min(minG, g.at(us[j]));
        report(kk + 1);
    }
    const double bound = minG + 2 * bounds.delta;                  // M
    const double keep = bound + 2 * bounds.delta + bounds.epsilon; // the walk's test on G

    // Pass 2: the runs that may hold the winner, evaluated exactly in the loops' order.
    for (std::size_t kk = 0; kk < nk; ++kk) {
        if (cancelled(cancel)) {
            winner = {};
            winner.cancelled = true;
            return winner;
        }
        // Every F of this K is at least F(b) - eps >= G(b) - delta - eps: above M + delta, no
        // pair of it can win.
        if (breakpointG[kk] - bounds.delta - bounds.epsilon > bound + bounds.delta) {
            report(nk + kk + 1);
            continue;
        }
        g.setK(ks[kk]);
        std::size_t from = firstNeighbour[kk], to = lastNeighbour[kk];
        while (from > 0 && g.at(us[from - 1]) <= keep)
            --from;
        while (to + 1 < nu && g.at(us[to + 1]) <= keep)
            ++to;
        for (std::size_t j = from; j <= to; ++j) {
            const double e = FitPairError(code.data(), reference.data(), n, us[j], ks[kk]);
            if (e < winner.error) {
                winner.error = e;
                winner.found = true;
                winner.pair = {us[j], ks[kk]};
            }
        }
        report(nk + kk + 1);
    }
    return winner;
}

CalibrationFitPlan PrepareCalibrationFit(const CalibrationFitInput& input) {
    const std::size_t n = std::min(input.measured.size(), input.reference.size());
    if (n < 2)
        throw UserError("Для расчёта нужны хотя бы две строки таблицы с заполненными Uиз и Uэ.");
    if (!std::isfinite(input.oldU0) || !std::isfinite(input.oldK))
        throw UserError("Старые коэффициенты Uo и K должны быть конечными числами.");
    if (input.oldK == 0)
        throw UserError("Старый коэффициент K равен 0: коды строк таблицы не определены.");
    CalibrationFitPlan plan;
    plan.measured.assign(input.measured.begin(), input.measured.begin() + static_cast<std::ptrdiff_t>(n));
    plan.reference.assign(input.reference.begin(), input.reference.begin() + static_cast<std::ptrdiff_t>(n));
    plan.oldU0 = input.oldU0;
    plan.oldK = input.oldK;
    plan.byEndPoints = input.byEndPoints;
    plan.code.resize(n);
    for (std::size_t r = 0; r < n; ++r) {
        if (plan.reference[r] == 0)
            throw UserError("Опорное напряжение Uэ в строке " + rowText(r) +
                            " равно 0.\r\nОтносительная ошибка для него не определена.");
        plan.code[r] = (plan.oldU0 - plan.measured[r]) / plan.oldK;
        if (!std::isfinite(plan.measured[r]) || !std::isfinite(plan.reference[r]) || !std::isfinite(plan.code[r]))
            throw UserError("Значения в строке " + rowText(r) + " таблицы должны быть конечными числами.");
    }

    const std::vector<double>& c = plan.code;
    const std::vector<double>& ue = plan.reference;
    auto sameCodes = [](std::size_t a, std::size_t b) {
        return UserError("Начальные значения не определены: у строк " + rowText(a) + " и " + rowText(b) +
                         " одинаковые коды (одинаковые Uиз).");
    };
    if (plan.byEndPoints) {
        if (c[0] == c[n - 1])
            throw sameCodes(0, n - 1);
        plan.start.k = (ue[n - 1] - ue[0]) / (c[0] - c[n - 1]);
        plan.start.u0 = ue[0] + c[0] * plan.start.k;
    } else {
        double sumK = 0.0, sumU0 = 0.0;
        for (std::size_t j = 1; j < n; ++j) {
            if (c[j - 1] == c[j])
                throw sameCodes(j - 1, j);
            const double kj = (ue[j] - ue[j - 1]) / (c[j - 1] - c[j]);
            sumK += kj;
            sumU0 += c[j] * kj + ue[j];
        }
        plan.start.k = sumK / static_cast<double>(n - 1);
        plan.start.u0 = sumU0 / static_cast<double>(n - 1);
    }
    if (!std::isfinite(plan.start.k) || !std::isfinite(plan.start.u0))
        throw UserError("Начальные значения Uo и K не определены: проверьте таблицу.");
    const double limit = static_cast<double>(kFitMaxGridSteps);
    if (estimatedSteps(plan.start.k, kFitStepK) > limit || estimatedSteps(plan.start.u0, kFitStepU0) > limit)
        throw UserError("Начальные значения Uo и K слишком далеки от реальных коэффициентов:\r\n"
                        "перебор занял бы слишком много шагов. Проверьте таблицу и старые коэффициенты.");
    plan.stepsK = FitAxisCount(plan.start.k, kFitStepK);
    plan.stepsU0 = FitAxisCount(plan.start.u0, kFitStepU0);
    return plan;
}

double SumRelativeError(const std::vector<double>& reference, const std::vector<double>& value) {
    double e = 0.0;
    for (std::size_t i = 0; i < reference.size() && i < value.size(); ++i)
        e += std::fabs(reference[i] - value[i]) / std::fabs(reference[i]);
    return e;
}

CalibrationFitResult RunCalibrationFit(const CalibrationFitPlan& plan, const FitProgress& progress,
                                       const std::atomic<bool>* cancel) {
    CalibrationFitResult result;
    result.start = plan.start;
    result.fitted = plan.start;
    const GridWinner winner = SearchFitGridFast(plan.code, plan.reference, plan.start, progress, cancel);
    if (winner.cancelled) {
        result.cancelled = true;
        return result;
    }
    if (winner.found) {
        result.fitted = winner.pair;
        result.refined = true;
    }
    result.recomputed.resize(plan.code.size());
    for (std::size_t r = 0; r < plan.code.size(); ++r)
        result.recomputed[r] = result.fitted.u0 - result.fitted.k * plan.code[r];
    result.errorOld = SumRelativeError(plan.reference, plan.measured);
    result.errorNew = SumRelativeError(plan.reference, result.recomputed);
    return result;
}

} // namespace tralvex
