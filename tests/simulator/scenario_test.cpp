#include "scenario.h"

#include <gtest/gtest.h>

namespace tralvex::sim {
namespace {

TEST(Scenario, FileOverridesTheBuiltInDefault) {
    Scenario sc = parseScenario(R"(
; a DC level on A, a sine on B
[instrument]
firmware = loader
calibration = 20, 0.0007, 2.5, 0.00007, 21, 0.0007, 2.4, 0.00007
stored_calibration = none
clock = instant
usb_timing = 1

[channelA]
waveform = dc
offset = 1.25

[channelB]
waveform = sine
frequency = 2500
amplitude = 0.5
)");
    EXPECT_TRUE(sc.startInLoader);
    EXPECT_DOUBLE_EQ(sc.trueConversion[4], 21.0);
    EXPECT_FALSE(sc.storedCalibration.has_value());
    EXPECT_EQ(sc.clock, ClockMode::Instant);
    EXPECT_TRUE(sc.usbTiming);
    EXPECT_EQ(sc.channelA.waveform, Waveform::Dc);
    EXPECT_DOUBLE_EQ(sc.channelA.offset, 1.25);
    EXPECT_DOUBLE_EQ(sc.channelB.frequency, 2500.0);
    EXPECT_DOUBLE_EQ(sc.channelB.amplitude, 0.5);

    // The stored table follows a new true conversion unless the file says otherwise.
    Scenario follows = parseScenario("[instrument]\ncalibration=1,2,3,4,5,6,7,8\n");
    ASSERT_TRUE(follows.storedCalibration.has_value());
    EXPECT_EQ(*follows.storedCalibration, follows.trueConversion);
}

TEST(Scenario, MistakesAreReportedWithTheirPlace) {
    const char* bad[] = {
        "[channelA]\nwaveform=saw\n",     "[channelA]\nfrequency=1k\n", "[instrument]\ncalibration=1,2,3\n",
        "[instrument]\nclock_factor=0\n", "[nowhere]\nx=1\n",           "[channelB]\ncolour=red\n",
    };
    for (const char* text : bad)
        EXPECT_THROW(parseScenario(text), ScenarioError) << text;
    EXPECT_THROW(loadScenario("/nonexistent/scenario.ini"), ScenarioError);
}

} // namespace
} // namespace tralvex::sim
