// The spectrum page: a sine's line at its amplitude and frequency, the run states, captions and
// hints, axis units, decibel scales, magnification and scrolling, marker readouts, the frame
// dropped on a rate change, the stored settings and the page change.

#include "fft/fft_texts.h"
#include "fft_test_window.h"
#include "marker_overlay.h"
#include "osc_test_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

using tralvex::Chart;
using tralvex::SpeedButton;
using tralvex::TfmMain;
using tralvex::testing::FftWindow;
using Axis = tralvex::Chart::Axis;

// Shown as the single-run button's hint and in the status bar while a measurement runs.
const char* const kWaitText = "Ждем окончания измерения (для прекращения ожидания нажмите кнопку сброс)";

int largestLine(tralvex::Series* s) {
    int best = 1; // the DC line aside
    for (int i = 1; i < s->count(); ++i)
        if (s->y(i) > s->y(best))
            best = i;
    return best;
}

void saveScreenshot(tralvex::FftPage* page, const char* name) {
    // Redraws before grabbing so the image shows the current series; without
    // TRALVEX_SCREENSHOT_DIR nothing is saved.
    const QByteArray dir = qgetenv("TRALVEX_SCREENSHOT_DIR");
    page->chart()->replot();
    if (!dir.isEmpty())
        page->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
}

TEST(FftPage, SineOnALineShowsItsAmplitudeAndFrequency) {
    FftWindow w;
    w.click("sbFFTOnCh2"); // channel A alone: 10 kHz, 512 samples, lines 19.53125 Hz apart
    EXPECT_DOUBLE_EQ(w.acq().SampleRate, 10000.0);
    EXPECT_EQ(w.acq().SampleCount, 512);
    EXPECT_EQ(w.chart()->title(Axis::Bottom).toStdString(), "Частота, Гц");
    // The axis ends at the last of the 256 lines, number 255.
    EXPECT_NEAR(w.chart()->maximum(Axis::Bottom), 19.53125 * 255, 1e-9);

    w.click("spbtFFTRunSingle");
    SpeedButton* single = w.button("spbtFFTRunSingle");
    // While waiting, the single button becomes a red reset button, and the other run button and
    // the other pages are locked.
    EXPECT_EQ(single->text().toStdString(), "          Сброс          ");
    EXPECT_EQ(single->textColor(), SpeedButton::TextColor::Red);
    EXPECT_EQ(single->toolTip().toStdString(), kWaitText);
    EXPECT_EQ(w.window->statusText().toStdString(), kWaitText);
    EXPECT_FALSE(w.button("spbtFFTRun")->isEnabled());
    EXPECT_FALSE(w.otherPagesEnabled());
    ASSERT_TRUE(FftWindow::waitFor([&] { return w.idle(); }));
    EXPECT_EQ(single->text().toStdString(), "Одно измерение");
    EXPECT_EQ(single->textColor(), SpeedButton::TextColor::Green);
    EXPECT_EQ(single->toolTip().toStdString(), "Запустить однократное измерение");
    EXPECT_TRUE(w.otherPagesEnabled());
    EXPECT_TRUE(w.window->statusText().isEmpty());
    EXPECT_EQ(w.captureCount(), 1u);

    ASSERT_EQ(w.seriesA()->count(), 256);
    EXPECT_EQ(w.seriesB()->count(), 0);
    const int line = largestLine(w.seriesA());
    EXPECT_EQ(line, 64);
    EXPECT_DOUBLE_EQ(w.seriesA()->x(line), 1250.0);
    EXPECT_NEAR(w.seriesA()->y(line), 2.0, 0.02);
    EXPECT_NEAR(w.fft->spectrum(1)[64], 2.0, 0.02);
    // The parameters are those of the time signal.
    EXPECT_NEAR(tralvex::testing::labelVolts(w.text("lbFFTUvCh1")), 2.0 / std::sqrt(2.0), 0.02);
    EXPECT_NE(w.text("lbFFTFCh1").indexOf(QStringLiteral("Гц")), -1);
    // Channel B is off, so its parameter labels stay empty.
    EXPECT_TRUE(w.text("lbFFTUcCh2").isEmpty());
    saveScreenshot(w.fft, "fft_page_volts.png");

    // From 20 kHz up the axis is in kHz; back at 10 kHz the drawn points return to Hz.
    w.click("spbtFFT_F20K");
    EXPECT_EQ(w.chart()->title(Axis::Bottom).toStdString(), "Частота, кГц");
    EXPECT_DOUBLE_EQ(w.seriesA()->x(64), 1.25);
    w.measureOnce();
    EXPECT_EQ(largestLine(w.seriesA()), 32);
    EXPECT_DOUBLE_EQ(w.seriesA()->x(32), 1.25);
    EXPECT_NEAR(w.chart()->maximum(Axis::Bottom), 0.0390625 * 255, 1e-9);
    w.click("spbtFFT_F10K");
    EXPECT_EQ(w.chart()->title(Axis::Bottom).toStdString(), "Частота, Гц");
    // Going back to 10 kHz rescales the 20 kHz frame's points to Hz without measuring.
    EXPECT_DOUBLE_EQ(w.seriesA()->x(32), 1250.0);
}

