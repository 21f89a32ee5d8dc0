// What the oscilloscope shows: time/div captions and axis after channel, time base,
// magnification, volts and zero changes; the scroll bar; the marker readouts.

#include "fft/fft_page.h"
#include "marker_overlay.h"
#include "osc_test_window.h"

#include <QScrollBar>
#include <QSlider>

namespace {

using tralvex::Chart;
using tralvex::testing::oscScenario;
using tralvex::testing::OscWindow;
using Axis = tralvex::Chart::Axis;

TEST(OscDisplay, ChannelButtonsSetSampleCountCaptionsAndTimeAxis) {
    OscWindow w;
    Chart* chart = w.osc->chart();
    tralvex::SpeedButton* tenth = w.button("spbtOscTimeDiv100us");
    EXPECT_EQ(tenth->text().toStdString(), "0,2мс");
    EXPECT_EQ(tenth->toolTip().toStdString(), "Задание периода дискретизации Tд = 0,2 мс (Fд = 5 кГц)");
    EXPECT_EQ(w.button("spbtOscTimeDiv5us")->text().toStdString(), "10мкс");
    EXPECT_EQ(w.acq().SampleCount, 256);
    EXPECT_DOUBLE_EQ(chart->maximum(Axis::Bottom), 51.0);
    EXPECT_EQ(chart->title(Axis::Bottom).toStdString(), "Время, мс");

    w.click("sbOscOnCh2");
    EXPECT_EQ(w.button("sbOscOnCh2")->text().toStdString(), "Канал B - выключен");
    EXPECT_FALSE(w.acq().ChannelOnB);
    EXPECT_EQ(w.acq().SampleCount, 512);
    EXPECT_EQ(tenth->text().toStdString(), "0,1мс");
    EXPECT_EQ(tenth->statusTip().toStdString(), "Задание периода дискретизации Tд = 0,1 мс (Fд = 10 кГц)");
    EXPECT_EQ(w.button("spbtOscTimeDiv5us")->text().toStdString(), "5мкс");
    EXPECT_NEAR(chart->maximum(Axis::Bottom), 51.1, 1e-9);
    EXPECT_DOUBLE_EQ(w.acq().SamplePeriod, 100e-6);

    // The only channel left on stays on.
    w.click("sbOscOnCh1");
    EXPECT_TRUE(w.button("sbOscOnCh1")->isDown());
    EXPECT_EQ(w.button("sbOscOnCh1")->text().toStdString(), "Канал А - включен");
    EXPECT_TRUE(w.acq().ChannelOnA);

    w.click("sbOscOnCh2");
    EXPECT_EQ(w.acq().SampleCount, 256);
    EXPECT_EQ(tenth->text().toStdString(), "0,2мс");
}

TEST(OscDisplay, TimeBaseSwitchesTheAxisUnitAndKeepsDrawnPoints) {
    OscWindow w;
    Chart* chart = w.osc->chart();
    w.click("spbtOscTimeDiv50us");
    EXPECT_EQ(chart->title(Axis::Bottom).toStdString(), "Время, мкс");
    EXPECT_DOUBLE_EQ(chart->maximum(Axis::Bottom), 25500.0);
    w.measureOnce();
    EXPECT_DOUBLE_EQ(w.traceA()->lastX(), 25500.0);
    EXPECT_EQ(w.osc->lastOscTimeButton(), w.button("spbtOscTimeDiv50us"));

    w.click("spbtOscTimeDiv100us");
    EXPECT_EQ(chart->title(Axis::Bottom).toStdString(), "Время, мс");
    EXPECT_DOUBLE_EQ(chart->maximum(Axis::Bottom), 51.0);
    EXPECT_DOUBLE_EQ(w.traceA()->lastX(), 25.5);
    EXPECT_DOUBLE_EQ(w.traceB()->x(0), 0.05);
    EXPECT_DOUBLE_EQ(w.acq().SampleRate, 5000.0);
}

TEST(OscDisplay, MagnificationAndScrollBarStayInsideTheTrace) {
    OscWindow w;
    Chart* chart = w.osc->chart();
    auto* bar = w.find<QScrollBar>("scbrOsc");
    w.measureOnce();
    chart->replot();
    EXPECT_EQ(bar->maximum(), 0); // the whole trace is in view

    w.click("spbtOscTimeScale4"); // a quarter around the centre
    EXPECT_DOUBLE_EQ(chart->minimum(Axis::Bottom), 19.125);
    EXPECT_DOUBLE_EQ(chart->maximum(Axis::Bottom), 31.875);
    chart->replot();
    EXPECT_EQ(bar->pageStep(), 13);
    EXPECT_EQ(bar->maximum(), 39);
    EXPECT_EQ(bar->value(), 19);

    // Scrolling never shows time before 0 or after the last point.
    const struct {
        QAbstractSlider::SliderAction action;
        double min, max;
    } scrolls[] = {
        {QAbstractSlider::SliderToMinimum, 0.0, 12.75},    {QAbstractSlider::SliderSingleStepAdd, 1.0, 13.75},
        {QAbstractSlider::SliderToMaximum, 38.25, 51.0},   {QAbstractSlider::SliderPageStepAdd, 38.25, 51.0},
        {QAbstractSlider::SliderPageStepSub, 25.25, 38.0},
    };
    for (const auto& s : scrolls) {
        bar->triggerAction(s.action);
        EXPECT_DOUBLE_EQ(chart->minimum(Axis::Bottom), s.min) << s.action;
        EXPECT_DOUBLE_EQ(chart->maximum(Axis::Bottom), s.max) << s.action;
        chart->replot();
        EXPECT_EQ(bar->value(), std::lround(s.min)) << s.action;
    }

    w.click("spbtOscTimeScale1"); // the whole trace from 0
    EXPECT_DOUBLE_EQ(chart->minimum(Axis::Bottom), 0.0);
    EXPECT_DOUBLE_EQ(chart->maximum(Axis::Bottom), 51.0);
    w.click("spbtOscTimeScale2");
    EXPECT_DOUBLE_EQ(chart->minimum(Axis::Bottom), 12.75);
    EXPECT_DOUBLE_EQ(chart->maximum(Axis::Bottom), 38.25);
    // A new frame that still reaches past the view keeps it.
    w.measureOnce();
    EXPECT_DOUBLE_EQ(chart->minimum(Axis::Bottom), 12.75);
    EXPECT_DOUBLE_EQ(chart->maximum(Axis::Bottom), 38.25);

    // Channel B switched on during a cyclic run: the axis keeps the one-channel time base until
    // the first shorter frame, which then ends the axis at its last point.
    w.click("spbtOscTimeScale1");
    w.click("sbOscOnCh2");
    EXPECT_NEAR(chart->maximum(Axis::Bottom), 51.1, 1e-9);
    w.click("spbtOscRun");
    w.click("sbOscOnCh2");
    ASSERT_TRUE(OscWindow::waitFor([&] { return w.traceB()->count() == 255; }));
    w.click("spbtOscRun");
    ASSERT_TRUE(OscWindow::waitFor([&] { return w.idle(); }));
    EXPECT_DOUBLE_EQ(chart->minimum(Axis::Bottom), 0.0);
    EXPECT_DOUBLE_EQ(chart->maximum(Axis::Bottom), 51.0);
}

TEST(OscDisplay, VoltsButtonsAndZeroTrackBarsSetTheChannelAxes) {
    OscWindow w;
    Chart* chart = w.osc->chart();
    auto* zeroA = w.find<QSlider>("trbarOscZeroCh1");
    auto* zeroB = w.find<QSlider>("trbarOscZeroCh2");
    ASSERT_TRUE(zeroA && zeroB);
    EXPECT_EQ(zeroA->parentWidget(), chart); // on the chart's edges
    EXPECT_EQ(zeroA->toolTip().toStdString(), "Смещение нуля канала А");
    EXPECT_EQ(w.button("spbtOscVoltDiv05Ch1")->toolTip().toStdString(),
              "Установить для канала A границы по напряжению ±0,5 В");

    w.click("spbtOscVoltDiv5Ch1");
    EXPECT_DOUBLE_EQ(chart->minimum(Axis::Left), -5.0);
    EXPECT_DOUBLE_EQ(chart->maximum(Axis::Left), 5.0);
    EXPECT_EQ(w.osc->voltDivSetting(1), 50);
    const struct {
        int position;
        double min, max;
    } zeros[] = {{0, -10.0, 0.0}, {20, 0.0, 10.0}, {15, -2.5, 7.5}, {10, -5.0, 5.0}};
    for (const auto& z : zeros) {
        zeroA->setValue(z.position);
        EXPECT_DOUBLE_EQ(chart->minimum(Axis::Left), z.min) << z.position;
        EXPECT_DOUBLE_EQ(chart->maximum(Axis::Left), z.max) << z.position;
    }

    // A new range keeps the zero offset of its track bar.
    zeroB->setValue(15);
    EXPECT_DOUBLE_EQ(chart->minimum(Axis::Right), -10.0);
    w.click("spbtOscVoltDiv2Ch2");
    EXPECT_DOUBLE_EQ(chart->minimum(Axis::Right), -1.0);
    EXPECT_DOUBLE_EQ(chart->maximum(Axis::Right), 3.0);

    // The dividers reach the instrument with the next send: 1/20 for 5 V, 1/2 for 2 V.
    w.measureOnce();
    const tralvex::CommandBytes sent = w.captures().back();
    EXPECT_EQ(sent[1], tralvex::GainCode(true, false));
    EXPECT_EQ(sent[2], tralvex::GainCode(false, true));
}

TEST(OscDisplay, MarkerReadoutsShowTimesValuesAndDifferences) {
    OscWindow w(oscScenario(1.5, {.waveform = tralvex::sim::Waveform::Dc, .offset = -0.5}));
    w.click("spbtOscVoltDiv2Ch1");
    w.click("spbtOscVoltDiv2Ch2");
    w.measureOnce();
    tralvex::MarkerOverlay* markers = w.osc->markers();
    auto text = [&](const char* name) { return w.text(name).toStdString(); };

    // Marker 1 at the left stop, before channel B's first sample (half a period after 0).
    markers->moveToLeftStop(0);
    markers->setValue(1, 20.0);
    const double t1 = markers->value(0);
    ASSERT_LT(t1, 0.1);
    EXPECT_EQ(text("lbOscMarker1Time"), tralvex::FormatNumber("%5.2f мс", t1).toStdString());
    EXPECT_EQ(text("lbOscMarker2Time"), "20,00 мс");
    EXPECT_EQ(text("lbOscMarker2Sub1Time"), tralvex::FormatNumber("%5.2f мс", 20.0 - t1).toStdString());
    EXPECT_EQ(w.label("lbOscMarker2Sub1Time")->palette().color(QPalette::WindowText), markers->color(1));
    EXPECT_EQ(text("lbOscMarker1VoltA"), " 1,50 В");
    EXPECT_EQ(text("lbOscMarker1VoltB"), "");
    EXPECT_EQ(text("lbOscMarker2VoltA"), " 1,50 В");
    EXPECT_EQ(text("lbOscMarker2VoltB"), "-0,50 В");
    EXPECT_EQ(text("lbOscMarker2Sub1VoltA"), " 0,00 В");
    EXPECT_EQ(w.label("lbOscMarker2Sub1VoltA")->palette().color(QPalette::WindowText), markers->color(0));
    EXPECT_EQ(text("lbOscMarker2Sub1VoltB"), "");

    // Marker 2 left of marker 1: a negative difference in marker 1's colour.
    markers->setValue(0, 30.0);
    EXPECT_EQ(text("lbOscMarker2Sub1Time"), "-10,00 мс");
    EXPECT_EQ(w.label("lbOscMarker2Sub1Time")->palette().color(QPalette::WindowText), markers->color(0));
    EXPECT_EQ(text("lbOscMarker1VoltB"), "-0,50 В");
    EXPECT_EQ(text("lbOscMarker2Sub1VoltB"), " 0,00 В");

    // Microseconds, and the coarser formats of large times.
    w.click("spbtOscTimeDiv50us");
    w.measureOnce();
    markers->setValue(0, 2500.5);
    markers->setValue(1, 12345.6);
    EXPECT_EQ(text("lbOscMarker1Time"), "2500,5 мкс");
    EXPECT_EQ(text("lbOscMarker2Time"), "12346 мкс");
    EXPECT_EQ(text("lbOscMarker2Sub1Time"), "9845,10 мкс");
    EXPECT_EQ(text("lbOscMarker2VoltB"), "-0,50 В");

    // No trace, no values.
    w.osc->clear();
    w.osc->chart()->replot();
    for (const char* name : {"lbOscMarker1VoltA", "lbOscMarker1VoltB", "lbOscMarker2VoltA", "lbOscMarker2VoltB",
                             "lbOscMarker2Sub1VoltA", "lbOscMarker2Sub1VoltB"})
        EXPECT_EQ(text(name), "") << name;
}

} // namespace

