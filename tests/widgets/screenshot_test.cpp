/*
 * Draws the oscilloscope chart with two series, both markers and two trigger levels, then grabs it
 * as an RGB32 image. Counting exactly matching pixels checks that each part is painted where its
 * widget reports it.
 */
#include "chart.h"
#include "chart_series.h"
#include "marker_overlay.h"
#include "trigger_level_handle.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using tralvex::Chart;
using Axis = tralvex::Chart::Axis;

namespace {

// Counts pixels equal to color in area, edges included, since QRect's right() and bottom() are its
// last column and row.
int countColor(const QImage& image, QRect area, QColor color) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            n += image.pixelColor(x, y) == color ? 1 : 0;
        }
    }
    return n;
}

// The oscilloscope's chart as a person sees it: two traces, both markers, a trigger level. Set
// TRALVEX_SCREENSHOT_DIR to keep the picture for a look.
TEST(ChartPicture, TracesMarkersAndLevelShowOnScreen) {
    Chart chart;
    chart.resize(760, 380);
    chart.setMinMax(Axis::Bottom, 0.0, 51.1);
    chart.setTitle(Axis::Bottom, QStringLiteral("Время, мс"));
    chart.setMinMax(Axis::Right, -5.0, 5.0);
    chart.setAxisColor(Axis::Left, Qt::red);
    chart.setAxisColor(Axis::Right, Qt::blue);
    tralvex::Series* a = chart.addSeries(Axis::Left, Qt::red);
    tralvex::Series* b = chart.addSeries(Axis::Right, Qt::blue);
    // 512 samples 0.1 ms apart span 0 to 51.1 ms, the bottom axis range. b is a ±3 square wave
    // with a 10 ms period inside the right axis's ±5, and a is a sine of amplitude 12.
    std::vector<double> va(512);
    std::vector<double> vb(512);
    for (std::size_t i = 0; i < va.size(); ++i) {
        const double t = 0.1 * static_cast<double>(i);
        va[i] = 12.0 * std::sin(t * 0.5);
        vb[i] = std::fmod(t, 10.0) < 5.0 ? 3.0 : -3.0;
    }
    a->setUniform(va, 0.0, 0.1);
    b->setUniform(vb, 0.05, 0.1);
    tralvex::MarkerOverlay markers(chart);
    markers.setValue(0, 10.0);
    markers.setValue(1, 30.0);
    tralvex::TriggerLevelHandle levelA(chart, Axis::Left, Qt::red);
    tralvex::TriggerLevelHandle levelB(chart, Axis::Right, Qt::blue);
    levelA.setLevel(6.0);
    levelB.setLevel(-2.0);

    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    chart.replot();
    // The grab follows a replot and a short wait; converting to RGB32 makes the pixelColor
    // comparisons exact.
    QTest::qWait(50);
    const QImage picture = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const QByteArray dir = qgetenv("TRALVEX_SCREENSHOT_DIR"); !dir.isEmpty()) {
        picture.save(QDir(QString::fromLocal8Bit(dir)).filePath("chart_overlays.png"));
    }

    const QRect plot = chart.plotRect();
    const QColor purple(0x80, 0x00, 0x80);
    const QColor green(0x00, 0x80, 0x00);
    // Marker lines run the height of the plot in their colours.
    const QRect line1(markers.column(0), plot.top(), 1, plot.height());
    const QRect line2(markers.column(1), plot.top(), 1, plot.height());
    // Marker 1's line is purple and marker 2's green. Nine tenths of the plot height leaves room
    // for rows where a trace crosses the line.
    EXPECT_GT(countColor(picture, line1, purple), plot.height() * 9 / 10);
    EXPECT_GT(countColor(picture, line2, green), plot.height() * 9 / 10);
    // Both traces show, the level lines are dotted.
    EXPECT_GT(countColor(picture, plot, Qt::red), 500);
    EXPECT_GT(countColor(picture, plot, Qt::blue), 500);
    const QRect levelRow(plot.left() + 1, levelA.row(), plot.width() - 1, 1);
    const int dots = countColor(picture, levelRow, Qt::red);
    // A dotted level line colours between a third and three quarters of its row, which a solid or
    // missing line would fail.
    EXPECT_GT(dots, plot.width() / 3);
    EXPECT_LT(dots, plot.width() * 3 / 4);
    // The handles are painted where they are.
    const QRect handle1 = markers.handle(0)->geometry();
    EXPECT_GT(countColor(picture, handle1, purple), 20);
}

} // namespace