TEST(FftPage, CyclicRunRepeatsUntilResetAndAFrameOfAnOldRateIsDropped) {
    FftWindow w;
    w.click("spbtFFTRun");
    // The single run button is disabled while cycling.
    EXPECT_FALSE(w.button("spbtFFTRunSingle")->isEnabled());
    ASSERT_TRUE(FftWindow::waitFor([&] { return w.captureCount() >= 4; }));
    EXPECT_EQ(w.seriesA()->count(), 128); // two channels, 10 bits: 256 samples
    // Clicking Run again stops the cycle.
    w.click("spbtFFTRun");
    ASSERT_TRUE(FftWindow::waitFor([&] { return w.idle(); }));
    EXPECT_EQ(w.button("spbtFFTRun")->text().toStdString(), "Цикл. измерение");
    EXPECT_TRUE(w.otherPagesEnabled());

    // A frequency button pressed while the frame is on its way: that frame is not shown.
    w.fft->clear();
    w.click("spbtFFTRunSingle"); // its end arrives through the event loop, which has not run yet
    w.click("spbtFFT_F20K");
    ASSERT_TRUE(FftWindow::waitFor([&] { return w.idle(); }));
    // The frequency change dropped the frame in flight, so nothing is drawn until the next
    // measurement.
    EXPECT_EQ(w.seriesA()->count(), 0);
    w.measureOnce();
    EXPECT_EQ(w.seriesA()->count(), 128);
}

