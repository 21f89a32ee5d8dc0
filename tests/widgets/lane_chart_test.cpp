/*
 * Tests LaneChart, which draws sixteen one-bit channels from byte buffers. The fixture hands the
 * chart two buffers through setTrace, sets a time window and reads the picture back from toImage.
 * Channel n below 8 is bit n of bus A, and channel 15 shows bit 7 of bus B. With only bus A shown,
 * pointCount(8) is 0. A channel's baseline lies at 15 - channel on the value axis and its high
 * level kHighLevel above that, so channel 0 high reads 15.7.
 */
#include "lane_chart.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using tralvex::LaneChart;
using tralvex::logic::LogicTrace;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 500;

// A chart over its own buffers, drawn to an image of a fixed size.
struct LaneFixture {
    std::vector<std::uint8_t> busA = std::vector<std::uint8_t>(102400);
    std::vector<std::uint8_t> busB = std::vector<std::uint8_t>(102400);
    LaneChart chart;

    LaneFixture() { chart.resize(kWidth, kHeight); }
    // MainB and PatchB draw from busB, and MainA and PatchA from busA, so a patch shares its bus's
    // buffer with the main trace.
    void show(LaneChart::Group g, std::size_t count, double periodUs, double startUs = 0.0) {
        auto& buf = (g == LaneChart::MainB || g == LaneChart::PatchB) ? busB : busA;
        chart.setTrace(g, buf.data(), LogicTrace{0, count, startUs, periodUs});
    }
    // Whether a plot column (fraction of the width) shows a colour at a channel's level (the
    // row rounded either way).
    bool shows(const QImage& image, double xFraction, int channel, double level, const QColor& colour) const {
        const QRect plot = chart.plotArea();
        const int x = plot.left() + static_cast<int>(xFraction * plot.width());
        // Rows run from floor(y - 0.5) to ceil(y + 0.5). For y = 123.3 that is rows 122 to 124, so
        // a line drawn at either rounding is found.
        const double y = chart.yToPixel(15 - channel + level);
        for (int row = static_cast<int>(std::floor(y - 0.5)); row <= static_cast<int>(std::ceil(y + 0.5)); ++row)
            if (image.pixelColor(x, row) == colour)
                return true;
        return false;
    }
    // Whether a column shows the channel's colour anywhere between its low and high rows.
    bool edgeAt(const QImage& image, int x, int channel) const {
        const int yLow = static_cast<int>(std::lround(chart.yToPixel(15 - channel)));
        const int yHigh = static_cast<int>(std::lround(chart.yToPixel(15 - channel + LaneChart::kHighLevel)));
        // Only the middle row between the low and high rows is checked, which a flat low or high
        // line does not reach but a vertical edge does; rows 300 and 290, for example, check row
        // 295.
        const int mid = (yLow + yHigh) / 2;
        return image.pixelColor(x, mid) == chart.channelColor(channel);
    }
};

TEST(LaneChart, StepTracesAtTheirBaselinesAndLevels) {
    LaneFixture f;
    // A0 high for the first half, B7 high for the second; 100 samples of 1 µs over the window.
    for (std::size_t i = 0; i < 100; ++i) {
        // Samples 0 to 49 have A0 high and 50 to 99 have B7 high. With the 0..99 window the halves
        // meet mid-plot, so 0.25 and 0.75 of the width fall well inside each.
        f.busA[i] = i < 50 ? 0x01 : 0x00;
        f.busB[i] = i < 50 ? 0x00 : 0x80;
    }
    f.show(LaneChart::MainA, 100, 1.0);
    f.show(LaneChart::MainB, 100, 1.0);
    f.chart.setWindow(0.0, 99.0);
    const QImage image = f.chart.toImage(kWidth, kHeight);
    const QColor red(Qt::red), blue(Qt::blue);
    const double high = LaneChart::kHighLevel;
    EXPECT_TRUE(f.shows(image, 0.25, 0, high, red));
    EXPECT_FALSE(f.shows(image, 0.25, 0, 0.0, red));
    EXPECT_TRUE(f.shows(image, 0.75, 0, 0.0, red));
    EXPECT_FALSE(f.shows(image, 0.75, 0, high, red));
    EXPECT_TRUE(f.shows(image, 0.25, 15, 0.0, blue));
    EXPECT_TRUE(f.shows(image, 0.75, 15, high, blue));
    EXPECT_FALSE(f.shows(image, 0.75, 15, 0.0, blue));
    // A channel that never changes lies on its baseline.
    EXPECT_TRUE(f.shows(image, 0.5, 3, 0.0, red));
    EXPECT_FALSE(f.shows(image, 0.5, 3, high, red));
}

