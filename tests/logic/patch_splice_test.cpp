#include "logic_capture.h"
#include "patch_splice.h"
#include "user_error.h"

#include <gtest/gtest.h>

namespace tralvex::logic {
namespace {

Frame filled(std::uint8_t v) {
    Frame f{};
    f.fill(v);
    return f;
}

// A main diagram of 1024 samples of 0x11 at mainUs, then a patch of 0x22 at patchUs.
LogicState withPatch(double mainUs, double patchUs) {
    LogicState s;
    ApplyBusBRole(s, kBusBUnused);
    s.RunSamplePeriod = mainUs;
    CompleteLogicCapture(s, filled(0x11), true);
    s.RunSamplePeriod = patchUs;
    Frame f = filled(0x22);
    f[1023] = 0x33;
    CompleteLogicCapture(s, f, true);
    return s;
}

TEST(PatchSplice, SamePeriodOverwritesTheLastMainSample) {
    LogicState s = withPatch(1, 1);
    SplicePatch(s);
    EXPECT_EQ(s.BusASampleCount, 2047u);
    EXPECT_EQ(s.BusASamples[1022], 0x11);
    EXPECT_EQ(s.BusASamples[1023], 0x22);
    EXPECT_EQ(s.BusASamples[2046], 0x33);
    EXPECT_EQ(s.patchCount, 0u);
}

TEST(PatchSplice, ShiftsGapsAndResampling) {
    struct Case {
        double mainUs, patchUs, shiftUs;
        std::size_t count;
        std::size_t lowFrom, lowTo; // filled gap
        std::uint8_t last;
    };
    const Case cases[] = {
        {1, 1, 3, 2050, 1024, 1026, 0x33},  // shifted right: low samples up to the patch
        {1, 1, -100, 1947, 0, 0, 0x33},     // shifted left: the patch replaces the main samples from its start
        {1, 2, 0, 1023 + 2047, 0, 0, 0x33}, // each patch sample used twice
        {10, 1, 0, 1023 + 103, 0, 0, 0x22}, // one of every ten patch samples; its last one falls between
    };
    for (const Case& c : cases) {
        LogicState s = withPatch(c.mainUs, c.patchUs);
        s.patchStartUs += c.shiftUs;
        SplicePatch(s);
        EXPECT_EQ(s.BusASampleCount, c.count) << c.mainUs << " " << c.patchUs << " " << c.shiftUs;
        for (std::size_t k = c.lowFrom; k < c.lowTo; ++k)
            EXPECT_EQ(s.BusASamples[k], 0) << k;
        EXPECT_EQ(s.BusASamples[s.BusASampleCount - 1], c.last);
    }
}

TEST(PatchSplice, ShiftsMoveByOneMainPeriodAndNeverBeforeTimeZero) {
    LogicState s = withPatch(0.5833333333333334, 2);
    EXPECT_DOUBLE_EQ(s.patchStartUs, 1023 * 0.5833333333333334);
    EXPECT_TRUE(ShiftPatch(s, true));
    EXPECT_DOUBLE_EQ(s.patchStartUs, 1024 * 0.5833333333333334);
    int left = 0;
    while (ShiftPatch(s, false))
        ++left;
    EXPECT_EQ(left, 1024); // down to exactly 0, through the rounding of the sums
    EXPECT_EQ(s.patchStartUs, 0.0);

    HidePatch(s);
    EXPECT_FALSE(ShiftPatch(s, true));
}

TEST(PatchSplice, PeriodRatioRules) {
    EXPECT_EQ(CheckPatchSplice(withPatch(10, 1)), SpliceCheck::AskFirst);
    EXPECT_EQ(CheckPatchSplice(withPatch(1, 4)), SpliceCheck::Ready);
    LogicState s = withPatch(20, 1);
    try {
        SplicePatch(s);
        FAIL() << "a ratio of 20 was spliced";
    } catch (const UserError& e) {
        EXPECT_EQ(std::string(e.what()), kSpliceRatioError);
    }
    EXPECT_EQ(s.patchCount, 1024u) << "nothing changes";
}

TEST(PatchSplice, ASpliceThatWouldPass102400IsRefusedAndChangesNothing) {
    LogicState s = withPatch(1, 1);
    s.patchStartUs = 102000.0; // far right: the gap alone fits, the patch does not
    BusBuffer before = s.BusASamples;
    try {
        SplicePatch(s);
        FAIL() << "spliced past the main diagram";
    } catch (const UserError& e) {
        EXPECT_EQ(std::string(e.what()), kSpliceOverflowError);
    }
    EXPECT_EQ(s.BusASampleCount, 1024u);
    EXPECT_EQ(s.patchCount, 1024u);
    EXPECT_EQ(s.BusASamples, before);

    s.patchStartUs = 102400.0 - 1024.0 - 1.0; // the last one that fits
    SplicePatch(s);
    EXPECT_EQ(s.BusASampleCount, kMainDiagramLimit - 1);
}

} // namespace
} // namespace tralvex::logic
