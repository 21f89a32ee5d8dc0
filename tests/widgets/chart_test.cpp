/*
 * Checks the Chart widget and its Series: points kept in X order, the mapping between axis values
 * and pixels, the plot rectangle, coalesced redraws, hit tests, file and clipboard export,
 * printing and tick labels. The fixture gives a never-shown chart a fixed size and a bottom-axis
 * range, because pixel mapping and exports must work without a first paint. Series are created
 * through the chart, each tied to an axis, and their data is read back through count, xValues,
 * yValues and lastX. Redraw timing is measured against Chart::kMinReplotIntervalMs, and each
 * afterDraw emission counts as one redraw.
 */
#include "chart.h"
#include "chart_series.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPrinter>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <QSet>
#include <qcustomplot.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <numbers>
#include <vector>

using tralvex::Chart;
using tralvex::Series;
using Axis = tralvex::Chart::Axis;

namespace {

// A chart that was never shown, with a size, as the export commands and tests use it.
class ChartTest : public ::testing::Test {
protected:
    // The resize gives plotRect a real size even though the chart is never shown. Later tests rely
    // on the 800 by 500 size.
    ChartTest() {
        chart.resize(800, 500);
        chart.setMinMax(Axis::Bottom, 0.0, 51.1);
        chart.setTitle(Axis::Bottom, QStringLiteral("Время, мс"));
    }
    Chart chart;
};

TEST_F(ChartTest, SeriesKeepsPointsInXOrder) {
    Series* s = chart.addSeries(Axis::Left, Qt::red);
    EXPECT_EQ(s->count(), 0);
    // An empty series reports lastX as 0.
    EXPECT_EQ(s->lastX(), 0.0);

    s->add(1.0, 10.0);
    s->add(3.0, 30.0);
    s->add(2.0, 20.0); // out of order: inserted between
    EXPECT_EQ(s->count(), 3);
    EXPECT_EQ(s->lastX(), 3.0);
    EXPECT_EQ(s->xValues(), (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(s->yValues(), (std::vector<double>{10.0, 20.0, 30.0}));
    EXPECT_EQ(s->y(1), 20.0);
    // Index 3 is one past the last of three points; x() throws std::out_of_range there.
    EXPECT_THROW(s->x(3), std::out_of_range);

    // scaleX multiplies every X and leaves Y alone, so 1, 2, 3 become 1000, 2000, 3000.
    s->scaleX(1000.0);
    EXPECT_EQ(s->xValues(), (std::vector<double>{1000.0, 2000.0, 3000.0}));

    s->clear();
    EXPECT_EQ(s->count(), 0);
}

TEST_F(ChartTest, SetDataReplacesAllPoints) {
    Series* s = chart.addSeries(Axis::Right, Qt::blue);
    s->add(-5.0, -5.0);

    std::vector<double> xs(4096);
    std::vector<double> ys(4096);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        xs[i] = 0.0125 * static_cast<double>(i);
        ys[i] = std::sin(static_cast<double>(i));
    }
    // setData drops the earlier (-5, -5) point. These 4096 X values are already ascending, so they
    // come back unchanged.
    s->setData(xs, ys);
    EXPECT_EQ(s->count(), 4096);
    EXPECT_EQ(s->xValues(), xs);
    EXPECT_EQ(s->yValues(), ys);
    EXPECT_EQ(s->lastX(), xs.back());

    // Unsorted X is sorted with its Y.
    const std::vector<double> ux{3.0, 1.0, 2.0};
    const std::vector<double> uy{30.0, 10.0, 20.0};
    s->setData(ux, uy);
    EXPECT_EQ(s->xValues(), (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(s->yValues(), (std::vector<double>{10.0, 20.0, 30.0}));

    const std::vector<double> frame{4.0, 5.0, 6.0};
    // setUniform lays the Y values out from 10 in steps of 0.5, giving X values 10, 10.5 and 11.
    s->setUniform(frame, 10.0, 0.5);
    EXPECT_EQ(s->xValues(), (std::vector<double>{10.0, 10.5, 11.0}));
    EXPECT_EQ(s->yValues(), frame);

    ASSERT_EQ(chart.seriesCount(), 1);
    // Clearing through the chart empties the series, but the Series pointer stays usable.
    chart.clearAllSeries();
    EXPECT_EQ(s->count(), 0);
}

struct AxisCase {
    Axis axis;
    double min;
    double max;
    bool logarithmic;
};

TEST_F(ChartTest, PixelValueRoundTripInsideThePlotRectangle) {
    const AxisCase cases[] = {
        {Axis::Bottom, 0.0, 51.1, false},
        {Axis::Bottom, 10.0, 20000.0, true},
        {Axis::Left, -10.0, 0.0, false},
        {Axis::Right, -0.1, 0.1, false},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.axis));
        chart.setLogarithmic(c.axis, c.logarithmic);
        chart.setMinMax(c.axis, c.min, c.max);
        EXPECT_EQ(chart.minimum(c.axis), c.min);
        EXPECT_EQ(chart.maximum(c.axis), c.max);
        const QRect plot = chart.plotRect();
        ASSERT_TRUE(QRect(0, 0, 800, 500).contains(plot));
        ASSERT_GT(plot.width(), 600);
        ASSERT_GT(plot.height(), 350);

        const bool horizontal = c.axis == Axis::Bottom;
        // The minimum lies at the left / bottom edge, the maximum at the right / top edge.
        const double minPixel = horizontal ? plot.left() : plot.bottom();
        // Both spans are exactly width or height pixels: from left() to left() + width() across,
        // and from bottom() to top() - 1 upwards. QRect's right() and bottom() lie one pixel
        // inside the far edge.
        const double maxPixel = horizontal ? plot.left() + plot.width() : plot.top() - 1;
        EXPECT_NEAR(chart.valueToPixel(c.axis, c.min), minPixel, 1e-9);
        EXPECT_NEAR(chart.valueToPixel(c.axis, c.max), maxPixel, 1e-9);

        for (double f = 0.0; f <= 1.0; f += 0.125) {
            // Samples at eighths of the span, spaced geometrically on a log axis. For 10..20000 at
            // f = 0.5 the value is 10 * sqrt(2000), about 447.2.
            const double value = c.logarithmic ? c.min * std::pow(c.max / c.min, f) : c.min + f * (c.max - c.min);
            const double pixel = chart.valueToPixel(c.axis, value);
            // The tolerance is relative, plus 1e-12 absolute, so values at or near zero still
            // pass.
            EXPECT_NEAR(chart.pixelToValue(c.axis, pixel), value, std::abs(value) * 1e-12 + 1e-12);
        }
        // Turning log scale off again matters because Axis::Bottom comes up twice and the next
        // case must start linear.
        chart.setLogarithmic(c.axis, false);
    }
}

TEST_F(ChartTest, PlotRectangleFollowsSizeAndAxesBeforeAnyRedraw) {
    const QRect before = chart.plotRect();
    // Before any draw, the plot rectangle already starts right at the top outer margin.
    EXPECT_EQ(before.top(), chart.outerMargins().top());

    chart.resize(1000, 600);
    const QRect bigger = chart.plotRect();
    // The margins and axis room stay fixed, so growing the chart by 200 by 100 grows the plot by
    // exactly that.
    EXPECT_EQ(bigger.width() - before.width(), 200);
    EXPECT_EQ(bigger.height() - before.height(), 100);

    // Hiding the right axis gives its tick labels' room to the plot.
    chart.setAxisVisible(Axis::Right, false);
    EXPECT_GT(chart.plotRect().right(), bigger.right());
}

TEST_F(ChartTest, RedrawsOfAStreamAreCoalesced) {
    Series* s = chart.addSeries(Axis::Left, Qt::red);
    QCoreApplication::processEvents();
    // Events still pending from addSeries are handled first, so the spy counts only what follows.
    QSignalSpy draws(&chart, &Chart::afterDraw);

    // Hidden: scheduled redraws wait for the chart to be shown.
    s->add(0.0, 1.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(draws.count(), 0);

    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    // Two intervals give the first draw after showing, and any redraw queued behind it, time to
    // finish before the spy is cleared.
    QTest::qWait(2 * Chart::kMinReplotIntervalMs);
    draws.clear();

    // 200 ms of points arriving every millisecond: redraws keep their distance.
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> drawTimes;
    QObject::connect(&chart, &Chart::afterDraw, &chart, [&] { drawTimes.push_back(clock.elapsed()); });
    double x = 1.0;
    qint64 lastAdd = 0;
    // About 200 ms of adding one point per millisecond, with events handled between the additions.
    while (clock.elapsed() < 200) {
        lastAdd = clock.elapsed();
        s->add(x, std::sin(x));
        x += 1.0;
        QTest::qWait(1);
    }
    QTest::qWait(2 * Chart::kMinReplotIntervalMs);
    EXPECT_GE(drawTimes.size(), 3u);
    for (std::size_t i = 1; i < drawTimes.size(); ++i) {
        // One millisecond of slack is allowed under the minimum interval.
        EXPECT_GE(drawTimes[i] - drawTimes[i - 1], Chart::kMinReplotIntervalMs - 1) << i;
    }
    // The last point is drawn too.
    EXPECT_GE(drawTimes.back(), lastAdd);

    // replot() draws at once.
    draws.clear();
    // replot() draws at once, without waiting for the coalescing timer.
    chart.replot();
    EXPECT_EQ(draws.count(), 1);
}

TEST_F(ChartTest, HitTestsFindTheLineAndThePoint) {
    Series* s = chart.addSeries(Axis::Left, Qt::red);
    chart.setMinMax(Axis::Bottom, 0.0, 10.0);
    const std::vector<double> xs{0.0, 5.0, 10.0};
    const std::vector<double> ys{-10.0, 10.0, -10.0};
    s->setData(xs, ys);

    const QPointF top(chart.valueToPixel(Axis::Bottom, 5.0), chart.valueToPixel(Axis::Left, 10.0));
    // Two pixels right and one down from the peak at (5, 10) still hits point index 1; 30 pixels
    // below it misses.
    ASSERT_TRUE(s->pointAt(top + QPointF(2, 1)).has_value());
    EXPECT_EQ(*s->pointAt(top + QPointF(2, 1)), 1);
    EXPECT_FALSE(s->pointAt(top + QPointF(0, 30)).has_value());

    // Halfway up the first segment.
    const QPointF mid(chart.valueToPixel(Axis::Bottom, 2.5), chart.valueToPixel(Axis::Left, 0.0));
    // (2.5, 0) is the midpoint of the segment from (0, -10) to (5, 10), so its distance is under
    // 1.5 pixels.
    ASSERT_TRUE(s->lineDistance(mid).has_value());
    EXPECT_LT(*s->lineDistance(mid), 1.5);
    // Far below the line, in the plot.
    const QPointF below(chart.valueToPixel(Axis::Bottom, 5.0), chart.valueToPixel(Axis::Left, -15.0));
    // Either there is no distance, or it is at least 10 pixels.
    EXPECT_FALSE(s->lineDistance(below).has_value() && *s->lineDistance(below) < 10.0);

    s->setVisible(false);
    // A hidden series gives no distance at all, even on its own line.
    EXPECT_FALSE(s->lineDistance(mid).has_value());
}

TEST_F(ChartTest, ExportsAChartNeverShownAtTheGivenSize) {
    Series* s = chart.addSeries(Axis::Left, Qt::red);
    std::vector<double> ys(512);
    for (std::size_t i = 0; i < ys.size(); ++i) {
        ys[i] = 15.0 * std::sin(static_cast<double>(i) * 0.05);
    }
    // 512 points from 0 in steps of 0.1 end at 51.1, which exactly fills the bottom axis.
    s->setUniform(ys, 0.0, 0.1);
    const QRect plotBefore = chart.plotRect();
    QSignalSpy draws(&chart, &Chart::afterDraw);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath("chart.png");
    const QString bmp = dir.filePath("chart.bmp");
    const QString svg = dir.filePath("chart.svg");
    const QString pdf = dir.filePath("chart.pdf");
    // Each export uses its own size, not the widget's 800 by 500.
    ASSERT_TRUE(chart.savePng(png, 700, 300));
    ASSERT_TRUE(chart.saveBmp(bmp, 640, 400));
    ASSERT_TRUE(chart.saveSvg(svg, 700, 300));
    ASSERT_TRUE(chart.savePdf(pdf, 700, 300));

    EXPECT_EQ(QImage(png).size(), QSize(700, 300));
    const QImage bitmap(bmp);
    EXPECT_EQ(bitmap.size(), QSize(640, 400));
    // The background at the corner is white.
    EXPECT_EQ(bitmap.pixelColor(1, 1), QColor(Qt::white));
    QSvgRenderer vector(svg);
    ASSERT_TRUE(vector.isValid());
    // The SVG's view box matches the requested size.
    EXPECT_EQ(vector.viewBox(), QRect(0, 0, 700, 300));
    QFile pdfFile(pdf);
    ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdfFile.read(5).startsWith("%PDF"));

    // The trace is in the picture: red pixels in the exported PNG.
    const QImage picture = QImage(png).convertToFormat(QImage::Format_RGB32);
    int red = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Counts exactly red pixels; a drawn trace gives well over 300.
            red += picture.pixelColor(x, y) == QColor(Qt::red) ? 1 : 0;
        }
    }
    EXPECT_GT(red, 300);