TEST(FftPage, CaptionsHintsAndChannelRules) {
    struct Case {
        int tag;
        const char* name;
        const char* one;
        const char* two;
        // Caption with one channel (tag / 2), caption with two (tag / 4, shortened: 1250 shows as
        // 1,2кГц), and the two-channel hint, which keeps 12,5.
        const char* hintTwo;
    };
    const Case cases[] = {
        {100, "spbtFFT_F100", "50Гц", "25Гц", "Задание максимальной частоты сигнала 25 Гц (Fд = 2*25 = 50 Гц)"},
        {2000, "spbtFFT_F2K", "1кГц", "500Гц", "Задание максимальной частоты сигнала 500 Гц (Fд = 2*500 = 1 кГц)"},
        {5000, "spbtFFT_F5K", "2,5кГц", "1,2кГц",
         "Задание максимальной частоты сигнала 1,2 кГц (Fд = 2*1,2 = 2,5 кГц)"},
        {50000, "spbtFFT_F50K", "25кГц", "12кГц",
         "Задание максимальной частоты сигнала 12,5 кГц (Fд = 2*12,5 = 25 кГц)"},
        {200000, "spbtFFT_F200K", "100кГц", "50кГц",
         "Задание максимальной частоты сигнала 50 кГц (Fд = 2*50 = 100 кГц)"},
    };
    FftWindow w;
    // Both channels at start: halved rate, two-channel captions.
    EXPECT_DOUBLE_EQ(w.acq().SampleRate, 5000.0);
    for (const Case& c : cases) {
        // Each tag maps to its button name, and that button carries the tag.
        EXPECT_EQ(tralvex::SpectrumFreqButtonName(c.tag).toStdString(), c.name);
        SpeedButton* b = w.button(QString::fromLatin1(c.name));
        EXPECT_EQ(b->tag(), c.tag);
        EXPECT_EQ(b->text().toStdString(), c.two);
        EXPECT_EQ(b->toolTip().toStdString(), c.hintTwo);
    }
    EXPECT_EQ(w.button("spbtFFT_F2K")->toolTip().toStdString(),
              "Задание максимальной частоты сигнала 500 Гц (Fд = 2*500 = 1 кГц)");
    // The left grid belongs to channel A while it is on; with A off the right grid takes over.
    EXPECT_TRUE(w.chart()->isGridVisible(Axis::Left));
    EXPECT_FALSE(w.chart()->isGridVisible(Axis::Right));

    w.click("sbFFTOnCh1");
    EXPECT_EQ(w.button("sbFFTOnCh1")->text().toStdString(), "Канал А - выключен");
    EXPECT_FALSE(w.chart()->isGridVisible(Axis::Left));
    EXPECT_TRUE(w.chart()->isGridVisible(Axis::Right));
    for (const Case& c : cases)
        EXPECT_EQ(w.button(QString::fromLatin1(c.name))->text().toStdString(), c.one);
    EXPECT_EQ(w.button("spbtFFT_F2K")->toolTip().toStdString(),
              "Задание максимальной частоты сигнала 1 кГц (Fд = 2*1 = 2 кГц)");
    // The last channel stays on.
    w.click("sbFFTOnCh2");
    // The click on the only channel still on is ignored, so it stays down and on.
    EXPECT_TRUE(w.button("sbFFTOnCh2")->isDown());
    EXPECT_TRUE(w.acq().ChannelOnB);
    EXPECT_EQ(w.button("sbFFTOnCh2")->text().toStdString(), "Канал B - включен");

    // Window descriptors follow the list.
    auto* list = w.find<QComboBox>("cbFFTWinParam");
    EXPECT_EQ(w.text("lbFFTWinParamdF3dB").toStdString(), "0,89");
    EXPECT_EQ(w.text("lbFFTWinParamAblDivF").toStdString(), "6");
    // Choosing entry 4 refreshes the window descriptor labels.
    list->setCurrentIndex(4);
    EXPECT_EQ(w.text("lbFFTWinParamdF6dB").toStdString(), "2,72");
    EXPECT_EQ(w.text("lbFFTWinParamAbl").toStdString(), "-92");
}

