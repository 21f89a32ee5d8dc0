#include "axis_rules.h"

#include <gtest/gtest.h>

namespace tralvex {
namespace {

TEST(AxisRules, ZeroShiftKeepsTheSpanAndMovesZero) {
    struct Case {
        double min, max;
        int position;
        double newMin, newMax;
    };
    const Case cases[] = {
        {-5, 5, 10, -5, 5},  // centred
        {-5, 5, 0, -10, 0},  // zero at the top edge
        {-5, 5, 20, 0, 10},  // zero at the bottom edge
        {-10, 0, 10, -5, 5}, // from a shifted range back to the centre
        {-20, 20, 15, -10, 30},
    };
    for (const Case& c : cases) {
        auto [lo, hi] = ZeroShiftedRange(c.min, c.max, c.position);
        EXPECT_DOUBLE_EQ(lo, c.newMin) << c.position;
        EXPECT_DOUBLE_EQ(hi, c.newMax) << c.position;
    }
}

} // namespace
} // namespace tralvex