    // Exports neither look like a redraw to the overlays nor disturb the chart's own geometry.
    EXPECT_EQ(draws.count(), 0);
    // Exporting at other sizes leaves the on-screen plot rectangle as it was.
    EXPECT_EQ(chart.plotRect(), plotBefore);

    // A file that cannot be written is reported.
    EXPECT_FALSE(chart.saveSvg(dir.filePath("missing/chart.svg"), 100, 100));
    // The missing subdirectory is not created, so both saves fail.
    EXPECT_FALSE(chart.savePng(dir.filePath("missing/chart.png"), 100, 100));
}

TEST_F(ChartTest, CopiesToTheClipboardAndPrints) {
    // A vector copy holds the SVG and also a bitmap at the widget's 800 by 500.
    chart.copyToClipboard(Chart::ClipboardFormat::Vector);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->data("image/svg+xml").contains("<svg"));
    EXPECT_EQ(qvariant_cast<QImage>(mime->imageData()).size(), QSize(800, 500));

    chart.copyToClipboard(Chart::ClipboardFormat::Bitmap);
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(800, 500));

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("print.pdf"));
    ASSERT_TRUE(chart.print(printer));
    // After print() the printer reports 96 dpi, although it was built with HighResolution.
    EXPECT_EQ(printer.resolution(), 96);
    EXPECT_GT(QFile(dir.filePath("print.pdf")).size(), 1000);
}

} // namespace