TEST(FftPage, DecibelScalesAndBackToVolts) {
    FftWindow w;
    w.click("spbtFFTVoltDiv5Ch1");
    // The 5 V button sets the left axis maximum to 5.
    EXPECT_DOUBLE_EQ(w.chart()->maximum(Axis::Left), 5.0);
    w.measureOnce();
    const int line = largestLine(w.seriesA());
    EXPECT_EQ(line, 64); // 1250 Hz at 5 kHz, 256 samples
    const double volts = w.seriesA()->y(line);

    SpeedButton* db = w.button("spbtFFTCh1dB");
    SpeedButton* ref = w.button("spbtFFTCh10dB");
    // The 0 dB reference button is usable only in decibel mode.
    EXPECT_FALSE(ref->isEnabled());
    w.click("spbtFFTCh1dB");
    EXPECT_EQ(db->text().toStdString(), "дБ");
    EXPECT_TRUE(ref->isEnabled());
    EXPECT_DOUBLE_EQ(w.chart()->minimum(Axis::Left), -61.0);
    EXPECT_DOUBLE_EQ(w.chart()->maximum(Axis::Left), 25.0);
    // Decibels relative to 0.775 V, on a fixed axis from -61 to 25 dB.
    EXPECT_NEAR(w.seriesA()->y(line), 20.0 * std::log10(volts / 0.775), 1e-9);
    // The conversion also happens in the shared acquisition array, so VoltsA holds the drawn dB
    // values.
    EXPECT_DOUBLE_EQ(w.acq().VoltsA[line], w.seriesA()->y(line));

    w.click("spbtFFTCh10dB"); // 0 dB = the largest line
    EXPECT_DOUBLE_EQ(w.chart()->maximum(Axis::Left), 1.0);
    // With the largest line as reference it reads 0 dB, and nothing is drawn below -60 dB.
    EXPECT_DOUBLE_EQ(w.seriesA()->y(line), 0.0);
    for (int i = 0; i < w.seriesA()->count(); ++i)
        EXPECT_GE(w.seriesA()->y(i), -60.0);
    saveScreenshot(w.fft, "fft_page_db.png");

    w.click("spbtFFTCh1dB"); // back to volts, range of the last volts button, no new measurement
    EXPECT_EQ(db->text().toStdString(), "В");
    EXPECT_FALSE(ref->isEnabled());
    EXPECT_FALSE(ref->isDown());
    EXPECT_DOUBLE_EQ(w.chart()->minimum(Axis::Left), 0.0);
    EXPECT_DOUBLE_EQ(w.chart()->maximum(Axis::Left), 5.0);
    // The volts come back unchanged without a new capture, as the capture count of 1 shows.
    EXPECT_DOUBLE_EQ(w.seriesA()->y(line), volts);
    EXPECT_EQ(w.captureCount(), 1u);
}