TEST(LaneChart, ZoomedOutColumnsShowEveryEdgeEvenASingleSample) {
    LaneFixture f;
    // 102 400 samples: a fast clock on A1 (many changes per column), one high sample on A2.
    for (std::size_t i = 0; i < f.busA.size(); ++i)
        f.busA[i] = static_cast<std::uint8_t>((i & 1) << 1);
    f.busA[51200] |= 0x04;
    f.show(LaneChart::MainA, f.busA.size(), 1.0);
    f.chart.setWindow(0.0, 102399.0);
    const QImage image = f.chart.toImage(kWidth, kHeight);
    const QRect plot = f.chart.plotArea();
    for (int x : {plot.left() + 10, plot.left() + plot.width() / 3, plot.right() - 10})
        EXPECT_TRUE(f.edgeAt(image, x, 1)) << "column " << x;
    int glitchColumns = 0;
    for (int x = plot.left() + 1; x < plot.right(); ++x)
        glitchColumns += f.edgeAt(image, x, 2) ? 1 : 0;
    // The one-sample pulse on A2 rises and falls within one sample, so its two edges land in one
    // column or in two neighbouring ones.
    EXPECT_GE(glitchColumns, 1);
    EXPECT_LE(glitchColumns, 2);
    EXPECT_TRUE(f.edgeAt(image, static_cast<int>(f.chart.xToPixel(51200.0)), 2));
}

TEST(LaneChart, SeriesOperationsReadTheDescription) {
    LaneFixture f;
    f.busA[0] = 0x01;
    f.busA[1023] = 0x80;
    f.show(LaneChart::MainA, 1024, 200.0);
    f.show(LaneChart::PatchA, 0, 1.0);
    EXPECT_EQ(f.chart.pointCount(0), 1024);
    EXPECT_EQ(f.chart.pointCount(7), 1024);
    EXPECT_EQ(f.chart.pointCount(8), 0);
    EXPECT_EQ(f.chart.pointCount(16), 0);
    // With a 200 µs period the last of 1024 samples lies at 1023 × 200 = 204600 µs, which reads as
    // 204.6 after setUnitMs(true).
    EXPECT_DOUBLE_EQ(f.chart.lastX(0), 1023 * 200.0);
    f.chart.setUnitMs(true);
    EXPECT_EQ(f.chart.axisTitle(), QStringLiteral("Время, мс"));
    EXPECT_DOUBLE_EQ(f.chart.lastX(0), 1023 * 0.2);
    EXPECT_DOUBLE_EQ(f.chart.pointY(0, 0), 15.7);
    EXPECT_DOUBLE_EQ(f.chart.pointY(0, 1), 15.0);
    // Bit 7 of busA[1023] puts channel 7 high: 15 - 7 + 0.7 = 8.7.
    EXPECT_DOUBLE_EQ(f.chart.pointY(7, 1023), 8.7);
    // A generator edit in place: the next picture shows it.
    f.busA[5] = 0x01;
    // The buffer was edited in place; after samplesChanged, pointY reads the new high sample.
    f.chart.samplesChanged(LaneChart::MainA);
    EXPECT_DOUBLE_EQ(f.chart.pointY(0, 5), 15.7);
}

TEST(LaneChart, PatchIsDottedInItsChannelsColourAfterTheMainDiagram) {
    LaneFixture f;
    for (std::size_t i = 0; i < 200; ++i)
        f.busA[i] = 0x01; // main: A0 high; the patch from index 0 of its own buffer below
    f.chart.setChannelColor(0, QColor(Qt::darkGreen));
    f.show(LaneChart::MainA, 100, 1.0);
    // The patch starts at 100 µs and runs 100 samples, so with the 0..199 window the main trace
    // fills the left half and the patch the right. A solid line colours all but about one column,
    // a dotted one between a quarter and three quarters.
    f.show(LaneChart::PatchA, 100, 1.0, 100.0);
    f.chart.setWindow(0.0, 199.0);
    const QImage image = f.chart.toImage(kWidth, kHeight);
    const QRect plot = f.chart.plotArea();
    const int y = static_cast<int>(std::lround(f.chart.yToPixel(15.7)));
    int solid = 0, dotted = 0;
    for (int x = plot.left() + 5; x < plot.left() + plot.width() / 2 - 5; ++x)
        solid += image.pixelColor(x, y) == QColor(Qt::darkGreen) ? 1 : 0;
    for (int x = plot.left() + plot.width() / 2 + 5; x < plot.right() - 5; ++x)
        dotted += image.pixelColor(x, y) == QColor(Qt::darkGreen) ? 1 : 0;
    const int half = plot.width() / 2 - 10;
    EXPECT_GE(solid, half - 1);
    EXPECT_GT(dotted, half / 4);
    EXPECT_LT(dotted, half * 3 / 4);
}

TEST(LaneChart, PixelsAndAxisValuesConvertBothWays) {
    LaneFixture f;
    f.chart.setWindow(10.0, 20.0);
    const QRect plot = f.chart.plotArea();
    EXPECT_DOUBLE_EQ(f.chart.xToPixel(10.0), plot.left());
    // The window's end maps to left + width, one past plot.right(), not to the last column.
    EXPECT_DOUBLE_EQ(f.chart.xToPixel(20.0), plot.left() + plot.width());
    EXPECT_NEAR(f.chart.pixelToX(f.chart.xToPixel(13.7)), 13.7, 1e-9);
    // laneCentre(0) being the smaller value puts channel 0's lane above channel 15's, matching its
    // higher baseline.
    EXPECT_LT(f.chart.laneCentre(0), f.chart.laneCentre(15));
}

} // namespace