// A day-long recording's time axis: every tick has its own label, written the Russian way.
TEST(ChartTicks, LabelsStayDistinctOnLongAxesAndUseTheDecimalComma) {
    // A separate chart, so the fixture's 0..51.1 range does not apply.
    tralvex::Chart chart;
    chart.resize(800, 400);
    // A 30-unit span at 100200 needs every digit for neighbouring ticks to differ; replot()
    // computes the ticks.
    chart.setMinMax(tralvex::Chart::Axis::Bottom, 100200.0, 100230.0);
    chart.setMinMax(tralvex::Chart::Axis::Left, -0.5, 0.5);
    chart.replot();
    const QVector<QString> bottom = chart.customPlot()->xAxis->tickVectorLabels();
    ASSERT_GE(bottom.size(), 3);
    EXPECT_EQ(QSet<QString>(bottom.begin(), bottom.end()).size(), bottom.size());
    // The first label has no space as a thousands separator.
    EXPECT_FALSE(bottom.front().contains(QLatin1Char(' ')));
    const QVector<QString> left = chart.customPlot()->yAxis->tickVectorLabels();
    // On -0.5..0.5 at least one left-axis label has a decimal comma.
    EXPECT_TRUE(std::any_of(left.begin(), left.end(), [](const QString& l) { return l.contains(QLatin1Char(',')); }));
}