TEST(FftPage, MagnificationScrollingAndMarkerReadouts) {
    FftWindow w;
    w.measureOnce();
    Chart* chart = w.chart();
    const double last = 19.53125 * 127;
    const double full = chart->maximum(Axis::Bottom);
    EXPECT_DOUBLE_EQ(w.fft->SpectrumLastFreq(), last);
    w.click("spbtFFTFrecScale2");
    // Magnifying by 2 halves the width and keeps the centre, so the two ends still sum to the full
    // width.
    EXPECT_NEAR(chart->maximum(Axis::Bottom) - chart->minimum(Axis::Bottom), full / 2, 2e-3);
    EXPECT_NEAR(chart->maximum(Axis::Bottom) + chart->minimum(Axis::Bottom), full, 2e-3);
    w.click("spbtFFTFrecScale4");
    const double quarter = chart->maximum(Axis::Bottom) - chart->minimum(Axis::Bottom);
    EXPECT_NEAR(quarter, full / 4, 2e-3);
    chart->replot();
    auto* bar = w.find<QScrollBar>("scbrFFT");
    // The scroll bar's page step is the shown width rounded to whole units.
    EXPECT_EQ(bar->pageStep(), static_cast<int>(std::lround(quarter)));
    // Scrolling far left stops at 0, far right at the last line, the width kept.
    w.fft->scbrFFTScroll(bar->value() - 5000);
    EXPECT_DOUBLE_EQ(chart->minimum(Axis::Bottom), 0.0);
    EXPECT_NEAR(chart->maximum(Axis::Bottom), quarter, 2e-3);
    chart->replot();
    w.fft->scbrFFTScroll(bar->value() + 5000);
    // Far right stops at the last line, with the width kept.
    EXPECT_DOUBLE_EQ(chart->maximum(Axis::Bottom), last);
    EXPECT_NEAR(chart->minimum(Axis::Bottom), last - quarter, 2e-3);
    w.click("spbtFFTFrecScale1");
    EXPECT_DOUBLE_EQ(chart->minimum(Axis::Bottom), 0.0);
    EXPECT_DOUBLE_EQ(chart->maximum(Axis::Bottom), last);
    w.click("spbtFFTFlog");
    EXPECT_TRUE(chart->isLogarithmic(Axis::Bottom));
    w.click("spbtFFTFlog");
    EXPECT_FALSE(chart->isLogarithmic(Axis::Bottom));

    // Marker 1 on the sine's line, marker 2 two lines higher.
    tralvex::MarkerOverlay* markers = w.fft->markers();
    chart->replot();
    markers->setValue(0, 1250.0);
    markers->setValue(1, 1250.0 + 2 * 19.53125);
    const double a1 = w.acq().VoltsA[64];
    EXPECT_EQ(w.text("lbFFTMarker1Frec").toStdString(), "1250,0 Гц");
    // 1289.0625 Hz is shown with one decimal, the 39.0625 Hz difference with two.
    EXPECT_EQ(w.text("lbFFTMarker2Frec").toStdString(), "1289,1 Гц");
    EXPECT_EQ(w.text("lbFFTMarker2Sub1Frec").toStdString(), "39,06 Гц");
    EXPECT_EQ(w.text("lbFFTMarker1VoltA"), tralvex::SpectrumMarkerValueText(a1, QStringLiteral("В")));
    EXPECT_EQ(w.text("lbFFTMarker1VoltB"), tralvex::SpectrumMarkerValueText(w.acq().VoltsB[64], QStringLiteral("В")));
    // Each difference readout is marker 2's value minus marker 1's for the same channel.
    EXPECT_EQ(w.text("lbFFTMarker2Sub1VoltA"),
              tralvex::SpectrumMarkerValueText(w.acq().VoltsA[66] - a1, QStringLiteral("В")));
    EXPECT_FALSE(w.text("lbFFTMarker2Sub1VoltB").isEmpty());

    // A in dB, B in volts: no differences; both in dB with the same reference: again.
    w.click("spbtFFTCh1dB");
    chart->replot(); // the readouts follow the redraw
    EXPECT_TRUE(w.text("lbFFTMarker1VoltA").endsWith(QStringLiteral(" дБ")));
    // Differences need both channels in the same units, so A in dB with B in volts shows none.
    EXPECT_TRUE(w.text("lbFFTMarker2Sub1VoltA").isEmpty());
    EXPECT_TRUE(w.text("lbFFTMarker2Sub1VoltB").isEmpty());
    w.click("spbtFFTCh2dB");
    chart->replot(); // the readouts follow the redraw
    // Both in dB with the same reference, so the differences return.
    EXPECT_FALSE(w.text("lbFFTMarker2Sub1VoltA").isEmpty());
    w.click("spbtFFTCh10dB");
    chart->replot(); // the readouts follow the redraw
    // A is referred to its largest line and B is not, so the references differ and the differences
    // go again.
    EXPECT_TRUE(w.text("lbFFTMarker2Sub1VoltA").isEmpty());
    EXPECT_TRUE(w.text("lbFFTMarker2Sub1VoltB").isEmpty());

    // Channel A off: its readouts go empty.
    w.click("sbFFTOnCh1");
    chart->replot(); // the readouts follow the redraw
    EXPECT_TRUE(w.text("lbFFTMarker1VoltA").isEmpty());
}

