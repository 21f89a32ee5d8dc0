#include "capture_timing.h"

#include "usb_cmd.h"

#include <gtest/gtest.h>

namespace tralvex {
namespace {

using namespace std::chrono_literals;

TEST(CaptureTiming, RecorderReadTimeoutCoversOneBlockOfEveryFormat) {
    struct Case {
        bool adc8Bit;
        bool both;
        std::chrono::milliseconds fill;
    };
    // 128 bytes: 128 8-bit or 64 10-bit samples, shared by the channels that are on.
    for (const Case& c :
         {Case{true, false, 1280ms}, Case{true, true, 640ms}, Case{false, false, 640ms}, Case{false, true, 320ms}}) {
        SCOPED_TRACE(::testing::Message() << "8 bit " << c.adc8Bit << ", both " << c.both);
        EXPECT_EQ(RecorderBlockFillTime(c.adc8Bit, c.both), c.fill);
        const unsigned timeout = RecorderReadTimeoutMs(c.adc8Bit, c.both);
        EXPECT_GE(timeout, static_cast<unsigned>(c.fill.count()) + kRecorderReadMarginMs);
        EXPECT_GE(timeout, kRecorderReadTimeoutMs);
    }
}

TEST(CaptureTiming, AnalogCaptureTakesItsConversionsAtTheRateField) {
    EXPECT_EQ(AnalogCaptureDuration(10000, false), 5120us); // 10 us/div: 512 conversions at 100 000/s
    EXPECT_EQ(AnalogCaptureDuration(10000, true), 10240us);
    EXPECT_EQ(AnalogCaptureDuration(10, true), 10240ms);
    EXPECT_EQ(AnalogCaptureDuration(0, true), 0ns);
}

TEST(CaptureTiming, LogicCaptureTakesItsSamplesAtThePeriodCode) {
    // 1 us: code 00 01 in every bus mode; the keep flag does not count.
    EXPECT_EQ(LogicCaptureDuration(1, 0, 1), 1023us);
    EXPECT_EQ(LogicCaptureDuration(0 | kLogicKeepOutputs, 0, 1), 1023us);
    EXPECT_EQ(LogicCaptureDuration(2, 0, 1), 511us); // 512 pairs of bus A and bus B
    const auto [high, low] = LogicPeriodCode(2000.0, 1);
    EXPECT_NEAR(std::chrono::duration<double>(LogicCaptureDuration(1, high, low)).count(), 1023 * 2e-3, 1e-6);
}

} // namespace
} // namespace tralvex
