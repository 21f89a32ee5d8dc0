// Spectrum display numbers: decibel scales with their floor and references, line spacing and the
// last line, the value under a marker, and the magnified and scrolled frequency range.

#include "fft_scale.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using namespace tralvex;

TEST(SpectrumDisplay, DecibelScalesFloorAtMinus60) {
    const std::vector<double> spectrum = {0.0, 1.0, 0.01, 0.775, -0.5, 1e-5};
    std::vector<double> out(spectrum.size());

    SpectrumDisplayValues(spectrum, SpectrumScale::DbRelative, out);
    EXPECT_DOUBLE_EQ(out[0], -60.0); // a zero line
    EXPECT_DOUBLE_EQ(out[1], 0.0);   // the largest line is the reference
    EXPECT_NEAR(out[2], -40.0, 1e-12);
    EXPECT_DOUBLE_EQ(out[4], -60.0); // negative
    EXPECT_DOUBLE_EQ(out[5], -60.0); // -100 dB is below the floor

    SpectrumDisplayValues(spectrum, SpectrumScale::DbAbsolute, out);
    EXPECT_DOUBLE_EQ(out[0], -60.0);
    EXPECT_NEAR(out[3], 0.0, 1e-12); // 0.775 V is 0 dB
    EXPECT_NEAR(out[1], 20.0 * std::log10(1.0 / 0.775), 1e-12);

    SpectrumDisplayValues(spectrum, SpectrumScale::Volts, out);
    EXPECT_EQ(out, spectrum);

    // No positive line: no reference, everything at the floor.
    const std::vector<double> none = {0.0, -1.0};
    std::vector<double> two(2);
    SpectrumDisplayValues(none, SpectrumScale::DbRelative, two);
    EXPECT_EQ(two, (std::vector<double>{-60.0, -60.0}));
}

TEST(SpectrumDisplay, LineSpacingUnitsAndValueBetweenLines) {
    EXPECT_FALSE(SpectrumAxisInKhz(10000));
    EXPECT_TRUE(SpectrumAxisInKhz(20000));
    EXPECT_DOUBLE_EQ(SpectrumLineSpacing(5000.0, 256, false), 19.53125);
    EXPECT_DOUBLE_EQ(SpectrumLineSpacing(20000.0, 512, true), 0.0390625);
    EXPECT_DOUBLE_EQ(SpectrumLastLineHz(5000.0, 256), 19.53125 * 127);

    // Eight samples: four lines 1 Hz apart at a rate of 8 Hz.
    const std::array<double, 8> values = {1.0, 3.0, 2.0, 10.0, 99.0, 99.0, 99.0, 99.0};
    EXPECT_DOUBLE_EQ(SpectrumValueAt(values, 8, 8.0, 1.0), 3.0);
    EXPECT_DOUBLE_EQ(SpectrumValueAt(values, 8, 8.0, 1.25), 2.75);
    EXPECT_DOUBLE_EQ(SpectrumValueAt(values, 8, 8.0, 3.0), 10.0); // the last line, no neighbour read
    EXPECT_DOUBLE_EQ(SpectrumValueAt(values, 8, 8.0, 3.01), -999.0);
    EXPECT_DOUBLE_EQ(SpectrumValueAt(values, 8, 8.0, -0.01), -999.0);
}

TEST(SpectrumDisplay, MagnificationAboutTheCentreWithinTheLines) {
    const double last = 2480.46875;
    // Full range, 2:1: the middle half.
    EXPECT_EQ(SpectrumMagnify({0.0, last}, 1, 2, last), (FreqRange{620.117, 1860.352}));
    // 2:1 to 4:1 about the same centre.
    const FreqRange half = SpectrumMagnify({0.0, last}, 1, 2, last);
    const FreqRange quarter = SpectrumMagnify(half, 2, 4, last);
    EXPECT_NEAR((quarter.min + quarter.max) / 2.0, (half.min + half.max) / 2.0, 1e-3);
    EXPECT_NEAR(quarter.max - quarter.min, last / 4.0, 2e-3);
    // Lines ending before the axis: magnify from 0.
    EXPECT_EQ(SpectrumMagnify({0.0, 1000.0}, 1, 4, 500.0), (FreqRange{0.0, 250.0}));
    // Reducing near the left edge starts at 0; near the right edge ends at the last line.
    EXPECT_EQ(SpectrumMagnify({0.0, 250.0}, 4, 2, 1000.0), (FreqRange{0.0, 500.0}));
    EXPECT_EQ(SpectrumMagnify({700.0, 950.0}, 4, 2, 1000.0), (FreqRange{500.0, 1000.0}));
}

TEST(SpectrumDisplay, ScrollingKeepsTheWindowInsideTheLines) {
    // A start below 1 snaps to 0 with the width kept.
    EXPECT_EQ(SpectrumScroll({100.0, 300.0}, -99.5, 1000.0), (FreqRange{0.0, 200.0}));
    // Never past the last line.
    EXPECT_EQ(SpectrumScroll({700.0, 900.0}, 150.0, 1000.0), (FreqRange{800.0, 1000.0}));
    EXPECT_EQ(SpectrumScroll({100.0, 300.0}, 50.0, 1000.0), (FreqRange{150.0, 350.0}));
    // A window wider than the lines cannot be placed.
    EXPECT_FALSE(SpectrumScroll({0.0, 1200.0}, 10.0, 1000.0).has_value());
}

} // namespace
