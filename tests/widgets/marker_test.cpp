#include "chart.h"
#include "marker_math.h"
#include "marker_overlay.h"
#include "trigger_level_handle.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using tralvex::Chart;
using tralvex::MarkerOverlay;
using tralvex::NoValue;
using tralvex::TriggerLevelHandle;
using Axis = tralvex::Chart::Axis;

namespace {

struct InterpolateCase {
    const char* what;
    std::size_t count;
    double step;
    double x;
    double expected;
};

TEST(MarkerMath, InterpolateAtEvenlySpacedSamples) {
    const std::vector<double> v{1.0, 3.0, -1.0, 5.0};
    const InterpolateCase cases[] = {
        {"first sample", 4, 0.5, 0.0, 1.0},
        {"between the first two", 4, 0.5, 0.25, 2.0},
        {"on a sample", 4, 0.5, 1.0, -1.0},
        {"last sample exactly", 4, 0.5, 1.5, 5.0},
        {"quarter into the last gap", 4, 0.5, 1.125, 0.5},
        {"before the first sample", 4, 0.5, -0.001, NoValue},
        {"past the last sample", 4, 0.5, 1.5001, NoValue},
        {"count limits the samples", 2, 0.5, 0.75, NoValue},
        {"count beyond the array", 9, 0.5, 1.5, 5.0},
        {"a single sample", 1, 0.5, 0.0, 1.0},
        {"no samples", 0, 0.5, 0.0, NoValue},
        {"no step", 4, 0.0, 0.0, NoValue},
    };
    for (const InterpolateCase& c : cases) {
        EXPECT_DOUBLE_EQ(tralvex::InterpolateAt(v, c.count, c.step, c.x), c.expected) << c.what;
    }
    // 1/3 ms steps: the last time computed from the count still reads the last sample.
    const double step = 1.0 / 3000.0;
    EXPECT_EQ(tralvex::InterpolateAt(v, 4, step, 3 * step), 5.0);
}

TEST(MarkerMath, SeriesValueAtUnevenPoints) {
    const std::vector<double> xs{0.0, 1.0, 4.0};
    const std::vector<double> ys{0.0, 10.0, 40.0};
    EXPECT_DOUBLE_EQ(tralvex::seriesValueAt(xs, ys, 0.5), 5.0);
    EXPECT_DOUBLE_EQ(tralvex::seriesValueAt(xs, ys, 2.5), 25.0);
    EXPECT_DOUBLE_EQ(tralvex::seriesValueAt(xs, ys, 4.0), 40.0);
    EXPECT_EQ(tralvex::seriesValueAt(xs, ys, -0.1), NoValue);
    EXPECT_EQ(tralvex::seriesValueAt(xs, ys, 4.1), NoValue);
    const std::vector<double> one{1.0};
    EXPECT_EQ(tralvex::seriesValueAt(one, one, 1.0), NoValue);
}

TEST(MarkerMath, DifferencesAndFormats) {
    ASSERT_TRUE(tralvex::markerDelta(1.0, 3.5).has_value());
    EXPECT_DOUBLE_EQ(tralvex::markerDelta(1.0, 3.5)->value, 2.5);
    EXPECT_TRUE(tralvex::markerDelta(1.0, 3.5)->rising);
    EXPECT_FALSE(tralvex::markerDelta(3.5, 1.0)->rising);
    EXPECT_FALSE(tralvex::markerDelta(2.0, 2.0)->rising);
    EXPECT_FALSE(tralvex::markerDelta(NoValue, 1.0).has_value());
    EXPECT_FALSE(tralvex::markerDelta(1.0, NoValue).has_value());

    EXPECT_STREQ(tralvex::markerNumberFormat(10000.5), "%5.0f");
    EXPECT_STREQ(tralvex::markerNumberFormat(10000.0), "%5.1f");
    EXPECT_STREQ(tralvex::markerNumberFormat(1000.0), "%5.2f");
    EXPECT_STREQ(tralvex::markerNumberFormat(-20000.0), "%5.2f");
}

// A shown oscilloscope-like chart: the overlays get real mouse events.
class OverlayTest : public ::testing::Test {
protected:
    OverlayTest() {
        chart.resize(800, 500);
        chart.setMinMax(Axis::Bottom, 0.0, 100.0);
        chart.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&chart));
        chart.replot();
    }
    // Drags a widget by (dx, dy) from the point it was grabbed at.
    static void drag(QWidget* w, QPoint grab, QPoint delta) {
        QTest::mousePress(w, Qt::LeftButton, {}, grab);
        QTest::mouseMove(w, grab + delta);
    }
    Chart chart;
};