TEST(FftPage, StoredSettingsAndThePageChange) {
    // The stored FFTOnCh=0 leaves both channel buttons down, the voltage values 5 and 10 select
    // the 0.5 V and 1 V buttons, and tag 200000 selects the 200 kHz button.
    FftWindow w(tralvex::testing::fftScenario(),
                "[main]\nFFTOnCh=0\nFFTVoltDivCh1=5\nFFTVoltDivCh2=10\nFFTTagDiv=200000\n");
    EXPECT_TRUE(w.button("sbFFTOnCh1")->isDown());
    EXPECT_TRUE(w.button("sbFFTOnCh2")->isDown());
    EXPECT_TRUE(w.button("spbtFFTVoltDiv05Ch1")->isDown());
    EXPECT_DOUBLE_EQ(w.chart()->maximum(Axis::Left), 0.5);
    EXPECT_TRUE(w.button("spbtFFTVoltDiv1Ch2")->isDown());
    EXPECT_TRUE(w.button("spbtFFT_F200K")->isDown());
    EXPECT_EQ(w.fft->lastFreqButton(), w.button("spbtFFT_F200K"));
    EXPECT_EQ(w.chart()->title(Axis::Bottom).toStdString(), "Частота, кГц");
    // Two channels halve the 200000 tag to a 100 kHz rate, which puts the axis in kHz.
    EXPECT_DOUBLE_EQ(w.acq().SampleRate, 100000.0);

    // The oscilloscope changes the shared rate; coming back re-applies the spectrum's.
    w.window->pages()->setCurrentIndex(0);
    QTest::mouseClick(w.find<SpeedButton>("spbtOscTimeDiv1ms"), Qt::LeftButton);
    // The oscilloscope's 1 ms button writes its own rate into the acquisition the pages share.
    EXPECT_DOUBLE_EQ(w.acq().SampleRate, 500.0);
    w.window->pages()->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(w.acq().SampleRate, 100000.0);

    // After channel B is switched off, closing must store FFTOnCh=1 beside the unchanged values.
    w.click("sbFFTOnCh2");
    w.close();
    const std::string ini = w.readSettings();
    for (const char* line : {"FFTOnCh=1", "FFTVoltDivCh1=5", "FFTVoltDivCh2=10", "FFTTagDiv=200000"})
        EXPECT_NE(ini.find(line), std::string::npos) << line;
}

TEST(FftPage, AdcWidthChangeKeepsThisPagesChannelsAndMovesTheAxis) {
    FftWindow w;
    // The oscilloscope has channel B off; its width handler applies that first.
    w.window->pages()->setCurrentIndex(0);
    QTest::mouseClick(w.find<SpeedButton>("sbOscOnCh2"), Qt::LeftButton);
    w.window->pages()->setCurrentIndex(1);
    // Back on the spectrum page, B is on again although the oscilloscope switched it off.
    EXPECT_TRUE(w.acq().ChannelOnB);
    w.action("miAnalog8bit")->trigger();
    EXPECT_TRUE(w.acq().ChannelOnA);
    EXPECT_TRUE(w.acq().ChannelOnB);
    EXPECT_EQ(w.acq().SampleCount, 512);
    EXPECT_DOUBLE_EQ(w.chart()->maximum(Axis::Bottom), 5000.0 / 512 * 255);
    w.measureOnce();
    EXPECT_EQ(w.seriesA()->count(), 256);
    EXPECT_EQ(largestLine(w.seriesA()), 128);
}

TEST(FftPageTexts, MarkerReadoutFormats) {
    // In these cases five integer digits get no decimals, four get one, and a kHz value below 10
    // gets two with a leading space.
    EXPECT_EQ(tralvex::SpectrumMarkerFreqText(12345.6, QStringLiteral(" Гц")).toStdString(), "12346 Гц");
    EXPECT_EQ(tralvex::SpectrumMarkerFreqText(1234.56, QStringLiteral(" Гц")).toStdString(), "1234,6 Гц");
    EXPECT_EQ(tralvex::SpectrumMarkerFreqText(2.5, QStringLiteral(" кГц")).toStdString(), " 2,50 кГц");
    EXPECT_EQ(tralvex::SpectrumMarkerValueText(-40.0, QStringLiteral("дБ")).toStdString(), "-40,00 дБ");
    // A value of -999 gives an empty readout.
    EXPECT_TRUE(tralvex::SpectrumMarkerValueText(-999.0, QStringLiteral("В")).isEmpty());
    // Tag 300, which has no button, gives no caption.
    EXPECT_TRUE(tralvex::SpectrumFreqCaption(300, false).isEmpty());
}

} // namespace