namespace {

// Each analogue page's marker readouts read what that page draws, whatever the other page has
// measured since into the state they share.
TEST(OscDisplay, MarkerReadoutsKeepThePagesOwnTraceAfterTheSpectrumMeasures) {
    OscWindow w(oscScenario(1.5, {.waveform = tralvex::sim::Waveform::Sine, .frequency = 1000.0, .amplitude = 2.0}));
    w.measureOnce();
    tralvex::MarkerOverlay* markers = w.osc->markers();
    markers->setValue(0, 0.3);

    w.window->pages()->setCurrentIndex(1);
    w.click("spbtFFTRunSingle");
    ASSERT_TRUE(OscWindow::waitFor([&] { return !w.window->page<tralvex::FftPage>()->isMeasuring(); }));
    w.window->pages()->setCurrentIndex(0);
    markers->refresh();

    const double t1 = markers->value(0);
    EXPECT_NEAR(tralvex::testing::labelVolts(w.text("lbOscMarker1VoltA")), w.traceA()->valueAt(t1), 0.006);
    EXPECT_NEAR(tralvex::testing::labelVolts(w.text("lbOscMarker1VoltB")), w.traceB()->valueAt(t1), 0.006);
    EXPECT_NEAR(tralvex::testing::labelVolts(w.text("lbOscMarker1VoltA")), 1.5, 0.05);
}

// A marker is a place on the chart: a new time base or magnification moves the trace under it,
// not the marker itself.
TEST(OscDisplay, MarkersKeepTheirColumnsWhenTheTimeBaseChanges) {
    OscWindow w;
    w.measureOnce();
    tralvex::MarkerOverlay* markers = w.osc->markers();
    const QRect plot = w.osc->chart()->plotRect();
    markers->setValue(0, w.osc->chart()->pixelToValue(tralvex::Chart::Axis::Bottom, plot.left() + plot.width() / 3.0));
    markers->setValue(1,
                      w.osc->chart()->pixelToValue(tralvex::Chart::Axis::Bottom, plot.left() + plot.width() * 2 / 3.0));
    const int column1 = markers->column(0), column2 = markers->column(1);

    for (const char* button : {"spbtOscTimeDiv50us", "spbtOscTimeScale4", "spbtOscTimeDiv2ms"}) {
        SCOPED_TRACE(button);
        w.click(button);
        w.measureOnce();
        w.osc->chart()->replot();
        EXPECT_NEAR(markers->column(0), column1, 1);
        EXPECT_NEAR(markers->column(1), column2, 1);
        EXPECT_LT(markers->value(0), markers->value(1));
    }
    w.action("miEditClear")->trigger();
    EXPECT_NEAR(markers->column(0), column1, 1);
    EXPECT_NEAR(markers->column(1), column2, 1);
}

} // namespace
