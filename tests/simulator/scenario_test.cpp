/*
 * Tests scenario parsing from INI text or a file into a Scenario that holds instrument settings,
 * calibration, clock mode and the two analogue channels' waveforms. Keys given in the file
 * override the built-in defaults one by one. Bad text or a bad file throws ScenarioError, and for
 * out-of-range numbers the message names the key. One test parses the example in this folder's
 * README, which must keep loading.
 */
#include "scenario.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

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
    // firmware = loader sets startInLoader.
    EXPECT_TRUE(sc.startInLoader);
    // The fifth calibration number is 21.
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

// The scenario example of this folder's README: the indented lines of its scenario section.
std::string readmeExample() {
    // TRALVEX_SIMULATOR_README is the README's path.
    std::ifstream in(TRALVEX_SIMULATOR_README);
    std::string line, text;
    bool scenarioSection = false;
    while (std::getline(in, line)) {
        // A "## " heading starts a section, and only one whose title contains "Scenario file" is
        // read; its four-space-indented lines are taken with the indent removed.
        if (line.rfind("## ", 0) == 0)
            scenarioSection = line.find("Scenario file") != std::string::npos;
        else if (scenarioSection && line.rfind("    ", 0) == 0)
            text += line.substr(4) + "\n";
    }
    return text;
}

TEST(Scenario, ReadmeExampleLoadsWithItsComments) {
    const std::string text = readmeExample();
    ASSERT_NE(text.find("[instrument]"), std::string::npos) << "no example found in " << TRALVEX_SIMULATOR_README;
    const Scenario sc = parseScenario(text);
    EXPECT_FALSE(sc.startInLoader);
    EXPECT_DOUBLE_EQ(sc.trueConversion[0], 22.91);
    EXPECT_DOUBLE_EQ(sc.trueConversion[7], 7.45e-05);
    // The README example does not set the stored table apart, so it equals the true conversion.
    EXPECT_EQ(sc.storedCalibration, sc.trueConversion);
    EXPECT_EQ(sc.clock, ClockMode::Real);
    EXPECT_FALSE(sc.usbTiming);
    EXPECT_EQ(sc.channelA.waveform, Waveform::Sine);
    EXPECT_DOUBLE_EQ(sc.channelA.frequency, 1000.0);
    EXPECT_DOUBLE_EQ(sc.channelA.amplitude, 1.5);
    EXPECT_DOUBLE_EQ(sc.channelA.duty, 0.5);
    EXPECT_DOUBLE_EQ(sc.channelA.slowFrequency, 0.05);
}

TEST(Scenario, MistakesAreReportedWithTheirPlace) {
    const char* bad[] = {
        "[channelA]\nwaveform=saw\n",     "[channelA]\nfrequency=1k\n", "[instrument]\ncalibration=1,2,3\n",
        "[instrument]\nclock_factor=0\n", "[nowhere]\nx=1\n",           "[channelB]\ncolour=red\n",
        "[channelA]\namplitude=nan\n",    "[channelB]\noffset=-inf\n",  "[instrument]\ncalibration=1,2,3,4,5,6,7,inf\n",
    };
    for (const char* text : bad)
        EXPECT_THROW(parseScenario(text), ScenarioError) << text;
    // A file that cannot be opened is a ScenarioError as well.
    EXPECT_THROW(loadScenario("/nonexistent/scenario.ini"), ScenarioError);
}

TEST(Scenario, NumbersWithoutMeaningAreRefusedNamingTheirKey) {
    const std::pair<const char*, const char*> bad[] = {
        {"[channelA]\nfrequency=-5\n", "ключ frequency"},
        {"[channelA]\namplitude=1e300\n", "ключ amplitude"},
        {"[channelB]\nduty=1.5\n", "ключ duty"},
        {"[channelB]\nphase=1e20\n", "ключ phase"},
        {"[channelA]\nnoise=-1\n", "ключ noise"},
        {"[instrument]\nusb_timing=7\n", "ключ usb_timing"},
        {"[instrument]\nclock_factor=1e300\n", "ключ clock_factor"},
        {"[instrument]\nclock_factor=0\n", "ключ clock_factor"},
        {"[logic]\na0=clock 1000 0.5 1e300\n", "ключа a0"},
    };
    for (const auto& [text, named] : bad) {
        try {
            parseScenario(text);
            ADD_FAILURE() << text;
        } catch (const ScenarioError& e) {
            // The message must contain the given text, including the key name.
            EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
        }
    }
    // A device or an endless stream is not read until memory runs out.
    try {
        // Reading /dev/zero must end in an error rather than an endless read.
        loadScenario("/dev/zero");
        ADD_FAILURE();
    } catch (const ScenarioError& e) {
        EXPECT_NE(std::string(e.what()).find("это устройство"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace tralvex::sim
