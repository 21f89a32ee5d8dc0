/*
 * Tests the frequency-response editing rules: resetting to a flat default, converting gains to and
 * from decibels, typed axis limits that are clamped or refused with a UserError message, switching
 * the gain unit, and scaling frequencies by Fmax. It also covers inserting and deleting points,
 * placing clicked and dragged points, and pixel hit tests. Most cases start from the reset
 * response, with points at 1, 5000 and 10000 Hz and gain 1, so expected frequencies can be written
 * out directly.
 */
#include "response_edit.h"
#include "user_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tralvex {
namespace {

TFreqResponse defaultResponse() {
    TFreqResponse r;
    ResetResponse(r);
    return r;
}

// Lists only the first UsedCount points, so array entries beyond the count never enter the
// comparisons.
std::vector<double> frequencies(const TFreqResponse& r) {
    std::vector<double> f;
    for (std::size_t i = 0; i < r.UsedCount(); ++i)
        f.push_back(r.points[i].frequency);
    return f;
}

// Returns the UserError text, or an empty string when the value was accepted; any other exception
// propagates and fails the test.
std::string refusal(void (*apply)(TFreqResponse&, double), TFreqResponse& r, double value) {
    try {
        apply(r, value);
    } catch (const UserError& e) {
        return e.what();
    }
    return {};
}

TEST(ResponseEdit, DefaultResponseIsFlatOverTheLinearView) {
    TFreqResponse r;
    // A non-default count and set flags show that the reset overwrites them, not only the points.
    r.count = 7;
    r.dB = true;
    r.log = true;
    ResetResponse(r);
    EXPECT_EQ(frequencies(r), (std::vector<double>{1, 5000, 10000}));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(r.points[i].gain, 1.0);
    EXPECT_EQ(r.Kmax, 2.0);
    EXPECT_EQ(r.Kmin, 0.0);
    EXPECT_EQ(r.Fmax, 10000.0);
    EXPECT_FALSE(r.dB);
    EXPECT_FALSE(r.log);
}

TEST(ResponseEdit, GainConversions) {
    EXPECT_NEAR(GainToDb(2.0), 6.0206, 1e-4);
    // Zero and negative gains have no logarithm and give the -100 dB floor; every result is also
    // held within plus or minus 100 dB.
    EXPECT_EQ(GainToDb(0.0), -100.0);
    EXPECT_EQ(GainToDb(-3.0), -100.0);
    EXPECT_EQ(GainToDb(1e-9), -100.0); // -180 dB limited
    EXPECT_EQ(GainToDb(1e9), 100.0);
    EXPECT_NEAR(DbToGain(20.0), 10.0, 1e-12);
    EXPECT_EQ(RoundTo3(6.0206), 6.021);
    EXPECT_EQ(RoundTo3(0.0025), 0.002); // halves to even
}

// Kmax and Kmin typed in either unit: limited to the unit's bounds, refused when they would
// cross, and a refused value leaves the axis as it was.
TEST(ResponseEdit, GainAxisLimitsAndRefusals) {
    struct Case {
        bool dB;
        bool max;
        double typed;
        double expected; // Kmax or Kmin afterwards
        const char* message;
    } cases[] = {
        {false, true, 500, 100, ""},
        {false, true, 1.5, 1.5, ""},
        {false, true, -5, 2, "Kmax должно быть больше, чем Kmin"},
        {false, true, 0, 2, "Kmax должно быть больше, чем Kmin"},
        {false, false, -5, 0, ""},
        {false, false, 1.5, 1.5, ""},
        {false, false, 2, 0, "Kmin должно быть меньше, чем Kmax"},
        {false, false, 500, 0, "Kmin должно быть меньше, чем Kmax"},
        {true, true, 60, 40, ""},
        {true, true, -200, 6.021, "Kmax должно быть больше, чем Kmin"},
        {true, false, -200, -100, ""},
        {true, false, 20, -100, "Kmin должно быть меньше, чем Kmax"},
    };
    // Linear Kmax is held at 100 and linear Kmin at 0; in dB, Kmax is held at 40 and Kmin at -100.
    // A dB Kmax of -200 is refused, and Kmax keeps the 6.021 that the unit switch made of 2.
    for (const Case& c : cases) {
        TFreqResponse r = defaultResponse();
        if (c.dB)
            SetResponseUnitDb(r, true);
        // The copy shows that an accepted or refused value changes only its own limit and no
        // point.
        const TFreqResponse before = r;
        std::string message = refusal(c.max ? ApplyKmax : ApplyKmin, r, c.typed);
        SCOPED_TRACE(testing::Message() << "dB " << c.dB << (c.max ? " Kmax " : " Kmin ") << c.typed);
        EXPECT_EQ(message, c.message);
        EXPECT_DOUBLE_EQ(c.max ? r.Kmax : r.Kmin, c.expected);
        EXPECT_EQ(c.max ? r.Kmin : r.Kmax, c.max ? before.Kmin : before.Kmax);
        EXPECT_EQ(frequencies(r), frequencies(before));
    }
}

TEST(ResponseEdit, UnitSwitchConvertsTheAxisButNotThePoints) {
    TFreqResponse r = defaultResponse();
    r.points[1].gain = 0.5;
    SetResponseUnitDb(r, true);
    EXPECT_TRUE(r.dB);
    // 6.021 is GainToDb(2) rounded to three places, and Kmin 0 maps to the -100 dB floor;
    // switching back restores exactly 2 and 0.
    EXPECT_EQ(r.Kmax, 6.021);
    EXPECT_EQ(r.Kmin, -100.0);
    // Stored gains stay linear; only ShownGain and StoredGain translate them for the current unit.
    EXPECT_EQ(r.points[1].gain, 0.5);
    EXPECT_NEAR(ShownGain(r, 0.5), -6.0206, 1e-4);
    EXPECT_NEAR(StoredGain(r, -6.0206), 0.5, 1e-4);
    SetResponseUnitDb(r, false);
    EXPECT_EQ(r.Kmax, 2.0);
    EXPECT_EQ(r.Kmin, 0.0);
    EXPECT_EQ(ShownGain(r, 0.5), 0.5);

    // A narrow range deep in dB would round to an empty linear axis.
    TFreqResponse deep = defaultResponse();
    SetResponseUnitDb(deep, true);
    deep.Kmin = -100;
    deep.Kmax = -90;
    SetResponseUnitDb(deep, false);
    EXPECT_EQ(deep.Kmin, 0.0);
    EXPECT_GT(deep.Kmax, deep.Kmin);
}

TEST(ResponseEdit, FmaxScalesEveryPointButTheFirst) {
    struct Case {
        double typed;
        std::vector<double> expected;
    } cases[] = {
        {20000, {1, 10000, 20000}},
        {50, {1, 50, 100}},         // limited to 100
        {1e6, {1, 100000, 200000}}, // limited to 200000
        {10000, {1, 5000, 10000}},
    };
    for (const Case& c : cases) {
        TFreqResponse r = defaultResponse();
        // The typed value is first held within 100 to 200000 Hz, then every point after the first
        // is multiplied by new Fmax over old. Typing 50 gives 100, so 5000 Hz becomes 5000 × 100 /
        // 10000 = 50 Hz.
        ApplyFmax(r, c.typed);
        EXPECT_EQ(r.Fmax, c.expected.back()) << c.typed;
        EXPECT_EQ(frequencies(r), c.expected) << c.typed;
    }
}

TEST(ResponseEdit, InsertAndDeleteKeepTheEndsAndTheLimit) {
    TFreqResponse r = defaultResponse();
    // The new point takes index 1, so its frequency must already fit there; 2500 lies between 1
    // and 5000.
    ASSERT_TRUE(InsertResponsePoint(r, 1, 2500, 0.5));
    EXPECT_EQ(frequencies(r), (std::vector<double>{1, 2500, 5000, 10000}));
    EXPECT_EQ(r.points[1].gain, 0.5);

    // The first and last points cannot be deleted, and neither can an index past the count.
    EXPECT_FALSE(DeleteResponsePoint(r, 0));
    EXPECT_FALSE(DeleteResponsePoint(r, 3));
    EXPECT_FALSE(DeleteResponsePoint(r, 10));
    ASSERT_TRUE(DeleteResponsePoint(r, 1));
    EXPECT_EQ(frequencies(r), (std::vector<double>{1, 5000, 10000}));
    EXPECT_EQ(r.points[1].gain, 1.0);

    // Each point goes just before the last at 9000 plus the count, which rises with every
    // insertion, so frequencies stay increasing until the 99-point limit.
    while (r.count < TFreqResponse::kMaxPoints)
        ASSERT_TRUE(InsertResponsePoint(r, r.count - 1u, 9000.0 + r.count, 1.0));
    const TFreqResponse full = r;
    EXPECT_FALSE(InsertResponsePoint(r, 1, 3000, 1.0));
    EXPECT_EQ(r.count, 99);
    // A click on the line of a full response names the existing point after the segment.
    EXPECT_EQ(InsertPointOnSegment(r, 0, 3000, 1.0), 1u);
    EXPECT_EQ(frequencies(r), frequencies(full));
}

TEST(ResponseEdit, ClickedPointStaysInsideItsSegment) {
    struct Case {
        double clicked;
        double inserted;
    } cases[] = {{2500, 2500}, {0.2, 2}, {7000, 4999}};
    // The new point is held at least 1 Hz inside the segment from 1 to 5000 Hz: a click at 0.2 Hz
    // lands at 2, and one at 7000 Hz at 4999.
    for (const Case& c : cases) {
        TFreqResponse r = defaultResponse();
        EXPECT_EQ(InsertPointOnSegment(r, 0, c.clicked, 0.7), 1u);
        EXPECT_EQ(r.points[1].frequency, c.inserted) << c.clicked;
        EXPECT_EQ(r.points[1].gain, 0.7);
    }
    // A segment narrower than 2 Hz takes the new point in its middle.
    TFreqResponse narrow = defaultResponse();
    narrow.points[1].frequency = 2.0;
    InsertPointOnSegment(narrow, 0, 50, 1.0);
    EXPECT_EQ(narrow.points[1].frequency, 1.5);
}

TEST(ResponseEdit, DraggedPointStopsOneHertzBeforeItsNeighbours) {
    TFreqResponse r = defaultResponse();
    // The result is held between the previous frequency plus 1 and the next minus 1: -400 becomes
    // 2 and 12000 becomes 9999.
    EXPECT_EQ(DraggedFrequency(r, 1, 3000), 3000);
    EXPECT_EQ(DraggedFrequency(r, 1, -400), 2);
    EXPECT_EQ(DraggedFrequency(r, 1, 12000), 9999);
    // The ends move only vertically.
    EXPECT_EQ(DraggedFrequency(r, 0, 3000), 1);
    EXPECT_EQ(DraggedFrequency(r, 2, 3000), 10000);
    // Neighbours too close for the rule: the point keeps its place.
    r.points[0].frequency = 4999.5;
    r.points[2].frequency = 5000.5;
    // Neighbours at 4999.5 and 5000.5 put the lower bound, 5000.5, above the upper bound, 4999.5,
    // so no position fits and 5000 is kept.
    EXPECT_EQ(DraggedFrequency(r, 1, 3000), 5000);
}

TEST(ResponseEdit, HitTestsFindTheNearestPointAndSegment) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The last point has no pixel position, so the segment towards it is never reported.
    std::vector<PixelPoint> pts{{10, 100}, {100, 100}, {200, 20}, {nan, nan}};
    // (102, 103) lies sqrt(13), about 3.6, from point 1, inside the radius of 5; (108, 100) lies 8
    // away.
    EXPECT_EQ(PointNear(pts, {102, 103}, 5), 1u);
    EXPECT_FALSE(PointNear(pts, {108, 100}, 5));
    EXPECT_EQ(SegmentNear(pts, {50, 103}, 4), 0u);
    // (150, 60) lies exactly on the segment from (100, 100) to (200, 20); (50, 110) is 10 from the
    // first segment, beyond the tolerance of 4.
    EXPECT_EQ(SegmentNear(pts, {150, 60}, 4), 1u);
    EXPECT_FALSE(SegmentNear(pts, {50, 110}, 4));
    EXPECT_FALSE(SegmentNear(pts, {300, 20}, 4)); // past the last point with a pixel
}

} // namespace
} // namespace tralvex
