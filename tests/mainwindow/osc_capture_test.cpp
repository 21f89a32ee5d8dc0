// The oscilloscope's capture cycle end to end: run buttons, worker, processing and drawing,
// frames dropped after a setting change, the ADC width switch and closing during a capture.

#include "common/capture_cycle.h"
#include "filtration.h"
#include "osc_test_window.h"
#include "user_error.h"

#include <QAction>
#include <QCheckBox>

#include <algorithm>
#include <cmath>

namespace {

using tralvex::SpeedButton;
using tralvex::testing::labelVolts;
using tralvex::testing::oscScenario;
using tralvex::testing::OscWindow;

const char* const kWaitText = "Ждем окончания измерения (для прекращения ожидания нажмите кнопку сброс)";
const char* const kResetCaption = "          Сброс          ";

TEST(OscCapture, SingleMeasurementDrawsBothTracesAndTheirParameters) {
    OscWindow w; // A: 1.5 V DC, B: 1 kHz sine of 3 V
    w.click("spbtOscVoltDiv2Ch1");
    w.click("spbtOscVoltDiv5Ch2");
    w.click("spbtOscRunSingle");
    // Waiting: the frame's completion arrives through the event loop, which has not run yet.
    SpeedButton* single = w.button("spbtOscRunSingle");
    EXPECT_EQ(single->text().toStdString(), kResetCaption);
    EXPECT_EQ(single->textColor(), SpeedButton::TextColor::Red);
    EXPECT_EQ(single->toolTip().toStdString(), kWaitText);
    EXPECT_FALSE(w.button("spbtOscRun")->isEnabled());
    EXPECT_FALSE(w.otherPagesEnabled());
    EXPECT_EQ(w.window->statusText().toStdString(), kWaitText);
    EXPECT_TRUE(w.osc->isMeasuring());

    ASSERT_TRUE(OscWindow::waitFor([&] { return w.idle(); }));
    EXPECT_EQ(single->text().toStdString(), "Одно измерение");
    EXPECT_EQ(single->textColor(), SpeedButton::TextColor::Green);
    EXPECT_EQ(single->toolTip().toStdString(), "Запустить однократное измерение");
    EXPECT_FALSE(single->isDown());
    EXPECT_TRUE(w.otherPagesEnabled());
    EXPECT_TRUE(w.window->statusText().isEmpty());

    // 10 bits, two channels at 0.2 ms: 256 samples of A, B half a period later and one shorter.
    ASSERT_EQ(w.traceA()->count(), 256);
    ASSERT_EQ(w.traceB()->count(), 255);
    EXPECT_DOUBLE_EQ(w.traceA()->x(1), 0.2);
    EXPECT_DOUBLE_EQ(w.traceA()->lastX(), 51.0);
    EXPECT_DOUBLE_EQ(w.traceB()->x(0), 0.1);
    EXPECT_NEAR(w.traceA()->y(100), 1.5, 0.005);

    EXPECT_EQ(w.text("lbOscUcCh1").toStdString(), " 1,50 В");
    EXPECT_EQ(w.text("lbOscUvCh1").toStdString(), " 0,00 мВ");
    EXPECT_EQ(w.text("lbOscFCh1").toStdString(), "не опред.");
    EXPECT_NEAR(labelVolts(w.text("lbOscUcCh2")), 0.0, 0.03);
    EXPECT_NEAR(labelVolts(w.text("lbOscUvCh2")), 3.0 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(labelVolts(w.text("lbOscFCh2")), 1000.0, 5.0);
}

TEST(OscCapture, CyclicRunRepeatsUntilResetIsPressed) {
    OscWindow w;
    w.click("spbtOscRun");
    SpeedButton* run = w.button("spbtOscRun");
    EXPECT_EQ(run->text().toStdString(), kResetCaption);
    EXPECT_EQ(run->textColor(), SpeedButton::TextColor::Red);
    EXPECT_FALSE(w.button("spbtOscRunSingle")->isEnabled());
    EXPECT_FALSE(w.otherPagesEnabled());

    // Frame after frame: each processed one is followed by the next send.
    ASSERT_TRUE(OscWindow::waitFor([&] { return w.captureCount() >= 5; }));
    EXPECT_EQ(w.traceA()->count(), 256);
    EXPECT_TRUE(w.osc->isMeasuring());

    w.click("spbtOscRun");
    ASSERT_TRUE(OscWindow::waitFor([&] { return w.idle(); }));
    EXPECT_EQ(run->text().toStdString(), "Цикл. измерение");
    EXPECT_EQ(run->textColor(), SpeedButton::TextColor::Green);
    EXPECT_EQ(run->toolTip().toStdString(), "Запустить циклическое измерение");
    EXPECT_TRUE(w.otherPagesEnabled());
    EXPECT_TRUE(w.window->statusText().isEmpty());
    const std::size_t sent = w.captureCount();
    QTest::qWait(100);
    EXPECT_EQ(w.captureCount(), sent);
}

// A frame in flight when the channel set or the time base changes was taken with the old
// setting: it is dropped, and the run goes on with frames of the new one.
TEST(OscCapture, FrameInFlightIsDroppedWhenTheSettingChanges) {
    const struct {
        const char* what;
        const char* button;
        std::uint16_t count;
        double period;
    } cases[] = {
        {"channel B off", "sbOscOnCh2", 512, 100e-6},
        {"time/div 0.4 ms", "spbtOscTimeDiv200us", 256, 400e-6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OscWindow w;
        struct Drawn {
            std::uint16_t count;
            double period;
        };
        std::vector<Drawn> drawn;
        QObject::connect(w.osc->captureCycle(), &tralvex::CaptureCycle::frameProcessed, [&] {
            drawn.push_back({w.acq().SampleCount, w.osc->captureLatch().CapturePeriod});
        });
        // Block 3 of every frame stalls: the first frame stays in flight.
        tralvex::sim::InstrumentFaults stall;
        stall.stallBlock = 3;
        w.sim.instrument.setFaults(stall);
        w.click("spbtOscRun");
        QTest::qWait(20);
        w.click(c.button);
        w.sim.instrument.setFaults({});
        ASSERT_TRUE(OscWindow::waitFor([&] { return drawn.size() >= 2; }));
        w.click("spbtOscRun");
        ASSERT_TRUE(OscWindow::waitFor([&] { return w.idle(); }));
        for (const Drawn& d : drawn) {
            EXPECT_EQ(d.count, c.count);
            EXPECT_DOUBLE_EQ(d.period, c.period);
        }
    }
}

// The parameters describe the raw or the processed trace as the menu says; smoothing and the
// filter switch act on the drawn trace.
TEST(OscCapture, ProcessingFollowsTheMenusAndTheFilterSwitch) {
    tralvex::sim::Scenario noisy = oscScenario();
    noisy.channelA = {.waveform = tralvex::sim::Waveform::Dc, .offset = 1.0, .noise = 0.3};
    OscWindow w(noisy);
    w.click("spbtOscVoltDiv2Ch1");
    w.measureOnce();
    const tralvex::TSignalParams raw = w.acq().SignalParamsA;
    EXPECT_NEAR(raw.Uc, 1.0, 0.03);
    EXPECT_GT(raw.Uv, 0.1);

    w.action("miAnalogGetParamAfter")->trigger();
    w.action("miEvenningCh1Max")->trigger();
    w.measureOnce();
    EXPECT_NEAR(w.acq().SignalParamsA.Uc, 1.0, 0.03);
    EXPECT_LT(w.acq().SignalParamsA.Uv, raw.Uv * 0.6);

    // A response of gain 0 everywhere removes the signal from the trace.
    tralvex::TFreqResponse& response = w.window->responses().ResponseA;
    response.count = 2;
    response.points[0] = {0.0, 0.0};
    response.points[1] = {1e6, 0.0};
    QTest::mouseClick(w.find<QCheckBox>("chboxOscFiltrationOnCh1"), Qt::LeftButton);
    // The buttons open the designer for their channel (the channel changes while it is hidden).
    w.click("spbtOscFiltrationSetCh2");
    EXPECT_FALSE(w.window->responses().EditedIsChannelA());
    w.window->toolWindows().filtr->hide();
    w.click("spbtOscFiltrationSetCh1");
    EXPECT_TRUE(w.window->responses().EditedIsChannelA());
    w.measureOnce();
    EXPECT_NEAR(w.acq().SignalParamsA.Uc, 0.0, 0.01);

    // Before processing: the raw frame's parameters, the processed trace.
    w.action("miAnalogGetParamBefore")->trigger();
    w.measureOnce();
    EXPECT_NEAR(w.acq().SignalParamsA.Uc, 1.0, 0.03);
    EXPECT_NEAR(w.acq().SignalParamsA.Uv, raw.Uv, raw.Uv * 0.3);
    const std::vector<double> drawn = w.traceA()->yValues();
    double mean = 0.0;
    for (double y : drawn)
        mean += y / static_cast<double>(drawn.size());
    EXPECT_NEAR(mean, 0.0, 0.01);
}

TEST(OscCapture, AdcWidthChangeIsRefusedWhileMeasuring) {
    const std::string refused = "Перед изменением разрядности, пожалуйста, остановите запущенное измерение.";
    OscWindow w;
    QAction* bits8 = w.action("miAnalog8bit");
    QAction* bits10 = w.action("miAnalog10bit");
    ASSERT_TRUE(bits8 && bits10);
    ASSERT_TRUE(bits10->isChecked());

    auto expectRefused = [&] {
        bits8->setChecked(true); // the radio item checks itself before its handler runs
        try {
            w.osc->miAnalog8bitClick();
            ADD_FAILURE() << "not refused";
        } catch (const tralvex::UserError& e) {
            EXPECT_EQ(e.what(), refused);
        }
        EXPECT_TRUE(bits10->isChecked());
        EXPECT_FALSE(w.acq().Adc8Bit);
        EXPECT_FALSE(w.sim.instrument.adc8Bit());
    };

    // During a wait of this page (block 3 stalls, so the frame never completes).
    tralvex::sim::InstrumentFaults stall;
    stall.stallBlock = 3;
    w.sim.instrument.setFaults(stall);
    w.click("spbtOscRunSingle");
    expectRefused();
    w.click("spbtOscRunSingle");
    ASSERT_TRUE(OscWindow::waitFor([&] { return w.idle(); }));
    w.sim.instrument.setFaults({});

    // While another page measures, this one is disabled.
    w.window->setOtherPagesEnabled(w.window->pages()->widget(1), false);
    expectRefused();
    w.window->setOtherPagesEnabled(w.window->pages()->widget(1), true);

    // Idle: 8 bits double the samples; the time axis follows.
    bits8->trigger();
    EXPECT_TRUE(bits8->isChecked());
    EXPECT_TRUE(w.acq().Adc8Bit);
    EXPECT_TRUE(w.sim.instrument.adc8Bit());
    EXPECT_EQ(w.acq().SampleCount, 512);
    EXPECT_NEAR(w.osc->chart()->maximum(tralvex::Chart::Axis::Bottom), 102.2, 1e-9);
    w.measureOnce();
    EXPECT_EQ(w.traceA()->count(), 512);
}

TEST(OscCapture, ClosingDuringACaptureStopsAndJoinsTheWorker) {
    OscWindow w;
    tralvex::sim::InstrumentFaults stall;
    stall.stallBlock = 3;
    w.sim.instrument.setFaults(stall);
    w.click("spbtOscRun");
    QTest::qWait(20);
    ASSERT_TRUE(w.osc->isMeasuring());
    w.close();
    EXPECT_FALSE(w.osc->isMeasuring());
    EXPECT_TRUE(w.otherPagesEnabled());
    // The joined worker's end notification still arrives and must find nothing to do.
    QTest::qWait(50);
    EXPECT_TRUE(w.idle());
}

} // namespace
