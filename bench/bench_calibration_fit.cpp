// The calibration fit's grid search: the plain loops against the fast search on the built-in
// channel A 1/20 coefficients with five rows (about 6.5 million pairs), side by side. Both must
// find the same winner; the program reports the median time of each and their ratio.

#include "calibration_fit.h"
#include "usb_cmd.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

using namespace tralvex;

// Five rows measured through the built-in pair while the instrument's true pair differs a little,
// one row with a few millivolts of noise.
const CalibrationFitPlan& benchPlan() {
    static const CalibrationFitPlan plan = [] {
        const double u0 = kBuiltInCalibration[0], k = kBuiltInCalibration[1];
        CalibrationFitInput in;
        in.oldU0 = u0;
        in.oldK = k;
        for (double code : {2000.0, 17000.0, 33000.0, 48000.0, 63000.0}) {
            in.measured.push_back(u0 - k * code);
            in.reference.push_back(u0 + 0.03 - k * 0.997 * code);
        }
        in.measured[2] += 0.004;
        return PrepareCalibrationFit(in);
    }();
    return plan;
}

bool sameWinner(const GridWinner& a, const GridWinner& b) {
    return a.found == b.found && std::memcmp(&a.pair.k, &b.pair.k, sizeof(double)) == 0 &&
           std::memcmp(&a.pair.u0, &b.pair.u0, sizeof(double)) == 0 &&
           std::memcmp(&a.error, &b.error, sizeof(double)) == 0;
}

void BM_PlainLoops(benchmark::State& state) {
    const CalibrationFitPlan& plan = benchPlan();
    for (auto _ : state)
        benchmark::DoNotOptimize(SearchFitGridPlain(plan.code, plan.reference, plan.start));
    state.counters["pairs"] = static_cast<double>(plan.stepsK * plan.stepsU0);
}
BENCHMARK(BM_PlainLoops)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_FastSearch(benchmark::State& state) {
    const CalibrationFitPlan& plan = benchPlan();
    for (auto _ : state)
        benchmark::DoNotOptimize(SearchFitGridFast(plan.code, plan.reference, plan.start));
    state.counters["pairs"] = static_cast<double>(plan.stepsK * plan.stepsU0);
}
BENCHMARK(BM_FastSearch)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Keeps the median real time of each benchmark for the ratio printed at the end.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime() * multiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians; // seconds

private:
    static double multiplier(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kSecond:
            return 1.0;
        case benchmark::kMillisecond:
            return 1e-3;
        case benchmark::kMicrosecond:
            return 1e-6;
        default:
            return 1e-9;
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    const CalibrationFitPlan& plan = benchPlan();
    const GridWinner plain = SearchFitGridPlain(plan.code, plan.reference, plan.start);
    const GridWinner fast = SearchFitGridFast(plan.code, plan.reference, plan.start);
    std::printf("grid %zu x %zu = %zu pairs, %zu rows\n", plan.stepsK, plan.stepsU0, plan.stepsK * plan.stepsU0,
                plan.code.size());
    std::printf("winner: Uo = %.17g, K = %.17g, E = %.17g\n", plain.pair.u0, plain.pair.k, plain.error);
    if (!plain.found || !sameWinner(plain, fast)) {
        std::printf("FAILED: the fast search found Uo = %.17g, K = %.17g, E = %.17g\n", fast.pair.u0, fast.pair.k,
                    fast.error);
        return 1;
    }
    std::printf("same winner: yes\n");

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto p = reporter.medians.find("BM_PlainLoops"), f = reporter.medians.find("BM_FastSearch");
    if (p != reporter.medians.end() && f != reporter.medians.end() && f->second > 0) {
        const double ratio = p->second / f->second;
        std::printf("median plain %.3f ms, fast %.3f ms, ratio %.0fx (goal >= 20x): %s\n", p->second * 1e3,
                    f->second * 1e3, ratio, ratio >= 20 ? "met" : "NOT MET");
        return ratio >= 20 ? 0 : 1;
    }
    return 0;
}
