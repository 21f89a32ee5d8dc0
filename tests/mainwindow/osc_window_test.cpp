// The oscilloscope page inside the main window: its settings round trip through the settings
// file, and how it looks after a cyclic run (TRALVEX_SCREENSHOT_DIR keeps the picture).

#include "osc_test_window.h"

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QScrollArea>

namespace {

using tralvex::Chart;
using tralvex::testing::OscWindow;
using Axis = tralvex::Chart::Axis;

// The stored values go in before start so the window reads them on opening. The checks below show
// the mapping: OscVoltDivCh1=5 picks the "05" button with a 0.5 left-axis maximum,
// OscVoltDivCh2=20 picks "2" with 2.0, OscOnCh=1 switches channel B off, and OscTagDiv=2000 picks
// the 2 ms button.
TEST(OscWindowSettings, StoredChoicesAreAppliedAndWrittenBack) {
    tralvex::testing::TestWindow w;
    w.writeSettings("[main]\nmiAnalog10bit=0\nEvenningCh1=2\nEvenningCh2=7\nmiAnalogGetParamBefore=0\n"
                    "OscVoltDivCh1=5\nOscVoltDivCh2=20\nOscOnCh=1\nOscTagDiv=2000\n");
    w.start();
    tralvex::OscPage* osc = w.window->page<tralvex::OscPage>();
    Chart* chart = osc->chart();
    EXPECT_TRUE(w.action("miAnalog8bit")->isChecked());
    EXPECT_TRUE(w.action("miEvenningCh1Middle")->isChecked());
    EXPECT_TRUE(w.action("miEvenningCh2Max")->isChecked());
    EXPECT_TRUE(w.action("miAnalogGetParamAfter")->isChecked());
    EXPECT_TRUE(w.find<tralvex::SpeedButton>("spbtOscVoltDiv05Ch1")->isDown());
    EXPECT_DOUBLE_EQ(chart->maximum(Axis::Left), 0.5);
    EXPECT_TRUE(w.find<tralvex::SpeedButton>("spbtOscVoltDiv2Ch2")->isDown());
    EXPECT_DOUBLE_EQ(chart->maximum(Axis::Right), 2.0);
    EXPECT_EQ(w.find<tralvex::SpeedButton>("sbOscOnCh2")->text().toStdString(), "Канал B - выключен");
    tralvex::SpeedButton* twoMs = w.find<tralvex::SpeedButton>("spbtOscTimeDiv2ms");
    EXPECT_TRUE(twoMs->isDown());
    // The page remembers which time button is down; it must be the button the stored tag selected,
    // not just any button that happens to be pressed.
    EXPECT_EQ(osc->lastOscTimeButton(), twoMs);
    EXPECT_EQ(twoMs->text().toStdString(), "2мс");
    // 8 bits, one channel: 1024 samples of 2 ms.
    EXPECT_EQ(w.window->acquisition().SampleCount, 1024);
    EXPECT_DOUBLE_EQ(chart->maximum(Axis::Bottom), 2046.0);

    // Closing the window writes the settings file; readSettings reads what was written.
    w.close();
    const std::string ini = w.readSettings();
    // EvenningCh2 comes back as 3, not the 7 that was read in: the written value follows the
    // checked Max item, not the raw stored text.
    for (const char* line : {"miAnalog10bit=0", "EvenningCh1=2", "EvenningCh2=3", "miAnalogGetParamBefore=0",
                             "OscVoltDivCh1=5", "OscVoltDivCh2=20", "OscOnCh=1", "OscTagDiv=2000"})
        EXPECT_NE(ini.find(line), std::string::npos) << line;
}

// Each stored value here yields no existing button name (25 would give "spbtOscVoltDiv2.5Ch1"), so
// each setting keeps its default: 200, both channels (3) and tag 100.
TEST(OscWindowSettings, ValuesThatNameNoButtonKeepTheDefaults) {
    tralvex::testing::TestWindow w;
    w.writeSettings("[main]\nOscVoltDivCh1=25\nOscOnCh=0\nOscTagDiv=300\n");
    w.start();
    tralvex::OscPage* osc = w.window->page<tralvex::OscPage>();
    EXPECT_EQ(osc->voltDivSetting(1), 200);
    EXPECT_EQ(osc->onChSetting(), 3);
    EXPECT_EQ(osc->tagDivSetting(), 100);
    EXPECT_EQ(w.find<tralvex::SpeedButton>("spbtOscTimeDiv100us")->text().toStdString(), "0,2мс");
}

// The page at the size the application opens with on a 1400 x 1000 screen, and on a smaller one.
TEST(OscWindowLook, ChartTakesMostOfThePageAndControlsDoNotOverlap) {
    // Two window sizes, each with its own window and a full cyclic run.
    for (const QSize size : {QSize(1400, 1000), QSize(1024, 700)}) {
        SCOPED_TRACE(size.width());
        OscWindow w(tralvex::sim::Scenario::builtIn(), size);
        w.click("spbtOscRun");
        // A cyclic run keeps sending captures; waiting for four ensures several frames were drawn
        // before the second click on spbtOscRun stops it.
        ASSERT_TRUE(OscWindow::waitFor([&] { return w.captureCount() >= 4; }));
        w.click("spbtOscRun");
        ASSERT_TRUE(OscWindow::waitFor([&] { return w.idle(); }));
        // The chart is repainted and events are let through so the grabbed picture shows the last
        // frame.
        w.osc->chart()->replot();
        QTest::qWait(50);

        const QImage picture = w.window->grab().toImage();
        if (const QByteArray dir = qgetenv("TRALVEX_SCREENSHOT_DIR"); !dir.isEmpty())
            picture.save(
                QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("osc_page_%1.png").arg(size.width())));

        const QRect page = w.osc->rect();
        const QRect chart = w.osc->chart()->geometry();
        // Integer arithmetic: a page 1000 pixels wide needs a chart wider than 550 pixels.
        EXPECT_GT(chart.width(), page.width() * 55 / 100);
        EXPECT_GT(chart.height(), page.height() * 55 / 100);
        // The group boxes of the control column lie side by side or one under another.
        const QList<QGroupBox*> groups = w.osc->findChildren<QGroupBox*>();
        ASSERT_GE(groups.size(), 8);
        for (QGroupBox* a : groups) {
            // Each box's rectangle is put into the page's coordinates so it can be compared with
            // the chart and with the other boxes.
            const QRect ra(a->mapTo(w.osc, QPoint(0, 0)), a->size());
            EXPECT_FALSE(ra.intersects(chart)) << a->objectName().toStdString();
            // Every ordered pair is checked, so each overlap is reported from both sides.
            for (QGroupBox* b : groups) {
                if (a == b)
                    continue;
                const QRect rb(b->mapTo(w.osc, QPoint(0, 0)), b->size());
                EXPECT_FALSE(ra.intersects(rb))
                    << a->objectName().toStdString() << " " << b->objectName().toStdString();
            }
        }
        // Both traces show on the chart.
        const QImage plot = w.osc->chart()->toImage();
        // Only pixels exactly Qt::red or Qt::blue are counted; blended edge pixels do not count,
        // so the 300 of each must come from solid trace pixels.
        int red = 0, blue = 0;
        for (int y = 0; y < plot.height(); ++y)
            for (int x = 0; x < plot.width(); ++x) {
                const QColor c = plot.pixelColor(x, y);
                red += c == QColor(Qt::red);
                blue += c == QColor(Qt::blue);
            }
        EXPECT_GT(red, 300);
        EXPECT_GT(blue, 300);
    }
}

} // namespace
