/*
 * Checks the exact bytes that the usb_cmd encoders build for the instrument, and the numeric
 * helpers behind them: rate fields, gain codes, trigger and logic-period codes, block framing and
 * calibration serialisation. Each test calls the pure functions with fixed inputs, so any change
 * to a field layout or rounding rule shows up here.
 */
#include "usb_cmd.h"

#include <gtest/gtest.h>

#include <numeric>

namespace tralvex {
namespace {

TEST(UsbCmd, AnalogCaptureFramesOfTheDocumentedExamples) {
    // Both channels, A on 5 V (1/20), B on 1 V (1/2), 100 us/div, trigger off.
    AnalogCaptureSettings both{true, true, false, true, 1'000'000.0 / 100 / 2};
    // With both channels on, 1,000,000/100/2 = 5000 per channel gives a RateField of 100000/100 =
    // 1000 = 0x03E8, stored high byte first in bytes 3 and 4; with no trigger, bytes 5 to 8 stay
    // zero.
    EXPECT_EQ(AnalogCaptureFrame(both, std::nullopt), (CommandBytes{0x06, 0x0B, 0x08, 0x03, 0xE8, 0x00, 0, 0, 0}));

    // Only B on 0.5 V, 5 us/div, rising edge on B.
    AnalogCaptureSettings onlyB{false, true, false, true, 1'000'000.0 / 5};
    auto f = AnalogCaptureFrame(onlyB, AnalogTrigger{false, true, 0x1234});
    // One channel at 200,000 gives 100000/5 = 20000 = 0x4E20 in bytes 3 and 4, and the trigger
    // level 0x1234 follows high byte first in bytes 6 and 7.
    EXPECT_EQ(f, (CommandBytes{0x06, 0x08, 0x00, 0x4E, 0x20, 0x22, 0x12, 0x34, 0x0A}));

    // Byte 5 follows the trigger's two flags: 0x22 for {false, true} above, 0x11 for {true, false}
    // here, and zero with no trigger.
    auto falling = AnalogCaptureFrame(both, AnalogTrigger{true, false, 0xFFFF});
    EXPECT_EQ(falling[5], 0x11);
    EXPECT_EQ(falling[6], 0xFF);
    EXPECT_EQ(falling[7], 0xFF);
}

// The one-channel rate is 1,000,000/tag, so the field is that rate over ten, or the per-channel
// rate over five when both channels share it.
TEST(UsbCmd, RateFieldIsOneHundredThousandOverTagForEveryTimeBase) {
    for (int tag : {5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000}) {
        double oneChannel = 1'000'000.0 / tag;
        EXPECT_EQ(RateField(oneChannel, false), 100000 / tag) << tag;
        EXPECT_EQ(RateField(oneChannel / 2, true), 100000 / tag) << tag;
    }
    // Ties go to the even neighbour.
    EXPECT_EQ(RateField(25.0, false), 2);
    // Like 25.0/10 = 2.5 going to 2 just above, 35.0/10 = 3.5 goes to 4, and with both channels
    // 12.5/5 = 2.5 goes to 2.
    EXPECT_EQ(RateField(35.0, false), 4);
    EXPECT_EQ(RateField(12.5, true), 2);
}

TEST(UsbCmd, GainCodesAndRecorderStart) {
    EXPECT_EQ(GainCode(true, false), 11);
    EXPECT_EQ(GainCode(true, true), 9);
    EXPECT_EQ(GainCode(false, false), 10);
    EXPECT_EQ(GainCode(false, true), 8);
    EXPECT_EQ(RecorderStartFrame(true, false, false, true), (CommandBytes{0x07, 0x0B, 0x0B}));
    EXPECT_EQ(RecorderStartFrame(false, true, false, true), (CommandBytes{0x07, 0x08, 0x08}));
    EXPECT_EQ(RecorderStartFrame(true, true, true, false), (CommandBytes{0x07, 0x09, 0x0A}));
}

TEST(UsbCmd, TriggerCodeInvertsTheConversionAndClampsOutsideTheAdcRange) {
    double uo = kBuiltInCalibration[0], k = kBuiltInCalibration[1];
    // The code inverts uo − k·code with half-to-even rounding, so 0 V gives uo/k and converting
    // back lands within half a step; higher voltages give lower codes, which is why the
    // out-of-range results clamp to 0 and 65535.
    std::uint16_t code = TriggerCode(0.0, uo, k);
    EXPECT_EQ(code, static_cast<std::uint16_t>(RoundHalfEven(uo / k)));
    EXPECT_NEAR(uo - k * code, 0.0, k / 2);
    EXPECT_EQ(TriggerCode(100.0, uo, k), 0);      // above the top of the range
    EXPECT_EQ(TriggerCode(-100.0, uo, k), 65535); // below the bottom: no wrap to a small code
}

TEST(UsbCmd, LogicPeriodCodes) {
    struct Case {
        double periodUs;
        std::uint8_t regim, high, low;
    };
    const Case cases[] = {
        {2, 0, 0, 10},   {2, 1, 0, 12},    {2, 2, 0, 10},   {20, 0, 0, 154},   {20, 1, 0, 156},      {20, 2, 0, 154},
        {50, 0, 2, 136}, {50, 1, 2, 137},  {50, 2, 2, 135}, {2000, 0, 63, 59}, {2000, 1, 63, 60},    {2000, 2, 63, 58},
        {0.5, 0, 0, 0},  {0.375, 1, 0, 0}, {1, 2, 0, 1},    {10, 0, 0, 0x4A},  {100, 0, 0x04, 0x16},
    };
    for (const Case& c : cases) {
        auto [high, low] = LogicPeriodCode(c.periodUs, c.regim);
        EXPECT_EQ(high, c.high) << c.periodUs << " us, mode " << int(c.regim);
        EXPECT_EQ(low, c.low) << c.periodUs << " us, mode " << int(c.regim);
        // The sub-microsecond cases encode to code 0, which reads back as one fixed value per mode
        // (0.375 us in mode 1), so the round trip is checked only from 1 us up.
        if (c.periodUs >= 1) {
            EXPECT_DOUBLE_EQ(LogicPeriodFromCode(high, low, c.regim), c.periodUs);
        }
    }
    EXPECT_DOUBLE_EQ(LogicPeriodFromCode(0, 0, 1), 0.375);
}

TEST(UsbCmd, LogicCaptureFrameLayout) {
    LogicCaptureSettings s;
    s.lanRegim = 2;
    s.keepOutputs = true;
    s.samplePeriodUs = 50;
    s.triggerFlags = kLogicTriggerOn | kLogicTriggerMask;
    s.triggerSource = kLogicMaskOnBusB;
    s.maskValue = 4;
    s.maskCare = 5;
    s.pulseChannel = 3;
    s.pulsesToSkip = 300;
    // Bytes 2 and 3 are the 50 us mode-2 period code (2, 135) from the table above, and the 300
    // pulses to skip end the frame as 0x01 0x2C, high byte first.
    EXPECT_EQ(LogicCaptureFrame(s), (CommandBytes{0x08, 0x12, 2, 135, 0xC0, 8, 4, 5, 3, 0x01, 0x2C}));
}

TEST(UsbCmd, BlockFramesAndSingleByteCommands) {
    std::array<std::uint8_t, 1024> pattern;
    std::iota(pattern.begin(), pattern.end(), 0);
    // Block 3 carries pattern bytes 3·128 = 384 to 511 after the 0x81 code and the block number,
    // 130 bytes in all.
    auto g = GeneratorBlockFrame(3, pattern.data());
    ASSERT_EQ(g.size(), 130u);
    EXPECT_EQ(g[0], 0x81);
    EXPECT_EQ(g[1], 3);
    EXPECT_EQ(g[2], pattern[384]);
    EXPECT_EQ(g[129], pattern[511]);
    // 488 = 0x01E8 is split high byte first after the code and the block number.
    EXPECT_EQ(UpdateBlockHeader(1, 488), (CommandBytes{0x03, 0x01, 0x01, 0xE8}));
    EXPECT_EQ(UpdateBlockHeader(33, 0), (CommandBytes{0x03, 0x21, 0x00, 0x00}));
    EXPECT_EQ(ReadBlockFrame(7), (CommandBytes{0x80, 0x07}));
    EXPECT_EQ(CodeOnlyFrame(cmdReleaseOutputs), (CommandBytes{0x42}));
}

TEST(UsbCmd, CalibrationBodyIsLittleEndianDoubles) {
    CalibrationValues t = kBuiltInCalibration;
    t[0] = 1.0;
    auto f = WriteCalibrationFrame(t);
    // One code byte plus 64 bytes of doubles; 1.0 in IEEE 754 is 0x3FF0000000000000, written
    // lowest byte first, and decoding gives back the same table.
    ASSERT_EQ(f.size(), 65u);
    EXPECT_EQ(f[0], 0x0A);
    EXPECT_EQ((CommandBytes(f.begin() + 1, f.begin() + 9)), (CommandBytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    EXPECT_EQ(DecodeCalibration(f.data() + 1), t);
}

TEST(UsbCmd, ByteSwap16ExchangesTheLowBytes) {
    EXPECT_EQ(ByteSwap16(0x1234u), 0x3412u);
    EXPECT_EQ(ByteSwap16(0xAABBCCDDu), 0xAA00DDCCu);
}

} // namespace
} // namespace tralvex
