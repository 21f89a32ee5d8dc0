/*
 * Tests of the calibration fit. PrepareCalibrationFit turns measured and reference voltages plus
 * the old coefficients into a plan holding a start pair and per-row codes, and RunCalibrationFit
 * searches a grid around that start. The plain and fast grid searches must pick bit-identical
 * winners. Cases cover exact lines, two-row tables, random and near-tie tables, refused tables,
 * progress reporting and cancellation.
 */
#include "calibration_fit.h"
#include "usb_cmd.h"
#include "user_error.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <random>

namespace tralvex {
namespace {

// Measured voltages of rows whose raw codes the instrument produced with its own conversion
// (trueU0, trueK), read through the old coefficients.
CalibrationFitInput tableOf(const std::vector<double>& codes, double trueU0, double trueK, double oldU0, double oldK,
                            bool byEndPoints) {
    CalibrationFitInput in;
    in.oldU0 = oldU0;
    in.oldK = oldK;
    in.byEndPoints = byEndPoints;
    for (double c : codes) {
        // Each row voltage is u0 - k * code: code 5000 with 20.0 and 0.0007 gives 16.5 V.
        in.measured.push_back(oldU0 - oldK * c);
        in.reference.push_back(trueU0 - trueK * c);
    }
    return in;
}

// Compares bit patterns, which is stricter than ==: 0.0 and -0.0 differ, and a NaN matches itself.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void expectSameWinner(const GridWinner& plain, const GridWinner& fast, const std::string& what) {
    // ASSERT_EQ returns only from this helper, so the caller's loop goes on to the next table.
    ASSERT_EQ(plain.found, fast.found) << what;
    EXPECT_TRUE(sameBits(plain.pair.k, fast.pair.k)) << what << ": K " << plain.pair.k << " vs " << fast.pair.k;
    EXPECT_TRUE(sameBits(plain.pair.u0, fast.pair.u0)) << what << ": Uo " << plain.pair.u0 << " vs " << fast.pair.u0;
    EXPECT_TRUE(sameBits(plain.error, fast.error)) << what;
}

TEST(CalibrationFit, ThreeExactPointsKeepTheirLineWithinOneStep) {
    for (bool byEndPoints : {true, false}) {
        // Read through the coefficients they were made with: measured = reference.
        CalibrationFitInput in = tableOf({5000, 15000, 25000}, 20.0, 0.0007, 20.0, 0.0007, byEndPoints);
        CalibrationFitPlan plan = PrepareCalibrationFit(in);
        EXPECT_NEAR(plan.start.k, 0.0007, 1e-15);
        EXPECT_NEAR(plan.start.u0, 20.0, 1e-11);
        // The expected code matches (20 - 9.5) / 0.0007, the measured 9.5 V undone through the old
        // pair.
        EXPECT_NEAR(plan.code[1], 15000, 1e-8);

        CalibrationFitResult r = RunCalibrationFit(plan);
        EXPECT_TRUE(r.refined);
        EXPECT_NEAR(r.fitted.k, 0.0007, kFitStepK);
        EXPECT_NEAR(r.fitted.u0, 20.0, kFitStepU0);
        EXPECT_LT(r.errorNew, 1e-3);
        // Measured equals reference here, so the old coefficients have no error.
        EXPECT_NEAR(r.errorOld, 0.0, 1e-12);
        ASSERT_EQ(r.recomputed.size(), 3u);
        // 20 - 0.0007 * 25000 = 2.5 V.
        EXPECT_NEAR(r.recomputed[2], 20.0 - 0.0007 * 25000, 0.01);
    }
}

// With only two rows, the test expects the end-point start and the mean start to give one line.
TEST(CalibrationFit, TwoRowsGiveTheSameStartAndResultWithEitherStart) {
    const std::vector<double> codes = {9000, 40000};
    CalibrationFitPlan ends = PrepareCalibrationFit(tableOf(codes, 22.9, 0.000712, 22.87, 0.000714, true));
    CalibrationFitPlan means = PrepareCalibrationFit(tableOf(codes, 22.9, 0.000712, 22.87, 0.000714, false));
    EXPECT_NEAR(ends.start.k, means.start.k, 1e-18);
    EXPECT_NEAR(ends.start.u0, means.start.u0, 1e-12);
    CalibrationFitResult a = RunCalibrationFit(ends);
    CalibrationFitResult b = RunCalibrationFit(means);
    EXPECT_NEAR(a.fitted.k, b.fitted.k, 1e-15);
    EXPECT_NEAR(a.fitted.u0, b.fitted.u0, 1e-9);
    EXPECT_NEAR(a.fitted.k, 0.000712, kFitStepK);
    EXPECT_NEAR(a.fitted.u0, 22.9, kFitStepU0);
}

TEST(CalibrationFit, FastSearchFindsThePlainLoopsWinnerOnRandomTables) {
    // Tables on the 1/2 divider's scale (Uo about 2.5, K about 7.4e-5: some 75 000 pairs each).
    enum Kind { Quantised, Exact, EqualReferences, Noisy };
    // A fixed seed makes any failing table reproducible by its index.
    std::mt19937_64 rng(20240611);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int refined = 0;
    for (int t = 0; t < 400; ++t) {
        const Kind kind = static_cast<Kind>(t % 4);
        // Between 2 and 7 rows per table.
        const int n = 2 + static_cast<int>(unit(rng) * 6);
        std::vector<double> code(n), reference(n);
        for (int i = 0; i < n; ++i) {
            // Quantised codes are multiples of 64 from 0 to 63936.
            code[i] = kind == Quantised ? 64 * std::floor(unit(rng) * 1000) : 65535 * unit(rng);
            reference[i] = 2.5 - 7.4e-5 * code[i] + (kind == Exact ? 0.0 : 0.01 * (unit(rng) - 0.5));
            // References of one size make the error flat between breakpoints: long runs of near ties.
            if (kind == EqualReferences && i > 0)
                reference[i] = (i % 2 ? -1 : 1) * std::fabs(reference[0]);
        }
        // The start is offset by up to 0.005 V in Uo and 0.5 % in K from the line the references
        // follow.
        FitPair start{2.5 + 0.01 * (unit(rng) - 0.5), 7.4e-5 * (1 + 0.01 * (unit(rng) - 0.5))};
        if (kind == Exact)
            start.u0 = std::nearbyint(start.u0 * 1000) / 1000; // grid points on round values
        const GridWinner plain = SearchFitGridPlain(code, reference, start);
        const GridWinner fast = SearchFitGridFast(code, reference, start);
        expectSameWinner(plain, fast, "table " + std::to_string(t));
        refined += plain.found ? 1 : 0;
    }
    // Every random table must yield a found winner.
    EXPECT_EQ(refined, 400);
}

TEST(CalibrationFit, FastSearchFindsThePlainWinnerOnTheBuiltInChannelARange) {
    // Five rows on the 1/20 divider of channel A: about 6.5 million pairs for the plain loops.
    const double u0 = kBuiltInCalibration[0], k = kBuiltInCalibration[1];
    CalibrationFitInput in = tableOf({2000, 12000, 30000, 47000, 63000}, u0 + 0.03, k * 0.997, u0, k, true);
    // Pushing one row off by 4 mV leaves a residual, so the winner is not simply the exact line.
    in.measured[2] += 0.004;
    CalibrationFitPlan plan = PrepareCalibrationFit(in);
    // Confirms that the grid, the product of the two axis counts, is large enough to exercise the
    // fast search.
    EXPECT_GT(plan.stepsK * plan.stepsU0, 6'000'000u);
    expectSameWinner(SearchFitGridPlain(plan.code, plan.reference, plan.start),
                     SearchFitGridFast(plan.code, plan.reference, plan.start), "channel A 1/20");
}

TEST(CalibrationFit, GridAxisAddsItsStepsUpAsTheLoopDoes) {
    // The axis for centre 2.5 starts at 2.25; the loop below replays the repeated additions and
    // expects the same bits, not merely close values.
    const std::vector<double> us = FitAxisValues(2.5, kFitStepU0);
    ASSERT_EQ(us.size(), FitAxisCount(2.5, kFitStepU0));
    EXPECT_EQ(us.front(), 2.5 - 0.25);
    double u = 2.25;
    for (double v : us) {
        EXPECT_TRUE(sameBits(u, v));
        u += kFitStepU0;
    }
    EXPECT_GE(u, 2.75);
    // A centre of zero gives an empty axis.
    EXPECT_TRUE(FitAxisValues(0.0, kFitStepU0).empty());
}

TEST(CalibrationFit, EqualReferencesMakeKZeroAndKeepTheStart) {
    // K0 = 0: no pair is tried, the start values stay.
    CalibrationFitInput in;
    in.measured = {5.0, 3.0};
    in.reference = {4.0, 4.0};
    in.oldU0 = 20.0;
    in.oldK = 0.0007;
    CalibrationFitPlan plan = PrepareCalibrationFit(in);
    EXPECT_EQ(plan.start.k, 0.0);
    CalibrationFitResult r = RunCalibrationFit(plan);
    EXPECT_FALSE(r.refined);
    EXPECT_EQ(r.fitted.k, plan.start.k);
    EXPECT_EQ(r.fitted.u0, plan.start.u0);
}

// Each table must throw UserError whose text contains the given fragment.
TEST(CalibrationFit, RefusesTablesItCannotFit) {
    struct Case {
        const char* name;
        std::vector<double> measured, reference;
        double oldK;
        bool byEndPoints;
        const char* textPart;
    };
    const Case cases[] = {
        {"no row", {}, {}, 0.0007, true, "две строки"},
        {"one row", {5.0}, {5.1}, 0.0007, true, "две строки"},
        {"0 V reference", {5.0, 0.1, 9.0}, {5.1, 0.0, 9.2}, 0.0007, true, "строке 2"},
        {"old K of 0", {5.0, 9.0}, {5.1, 9.2}, 0.0, true, "K равен 0"},
        {"equal end codes", {5.0, 7.0, 5.0}, {5.1, 7.0, 5.2}, 0.0007, true, "строк 1 и 3"},
        {"equal neighbour codes", {5.0, 7.0, 7.0}, {5.1, 7.0, 7.2}, 0.0007, false, "строк 2 и 3"},
        {"infinite value", {5.0, INFINITY}, {5.1, 9.0}, 0.0007, true, "конечными"},
        {"absurd start", {5.0, 5.0000001}, {1e6, -1e6}, 0.0007, true, "слишком"},
    };
    for (const Case& c : cases) {
        CalibrationFitInput in;
        in.measured = c.measured;
        in.reference = c.reference;
        in.oldU0 = 20.0;
        in.oldK = c.oldK;
        in.byEndPoints = c.byEndPoints;
        try {
            PrepareCalibrationFit(in);
            // Reached only when no exception was thrown; an exception of any other type escapes
            // and fails the test.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(c.textPart), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST(CalibrationFit, ReportsProgressAndStopsWhenCancelled) {
    CalibrationFitPlan plan =
        PrepareCalibrationFit(tableOf({2000, 30000, 63000}, 22.9, 0.000712, 22.87, 0.000714, true));
    std::size_t last = 0, total = 0;
    RunCalibrationFit(plan, [&](std::size_t done, std::size_t all) {
        // Progress counts never go back and finish equal to the total.
        EXPECT_GE(done, last);
        last = done;
        total = all;
    });
    EXPECT_GT(total, 0u);
    EXPECT_EQ(last, total);

    // A cancel flag already set before the run must be honoured and reported in the result.
    std::atomic<bool> cancel{true};
    EXPECT_TRUE(RunCalibrationFit(plan, {}, &cancel).cancelled);
}

} // namespace
} // namespace tralvex