TEST_F(OverlayTest, MarkersStartAtTheStopsAndDragStopsAtThePlotEdges) {
    MarkerOverlay markers(chart);
    const QRect plot = chart.plotRect();
    EXPECT_EQ(markers.leftStop(), plot.left() + 1);
    EXPECT_EQ(markers.rightStop(), plot.right());
    EXPECT_EQ(markers.column(0), markers.leftStop());
    EXPECT_EQ(markers.column(1), markers.rightStop());
    // The line runs down the plot through the handle's centre column.
    EXPECT_EQ(markers.line(0)->x(), markers.handle(0)->x() + MarkerOverlay::kLineOffset);
    EXPECT_EQ(markers.line(0)->y(), plot.top());
    EXPECT_EQ(markers.handle(0)->geometry().bottom(), plot.top() - 1);

    QSignalSpy readouts(&markers, &MarkerOverlay::markersUpdated);
    QSignalSpy finished(&markers, &MarkerOverlay::dragFinished);
    QWidget* handle = markers.handle(0);
    const QPoint grab(MarkerOverlay::kLineOffset, 4);

    drag(handle, grab, QPoint(100, 0));
    const int column = markers.leftStop() + 100;
    EXPECT_EQ(markers.column(0), column);
    EXPECT_EQ(markers.line(0)->x(), column);
    ASSERT_FALSE(readouts.isEmpty());
    EXPECT_DOUBLE_EQ(readouts.last().at(0).toDouble(), chart.pixelToValue(Axis::Bottom, column));
    EXPECT_DOUBLE_EQ(readouts.last().at(1).toDouble(), markers.value(1));

    // Far past the right edge: the marker stops one column inside the plot.
    QTest::mouseMove(handle, grab + QPoint(5000, 0));
    EXPECT_EQ(markers.column(0), markers.rightStop());
    EXPECT_LT(readouts.last().at(0).toDouble(), 100.0);
    EXPECT_GT(readouts.last().at(0).toDouble(), 99.0);
    // And back past the left edge.
    QTest::mouseMove(handle, grab + QPoint(-5000, 0));
    EXPECT_EQ(markers.column(0), markers.leftStop());
    EXPECT_GT(readouts.last().at(0).toDouble(), 0.0);
    EXPECT_LT(readouts.last().at(0).toDouble(), 1.0);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grab);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), 0);

    // Without a press the handle does not follow the mouse.
    QTest::mouseMove(handle, grab + QPoint(50, 0));
    EXPECT_EQ(markers.column(0), markers.leftStop());
}

TEST_F(OverlayTest, MarkersKeepTheirColumnWhenTheRangeChanges) {
    MarkerOverlay markers(chart);
    markers.setValue(0, 25.0);
    EXPECT_DOUBLE_EQ(markers.value(0), 25.0);
    const int before = markers.column(0);
    EXPECT_EQ(before, std::lround(chart.valueToPixel(Axis::Bottom, 25.0)));

    // A new range moves the data under the marker, not the marker: it reads the new value there.
    QSignalSpy readouts(&markers, &MarkerOverlay::markersUpdated);
    chart.setMinMax(Axis::Bottom, 0.0, 50.0);
    chart.replot();
    ASSERT_EQ(readouts.count(), 1); // each redraw refreshes the readouts
    EXPECT_EQ(markers.column(0), before);
    EXPECT_NEAR(readouts.last().at(0).toDouble(), 12.5, 0.2);
    // Marker 2 stays pinned to the right stop.
    EXPECT_EQ(markers.column(1), markers.rightStop());
    EXPECT_NEAR(markers.value(1), 50.0, 0.1);

    // Back to the range it was placed in: the exact value again.
    chart.setMinMax(Axis::Bottom, 0.0, 100.0);
    chart.replot();
    EXPECT_EQ(markers.column(0), before);
    EXPECT_DOUBLE_EQ(markers.value(0), 25.0);
}

