/*
 * Tests the per-mode sample-period table (LanRegim 0–2), the two-byte period codes and time/div
 * button names, how ApplyBusBRole treats the selected period, the trigger-mask text, and how
 * trigger controls become LogicCaptureSettings bytes.
 */
#include "logic_capture.h"
#include "logic_periods.h"
#include "logic_trigger.h"

#include <gtest/gtest.h>

namespace tralvex::logic {
namespace {

TEST(LogicPeriods, TagZeroIsTheFastestPeriodOfEachModeAndSendsCodeZero) {
    // Expected fastest periods, indexed by LanRegim; tag 0 selects the mode's fastest period.
    const double fastest[] = {0.5833333333333334, 0.375, 0.625};
    for (std::uint8_t regim = 0; regim < 3; ++regim) {
        LogicState s;
        s.LanRegim = regim;
        SelectLogicPeriod(s, 0);
        EXPECT_DOUBLE_EQ(s.GeneratorSamplePeriod, fastest[regim]);
        EXPECT_EQ(LogicPeriodCodeFor(s.GeneratorSamplePeriod, regim), (std::pair<std::uint8_t, std::uint8_t>(0, 0)));
    }
}

TEST(LogicPeriods, TagsGiveTheirPeriodAndCodePerMode) {
    struct Case {
        int tag;
        std::uint8_t regim;
        std::uint8_t high, low;
    };
    // Every other tag gives a period equal to itself, and the code pair (high, low) depends on the
    // mode. For example, tag 2 gives 10 in modes 0 and 2 but 12 in mode 1.
    const Case cases[] = {{1, 0, 0, 1},    {2, 0, 0, 10},   {2, 1, 0, 12},   {2, 2, 0, 10},     {20, 1, 0, 156},
                          {50, 0, 2, 136}, {50, 1, 2, 137}, {50, 2, 2, 135}, {100, 0, 4, 0x16}, {2000, 2, 63, 58}};
    for (const Case& c : cases) {
        double period = LogicPeriodForTag(c.tag, c.regim);
        EXPECT_EQ(period, c.tag);
        auto code = LogicPeriodCodeFor(period, c.regim);
        EXPECT_EQ(code.first, c.high) << c.tag << " in mode " << int(c.regim);
        EXPECT_EQ(code.second, c.low) << c.tag << " in mode " << int(c.regim);
    }
    EXPECT_EQ(LogicTimeDivButtonName(0), "spbtLANTimeDiv05us");
    EXPECT_EQ(LogicTimeDivButtonName(2000), "spbtLANTimeDiv2000us");
}

TEST(LogicPeriods, ModeChangeKeepsTheButtonButTakesTheNewFastestPeriod) {
    LogicState s;
    SelectLogicPeriod(s, 0);
    // Switching to the input role keeps tag 0 but takes that mode's fastest period, 0.625. A
    // nonzero tag such as 5 keeps its period across role changes.
    EXPECT_TRUE(ApplyBusBRole(s, kBusBInput));
    EXPECT_DOUBLE_EQ(s.GeneratorSamplePeriod, 0.625);
    SelectLogicPeriod(s, 5);
    ApplyBusBRole(s, kBusBUnused);
    EXPECT_DOUBLE_EQ(s.GeneratorSamplePeriod, 5.0);
    EXPECT_FALSE(ApplyBusBRole(s, kBusBGenerator));
}

TEST(LogicTrigger, MaskTextsGiveValueAndCare) {
    struct Case {
        const char* text;
        std::uint8_t value, care;
    };
    // The last character is bit 0. '1' sets value and care, '0' sets care only, and 'x', 'X' and
    // '-' leave both clear. So "1x0" gives value 4 and care 5.
    const Case cases[] = {{"1x0", 4, 5},  {"", 0, 0},         {"00000000", 0, 0xFF}, {"11111111", 0xFF, 0xFF},
                          {"1-X0", 8, 9}, {"xxxxxxxx", 0, 0}, {"10", 2, 3},          {"1xxxxxxx", 0x80, 0x80}};
    for (const Case& c : cases) {
        LogicState s;
        ParseTriggerMask(s, c.text);
        EXPECT_EQ(s.TriggerMaskValue, c.value) << c.text;
        EXPECT_EQ(s.TriggerMaskCare, c.care) << c.text;
    }
}

TEST(LogicTrigger, CaptureBytesFollowTheControls) {
    LogicState s;
    SelectLogicPeriod(s, 10);
    LogicTriggerControls c;
    c.on = true;
    c.kind = LogicTriggerKind::Mask;
    c.maskText = "1x0";
    c.maskOnBusB = true;
    c.pulseCount = 12;
    c.pulseChannel = 3;
    // A mask trigger on bus B gives flags 0xC0 and source 8, with the mask bytes taken from the
    // text. RunSamplePeriod is copied from the selected period, 10.
    LogicCaptureSettings out = LogicCaptureFor(s, c);
    EXPECT_EQ(out.triggerFlags, 0xC0);
    EXPECT_EQ(out.triggerSource, 8);
    EXPECT_EQ(out.maskValue, 4);
    EXPECT_EQ(out.maskCare, 5);
    EXPECT_EQ(out.pulsesToSkip, 0) << "no skip button down: nothing is skipped whatever the count";
    EXPECT_EQ(s.RunSamplePeriod, 10.0);

    c.kind = LogicTriggerKind::RisingEdge;
    c.edgeChannel = 11;
    c.skip = PulseSkip::Rising;
    // A rising edge on channel 11 with rising skip gives flags 0xB0, source 11, and skips the 12
    // counted pulses.
    out = LogicCaptureFor(s, c);
    EXPECT_EQ(out.triggerFlags, 0xB0);
    EXPECT_EQ(out.triggerSource, 11);
    EXPECT_EQ(out.pulsesToSkip, 12);
    c.kind = LogicTriggerKind::FallingEdge;
    c.on = false;
    c.skip = PulseSkip::Falling;
    c.pulseCount = 99999;
    // Trigger off gives flags 0. A count of 99999 is capped at 32767, and pulseChannel is passed
    // through either way.
    out = LogicCaptureFor(s, c);
    EXPECT_EQ(out.triggerFlags, 0x00);
    EXPECT_EQ(out.pulsesToSkip, 32767);
    EXPECT_EQ(out.pulseChannel, 3);
}

TEST(LogicTrigger, KeyFilters) {
    // Mask keys are 0, 1, x, X, - and backspace. The pulse count takes digits but not a minus
    // sign.
    for (char32_t k : {U'0', U'1', U'x', U'X', U'-', U'\b'})
        EXPECT_TRUE(TriggerMaskKeyAllowed(k));
    for (char32_t k : {U'2', U'a', U' ', U'ж'})
        EXPECT_FALSE(TriggerMaskKeyAllowed(k));
    EXPECT_TRUE(PulseCountKeyAllowed(U'7'));
    EXPECT_FALSE(PulseCountKeyAllowed(U'-'));
}

} // namespace
} // namespace tralvex::logic
