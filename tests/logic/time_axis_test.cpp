#include "logic_capture.h"
#include "time_axis.h"

#include <gtest/gtest.h>

namespace tralvex::logic {
namespace {

// A main diagram of 1024 samples of bus A at `period` µs, the generator off.
LogicState withData(double period) {
    LogicState s;
    ApplyBusBRole(s, kBusBUnused);
    s.RunSamplePeriod = period;
    CompleteLogicCapture(s, Frame{}, false);
    return s;
}

TEST(LogicTimeAxis, PeriodsFrom100UsSwitchTheAxisToMsAndKeepTheDataTimes) {
    LogicState s = withData(1.0);
    EXPECT_FALSE(s.axis.inMs);
    EXPECT_DOUBLE_EQ(LogicDataEnd(s), 1023.0);
    SelectLogicPeriod(s, 200);
    EXPECT_TRUE(s.axis.inMs);
    EXPECT_DOUBLE_EQ(LogicDataEnd(s), 1.023) << "every existing time is divided by 1000";
    EXPECT_DOUBLE_EQ(s.axis.lo, 0.0);
    EXPECT_DOUBLE_EQ(s.axis.hi, 127 * 200 / 1000.0);
    SelectLogicPeriod(s, 50);
    EXPECT_FALSE(s.axis.inMs);
    EXPECT_DOUBLE_EQ(LogicDataEnd(s), 1023.0);
    EXPECT_DOUBLE_EQ(s.axis.hi, 127 * 50.0);
}

TEST(LogicTimeAxis, MagnificationZoomsAboutTheCentreInsideTheData) {
    struct Case {
        double lo, hi; // window before
        int from, to;  // magnification
        double wantLo, wantHi;
    };
    // 1024 samples at 1 µs: the data ends at 1023.
    const Case cases[] = {
        {100, 227, 1, 2, 131.75, 195.25}, // magnify about the centre, rounded to 0.001
        {400, 432, 4, 1, 352, 480},       // shrink about the centre
        {10, 74, 2, 1, 0, 148},           // would start before 0: from 0, the end t/s times further
        {990, 1022, 2, 1, 959, 1023},     // would pass the end: pulled back to it
    };
    for (const Case& c : cases) {
        LogicState s = withData(1.0);
        SelectLogicPeriod(s, 1);
        s.axis.lo = c.lo;
        s.axis.hi = c.hi;
        s.axis.AppliedTimeScale = c.from;
        SelectLogicTimeScale(s, c.to);
        EXPECT_DOUBLE_EQ(s.axis.lo, c.wantLo) << c.lo << ".." << c.hi << " " << c.from << ":" << c.to;
        EXPECT_DOUBLE_EQ(s.axis.hi, c.wantHi) << c.lo << ".." << c.hi << " " << c.from << ":" << c.to;
        EXPECT_EQ(s.axis.AppliedTimeScale, c.to);
    }
}

TEST(LogicTimeAxis, PeriodChangeRestartsAtTimeZeroThenReappliesTheMagnification) {
    LogicState s;
    EXPECT_DOUBLE_EQ(s.axis.hi, 127 * kInitialLogicPeriodUs);
    ApplyBusBRole(s, kBusBUnused); // no data at all
    EXPECT_DOUBLE_EQ(s.axis.hi, 127 * 0.375);
    SelectLogicTimeScale(s, 4);
    EXPECT_DOUBLE_EQ(s.axis.lo, 0.0);
    EXPECT_DOUBLE_EQ(s.axis.hi, 127 * 0.375 / 4);
    SelectLogicPeriod(s, 10);
    EXPECT_DOUBLE_EQ(s.axis.hi, 1270.0 / 4);
    EXPECT_EQ(s.axis.AppliedTimeScale, 4);
}

TEST(LogicScroll, MovesWithinTheDataOnlyAndForgetsTheLastHit) {
    LogicState s = withData(1.0);
    SelectLogicPeriod(s, 1); // window 0..127
    s.LastFoundIndex = 5;
    ScrollLogicWindow(s, 300);
    EXPECT_DOUBLE_EQ(s.axis.lo, 300.0);
    EXPECT_DOUBLE_EQ(s.axis.hi, 427.0);
    EXPECT_EQ(s.LastFoundIndex, -1);
    ScrollLogicWindow(s, 2000); // past the end: pulled back so it ends at the data's end
    EXPECT_DOUBLE_EQ(s.axis.hi, 1023.0);
    EXPECT_DOUBLE_EQ(s.axis.lo, 896.0);
    ScrollLogicWindow(s, 0);
    EXPECT_DOUBLE_EQ(s.axis.lo, 0.0);
    EXPECT_DOUBLE_EQ(s.axis.hi, 127.0);

    LogicScrollBar bar = LogicScrollBarFor(s);
    EXPECT_EQ(bar.maximum, 1023);
    EXPECT_EQ(bar.pageSize, 127);
    EXPECT_EQ(bar.position, 0);
}

TEST(LogicScroll, WithNoDataTheThumbFillsTheBarAndNothingMoves) {
    LogicState s;
    ApplyBusBRole(s, kBusBUnused);
    LogicScrollBar bar = LogicScrollBarFor(s);
    EXPECT_EQ(bar.maximum, 1000000);
    EXPECT_EQ(bar.pageSize, 1000000);
    double hi = s.axis.hi;
    ScrollLogicWindow(s, 10);
    EXPECT_DOUBLE_EQ(s.axis.hi, hi);
}

} // namespace
} // namespace tralvex::logic