TEST_F(OverlayTest, LevelHandleDragReportsTheLevelWithinThePlot) {
    chart.setMinMax(Axis::Left, -20.0, 20.0);
    TriggerLevelHandle level(chart, Axis::Left, Qt::red);
    const QRect plot = chart.plotRect();
    level.setLevel(0.0);
    EXPECT_NEAR(level.level(), 0.0, 40.0 / plot.height());
    EXPECT_EQ(level.line()->y(), level.row());
    EXPECT_EQ(level.handle()->y() + TriggerLevelHandle::kLineOffset, level.row());
    EXPECT_LT(level.handle()->geometry().right(), plot.left()); // beside the left axis

    QSignalSpy dragged(&level, &TriggerLevelHandle::levelDragged);
    QSignalSpy finished(&level, &TriggerLevelHandle::dragFinished);
    const QPoint grab(4, TriggerLevelHandle::kLineOffset);
    const int startRow = level.row();
    drag(level.handle(), grab, QPoint(0, 40));
    EXPECT_EQ(level.row(), startRow + 40);
    ASSERT_FALSE(dragged.isEmpty());
    EXPECT_DOUBLE_EQ(dragged.last().at(0).toDouble(), chart.pixelToValue(Axis::Left, startRow + 40));
    EXPECT_LT(dragged.last().at(0).toDouble(), 0.0);

    // The line stops at the rows of the axis limits, never past the plot.
    const int topRow = std::lround(chart.valueToPixel(Axis::Left, 20.0));
    const int bottomRow = std::lround(chart.valueToPixel(Axis::Left, -20.0));
    EXPECT_LE(std::abs(topRow - plot.top()), 1);
    EXPECT_LE(std::abs(bottomRow - plot.bottom()), 1);
    QTest::mouseMove(level.handle(), grab + QPoint(0, -5000));
    EXPECT_EQ(level.row(), topRow);
    EXPECT_DOUBLE_EQ(dragged.last().at(0).toDouble(), 20.0);
    QTest::mouseMove(level.handle(), grab + QPoint(0, 5000));
    EXPECT_EQ(level.row(), bottomRow);
    EXPECT_DOUBLE_EQ(dragged.last().at(0).toDouble(), -20.0);
    QTest::mouseRelease(level.handle(), Qt::LeftButton, {}, grab);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_DOUBLE_EQ(finished.at(0).at(0).toDouble(), -20.0);

    // A disabled handle does not move.
    level.setEnabled(false);
    drag(level.handle(), grab, QPoint(0, -60));
    EXPECT_EQ(level.row(), bottomRow);
}

TEST_F(OverlayTest, LevelKeepsItsLineWhenTheAxisMoves) {
    TriggerLevelHandle level(chart, Axis::Right, Qt::blue);
    level.setLevel(5.0);
    const int row = level.row();
    const double pixel = 40.0 / chart.plotRect().height();
    EXPECT_NEAR(level.level(), 5.0, pixel);
    EXPECT_GT(level.handle()->x(), chart.plotRect().right()); // beside the right axis

    // Range halved: the line stays, the level it stands for halves.
    chart.setMinMax(Axis::Right, -10.0, 10.0);
    chart.replot();
    EXPECT_EQ(level.row(), row);
    EXPECT_NEAR(level.level(), 2.5, pixel);

    // Out of range values put the line at the edge.
    level.setLevel(50.0);
    EXPECT_EQ(level.row(), std::lround(chart.valueToPixel(Axis::Right, 10.0)));
    EXPECT_DOUBLE_EQ(level.level(), 10.0);
}

} // namespace

namespace {

// A chart widget of another kind (the logic page draws its own): plot area 20..220 x 10..110,
// X from 0 to span.
class FakeHost : public tralvex::MarkerHost {
public:
    QWidget& hostWidget() override { return widget; }
    QRect plotArea() const override { return {20, 10, 200, 100}; }
    double xToPixel(double x) const override { return 20.0 + x / span * 200.0; }
    double pixelToX(double pixel) const override { return (pixel - 20.0) / 200.0 * span; }
    QWidget widget;
    double span = 1000.0;
};

TEST(MarkerHostTest, MarkersWorkOnAnyChartWidget) {
    FakeHost host;
    host.widget.resize(240, 130);
    MarkerOverlay markers(host);
    EXPECT_EQ(markers.column(0), 21);
    EXPECT_EQ(markers.column(1), 219);
    EXPECT_EQ(markers.handle(1)->parentWidget(), &host.widget);

    markers.setValue(0, 500.0);
    EXPECT_EQ(markers.column(0), 120);
    QSignalSpy readouts(&markers, &MarkerOverlay::markersUpdated);
    host.span = 2000.0; // the host redrew with a wider range and tells the overlay
    markers.refresh();
    EXPECT_EQ(markers.column(0), 120);
    EXPECT_EQ(markers.line(0)->x(), 120);
    ASSERT_EQ(readouts.count(), 1);
    EXPECT_DOUBLE_EQ(readouts.at(0).at(0).toDouble(), 1000.0);
    EXPECT_NEAR(readouts.at(0).at(1).toDouble(), 1990.0, 1e-9);
}

} // namespace
